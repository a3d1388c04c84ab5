/*
 * Checks the two steps that settle a picture's output size. GetTargetSize turns the chosen option
 * into a bounding box, and reads the custom texts only when the custom size is chosen. FitWithin
 * then fits the picture into that box, keeping its proportions and never enlarging it. Bad text
 * fails in the first step, but a zero or negative number passes it and is refused only in the
 * second.
 */
#include "pipeline/adjust/TargetSize.h"

#include "pipeline/core/LumoraError.h"
#include "tests/pipeline/ErrorText.h"

#include <gtest/gtest.h>

using namespace lumora;
using lumora::test::ErrorText;

namespace {

// The custom and display sizes differ from every preset and from each other, so a result taken
// from the wrong source shows up.
TJobOptions WithSize(TSizeChoice size, std::string width = "900", std::string height = "900") {
    TJobOptions options;
    options.Size = size;
    options.CustomWidth = std::move(width);
    options.CustomHeight = std::move(height);
    options.DisplayWidth = 2560;
    options.DisplayHeight = 1440;
    return options;
}

} // namespace

TEST(GetTargetSize, PresetsCustomSizeAndDisplaySize) {
    const struct {
        TSizeChoice Size;
        TTargetSize Bound;
    } cases[] = {{TSizeChoice::Fit150, {150, 150}}, {TSizeChoice::Fit300, {300, 300}},
                 {TSizeChoice::Fit800, {800, 800}}, {TSizeChoice::Fit1000, {1000, 1000}},
                 {TSizeChoice::Custom, {900, 900}}, {TSizeChoice::Screen, {2560, 1440}}};
    for (const auto& c : cases)
        EXPECT_EQ(GetTargetSize(WithSize(c.Size)), c.Bound) << "choice " << int(c.Size);

    EXPECT_EQ(GetTargetSize(WithSize(TSizeChoice::Custom, "1024", "+768")), (TTargetSize{1024, 768}));
    // Parsing accepts these numbers; the limit of at least 1 belongs to FitWithin.
    EXPECT_EQ(GetTargetSize(WithSize(TSizeChoice::Custom, "-5", "0")), (TTargetSize{-5, 0}));
    // The custom texts are not looked at for the other sizes.
    EXPECT_EQ(GetTargetSize(WithSize(TSizeChoice::Fit800, "wide", "")), (TTargetSize{800, 800}));
}

TEST(GetTargetSize, CustomTextThatIsNoIntegerFails) {
    // Covers missing digits, stray spaces, a double sign, hexadecimal, a fraction, and 2147483648,
    // one more than a 32-bit int can hold. Each text is tried on both sides, and the message must
    // quote it unchanged.
    for (const std::string text : {"", "abc", "12.5", " 12", "12 ", "+-5", "+", "0x10", "2147483648"}) {
        EXPECT_EQ(ErrorText([&] { GetTargetSize(WithSize(TSizeChoice::Custom, text, "900")); }),
                  "'" + text + "' is not a valid integer value");
        EXPECT_EQ(ErrorText([&] { GetTargetSize(WithSize(TSizeChoice::Custom, "900", text)); }),
                  "'" + text + "' is not a valid integer value");
    }
}

TEST(FitWithin, Sizes) {
    const struct {
        int Width, Height;
        TTargetSize Bound;
        bool Resize;
        // The side that reaches the bound first decides and the other is cut to a whole number.
        // 4000 x 3000 within 1000 x 500 would be 750 high at full width, so the height decides:
        // 500 * 4 / 3 = 666.67 gives 666. For 1000 x 600 the exact height is 480, but a quotient
        // just below it is cut to 479.
        TTargetSize Expected;
    } cases[] = {
        // The aspect goes through a double: one pixel short of the exact proportion.
        {1000, 600, {800, 800}, true, {800, 479}},
        {3000, 2000, {800, 800}, true, {800, 533}},
        {1024, 768, {150, 150}, true, {150, 112}},
        {1920, 1080, {800, 800}, true, {800, 450}},
        {600, 1000, {800, 800}, true, {479, 800}},
        {4000, 3000, {1000, 500}, true, {666, 500}},
        {801, 800, {800, 800}, true, {800, 799}},
        {800, 801, {800, 800}, true, {799, 800}},
        // No larger than the bound, or Resize off: the picture's own size.
        {640, 480, {1000, 1000}, true, {640, 480}},
        {800, 800, {800, 800}, true, {800, 800}},
        {4000, 3000, {800, 800}, false, {4000, 3000}},
        // A side that would truncate to 0 keeps 1 pixel.
        {5000, 7, {150, 150}, true, {150, 1}},
        {2000, 2, {800, 800}, true, {800, 1}},
        {7, 5000, {150, 150}, true, {1, 150}},
        // An empty picture keeps its size.
        {0, 0, {800, 800}, true, {0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FitWithin(c.Width, c.Height, c.Bound, c.Resize), c.Expected)
            << c.Width << 'x' << c.Height << " within " << c.Bound.Width << 'x' << c.Bound.Height;
}

TEST(FitWithin, BoundWithASideOf0OrBelowFailsEverySave) {
    for (const TTargetSize bound : {TTargetSize{0, 900}, TTargetSize{900, 0}, TTargetSize{-5, 900}}) {
        // The bound is checked even when resizing is off and it would not affect the size, so a
        // bad setting fails in both modes.
        for (bool resize : {true, false}) {
            EXPECT_EQ(ErrorText([&] { FitWithin(4000, 3000, bound, resize); }),
                      "The size bound " + std::to_string(bound.Width) + " x " + std::to_string(bound.Height) +
                          " is not valid: width and height must be at least 1");
        }
    }
}
