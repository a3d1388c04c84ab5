#pragma once

#include "pipeline/core/JobOptions.h"

#include <QDateTime>
#include <QLocale>
#include <string>

namespace lumora {

inline constexpr char kFallbackWatermark[] = "WATERMARK";

// The watermark text (UTF-8) of a kind: the date kinds the date in their pattern ("mmmm dd, yyyy",
// "mmm dd, yyyy", "m/d/yy", "mmm dd, yyyy, h:nn am/pm", "m/d/yy, h:nn am/pm") with the locale's month names
// and separators, the custom text as typed, an unknown kind "WATERMARK".
std::string FormatWatermarkText(TWatermarkKind kind, const std::string& customText, const QDateTime& date,
                                const QLocale& locale);

// The watermark text the options ask for, for the picture at picturePath (empty when no picture is
// loaded), in the user's locale. The picture's date is read only for the date kinds.
std::string GetWatermarkText(const TJobOptions& options, const std::string& picturePath);

} // namespace lumora
