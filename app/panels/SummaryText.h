#pragma once

#include "pipeline/adjust/TargetSize.h"
#include "pipeline/core/JobOptions.h"

#include <QString>

namespace lumora {

// The texts of the labels that sum up the options; two-line texts break with line feed, carriage return.

// The characters after the last separator; the whole text when it has none.
QString FileNamePart(const QString& path);

// "(fit within W x H)".
QString ResizeSummary(TTargetSize bound);

// The watermark text over "<location> corner", with the location's Latin capitals made small.
QString WatermarkSummary(const QString& watermarkText, const QString& locationCaption);

// The two file names over the previews and the summary of the copy, for the current picture (an empty
// path when no picture is listed). The summary names the output folder when copies go there, and the JPEG
// quality when it is not the design's.
struct TCopySummary {
    QString SourceName;
    QString DestName;
    QString CreateCopy;
};
TCopySummary CreateCopySummary(const QString& currentPath, const TJobOptions& options);

} // namespace lumora
