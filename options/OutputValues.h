#pragma once

#include "options/StoredValues.h"

#include <algorithm>
#include <iterator>
#include <string_view>

// The output options that came after the window's design: stored in the same section, after its values and
// under names of their own, so that a version that knows only the design's values reads those unchanged and
// passes these over.
namespace lumora {

inline constexpr TStoredValue kOutputValues[] = {
    {.Name = "JpegQuality_Text", .Kind = TStoredKind::Text, .Default = "95"},
    {.Name = "OutputFolder_Checked", .Kind = TStoredKind::Boolean, .Default = "False"},
    {.Name = "OutputFolder_Text", .Kind = TStoredKind::Text, .Default = ""},
    {.Name = "StripGps_Checked", .Kind = TStoredKind::Boolean, .Default = "False"},
    {.Name = "StripMetadata_Checked", .Kind = TStoredKind::Boolean, .Default = "False"},
    {.Name = "WatermarkSize_Checked", .Kind = TStoredKind::Boolean, .Default = "False"},
    {.Name = "WatermarkSize_Text", .Kind = TStoredKind::Text, .Default = "3"},
    {.Name = "Background_ItemIndex", .Kind = TStoredKind::ListIndex, .Default = "0", .ListCount = 2},
};

// The entry of either table with that name.
inline const TStoredValue& OptionValueNamed(std::string_view name) {
    for (const TStoredValue& value : kOutputValues)
        if (name == value.Name) return value;
    return StoredValueNamed(std::string(name).c_str());
}

// Whether the value is one of the output options rather than of the design's values.
inline bool IsOutputValue(const TStoredValue& value) {
    return std::any_of(std::begin(kOutputValues), std::end(kOutputValues), [&](const TStoredValue& output) {
        return std::string_view(output.Name) == value.Name;
    });
}

} // namespace lumora
