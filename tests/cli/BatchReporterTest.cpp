#include "cli/BatchReporter.h"

#include <gtest/gtest.h>
#include <sstream>

using namespace lumora;

// A picture passed over with a note is skipped, not failed: the note goes to standard error unless quiet,
// standard output carries no result line for it, and the run still succeeds.
TEST(BatchReporter, APicturePassedOverIsANoteNotAFailure) {
    const std::pair<TBatchReporter::TStyle, std::string> cases[] = {
        {TBatchReporter::TStyle::Pipe, "lumora-batch: note: d/a-lumora.jpg: it is the result of 'd/a.jpg'\n"},
        {TBatchReporter::TStyle::Quiet, ""},
    };
    for (const auto& [style, err] : cases) {
        std::ostringstream out, errors;
        TBatchReporter reporter(style, out, errors);
        reporter.PassedOver("d/a-lumora.jpg", "it is the result of 'd/a.jpg'");
        reporter.Finish();
        EXPECT_EQ(errors.str(), err);
        EXPECT_EQ(out.str(), "");
        EXPECT_TRUE(reporter.Succeeded());
    }
}

// Metadata a result could not carry is a warning on standard error, even when quiet: the picture is written,
// and the run succeeds.
TEST(BatchReporter, MetadataLeftOutIsAWarningEvenWhenQuiet) {
    for (const TBatchReporter::TStyle style : {TBatchReporter::TStyle::Pipe, TBatchReporter::TStyle::Quiet}) {
        std::ostringstream out, errors;
        TBatchReporter reporter(style, out, errors);
        reporter.Written("d/a.webp", "d/a-lumora.jpg");
        reporter.LeftOut("d/a.webp", "its EXIF block (70000 bytes) is larger than a JPEG segment holds");
        reporter.Finish();
        EXPECT_EQ(errors.str(),
                  "lumora-batch: warning: d/a.webp: its EXIF block (70000 bytes) is larger than a "
                  "JPEG segment holds\n");
        EXPECT_TRUE(reporter.Succeeded());
        EXPECT_EQ(reporter.WrittenCount(), 1u);
    }
}
