#pragma once

#include "pipeline/core/JobOptions.h"

#include <QByteArray>
#include <ostream>
#include <sstream>
#include <string>

namespace lumora {

namespace test {

// Every option value by name, so that a failed comparison of two options shows the one that differs.
inline std::string JobOptionsText(const TJobOptions& options) {
    std::ostringstream text;
    text << "{EnhanceColors " << options.EnhanceColors << ", Sharpen " << options.Sharpen << ", Resize "
         << options.Resize << ", Size " << int(options.Size) << ", CustomWidth '" << options.CustomWidth
         << "', CustomHeight '" << options.CustomHeight << "', Display " << options.DisplayWidth << 'x'
         << options.DisplayHeight << ", Watermark " << options.Watermark << ", WatermarkKind "
         << int(options.WatermarkKind) << ", CustomWatermark '" << options.CustomWatermark
         << "', WatermarkPlace " << int(options.WatermarkPlace) << ", Output " << int(options.Output)
         << ", Naming " << int(options.Naming) << ", Prefix '" << options.Prefix << "', Postfix '"
         << options.Postfix << "', PlaceFolderName '" << options.PlaceFolderName << "', TrashOriginals "
         << options.TrashOriginals << ", StripMetadata " << options.StripMetadata << ", StripGps "
         << options.StripGps << '}';
    return text.str();
}

} // namespace test

// Found beside the type by GoogleTest and by Qt Test when they print a failed comparison.
inline void PrintTo(const TJobOptions& options, std::ostream* out) {
    *out << test::JobOptionsText(options);
}
inline char* toString(const TJobOptions& options) {
    return qstrdup(test::JobOptionsText(options).c_str());
}

} // namespace lumora
