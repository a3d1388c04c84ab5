#pragma once

#include "options/StoredValues.h"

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

inline bool IsOutputValue(const TStoredValue& value) {
    return &value >= std::begin(kOutputValues) && &value < std::end(kOutputValues);
}

} // namespace lumora
