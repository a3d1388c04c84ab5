/*
 * Builds the mapping from canvas pixels to the picture as seen, one property at a time. The
 * constructor walks the item's properties; each crop, turn or mirror works out its step in the
 * current seen coordinates and hands it to Remap, which folds it into FX and FY and sets the new
 * size. The kept rectangle stays in canvas coordinates, so turns and mirrors leave it alone, while
 * Crop goes back through CanvasX and CanvasY to find it. Nested joins two finished placements, for
 * a tile inside a larger canvas.
 */
#include "pipeline/formats/heif/HeifPlacement.h"

#include "pipeline/core/LumoraError.h"

#include <algorithm>
#include <string>

namespace lumora {

namespace {

[[noreturn]] void ThrowBadCrop() {
    throw ELumoraError("Cannot decode the HEIF/AVIF picture: its clean aperture (crop) is not valid");
}

// A clean aperture's numbers are fractions; they are rounded the way libheif rounds them, which depends on
// how each sum is written, so the sums are kept as libheif keeps them.
struct TFraction {
    // Denominators stay above zero, which the rounding below relies on. Sums are not reduced: 99/2
    // - 49/2 stays 50/2.
    int64_t Numerator, Denominator;

    TFraction operator+(const TFraction& other) const {
        if (Denominator == other.Denominator) return {Numerator + other.Numerator, Denominator};
        return {Numerator * other.Denominator + other.Numerator * Denominator,
                Denominator * other.Denominator};
    }
    TFraction operator-(const TFraction& other) const {
        return *this + TFraction{-other.Numerator, other.Denominator};
    }
    TFraction operator+(int64_t value) const { return {Numerator + value * Denominator, Denominator}; }
    TFraction operator-(int64_t value) const { return *this + -value; }
    TFraction operator/(int64_t value) const { return {Numerator, Denominator * value}; }
    // Truncates toward zero, so -3/2 gives -1; Crop raises negative results to 0 afterwards.
    int64_t RoundedDown() const { return Numerator / Denominator; }
    // Halves of positive values go up: 51/2 gives (51 + 1) / 2 = 26, where RoundedDown gives 25.
    int64_t Rounded() const { return (Numerator + Denominator / 2) / Denominator; }
};

// Larger denominators than any real file writes would let the products above overflow.
constexpr int64_t kLargestDenominator = 1 << 20;

struct TCleanAperture {
    TFraction Width, Height, HorizontalOffset, VerticalOffset;
};

TCleanAperture ReadCleanAperture(std::span<const uint8_t> clap) {
    constexpr size_t kFields = 8;
    if (clap.size() < kFields * 4) ThrowBadCrop();
    int64_t fields[kFields];
    for (size_t i = 0; i < kFields; ++i) {
        const uint32_t value = uint32_t(clap[4 * i]) << 24 | uint32_t(clap[4 * i + 1]) << 16 |
                               uint32_t(clap[4 * i + 2]) << 8 | clap[4 * i + 3];
        // Only the numerators of the two offsets are signed: 0xFFFFFFFF is -1 there, but
        // 4294967295 in a width or height.
        const bool signedOffset = i == 4 || i == 6;
        fields[i] = signedOffset ? int64_t(int32_t(value)) : int64_t(value);
        // Odd indices are denominators; a zero would make the rounding divide by zero.
        if (i % 2 == 1 && (value == 0 || value > kLargestDenominator)) ThrowBadCrop();
    }
    return {{fields[0], fields[1]}, {fields[2], fields[3]}, {fields[4], fields[5]}, {fields[6], fields[7]}};
}

} // namespace

THeifPlacement::THeifPlacement(int64_t width, int64_t height)
    : FWidth(width), FHeight(height), FKeptRight(width), FKeptBottom(height) {}

THeifPlacement::THeifPlacement(const THeifItem& item, uint32_t canvasWidth, uint32_t canvasHeight)
    : THeifPlacement(canvasWidth, canvasHeight) {
    // Each property works on the picture the earlier ones left, so a clap after an irot crops the
    // turned picture, and reordering them would change the result. Other property types have no
    // effect here.
    for (const THeifProperty& property : item.Properties) {
        if (property.Type == FourCc("clap")) {
            Crop(property.Content);
        } else if (property.Type == FourCc("irot")) {
            if (property.Content.empty())
                throw ELumoraError("Cannot decode the HEIF/AVIF picture: its rotation is cut short");
            RotateCounterClockwise(property.Content[0] & 3);
        } else if (property.Type == FourCc("imir")) {
            if (property.Content.empty())
                throw ELumoraError("Cannot decode the HEIF/AVIF picture: its mirroring is cut short");
            Mirror(property.Content[0] & 1);
        }
    }
}

void THeifPlacement::Crop(std::span<const uint8_t> clap) {
    const TCleanAperture aperture = ReadCleanAperture(clap);
    // In a picture 100 wide, a clean width of 50 without offset gives 99/2 - 49/2 = 50/2, so left
    // is 25 and right 49 + 25 = 74, both included. Left is rounded down but top to the nearest: a
    // size of 101 gives 51/2, which is 25 across and 26 down.
    const int64_t left = std::max<int64_t>(
        0, (aperture.HorizontalOffset + TFraction{FWidth - 1, 2} - (aperture.Width - 1) / 2).RoundedDown());
    const int64_t top = std::max<int64_t>(
        0, (aperture.VerticalOffset + TFraction{FHeight - 1, 2} - (aperture.Height - 1) / 2).Rounded());
    const int64_t right = std::min(FWidth - 1, (aperture.Width - 1 + left).Rounded());
    const int64_t bottom = std::min(FHeight - 1, (aperture.Height - 1 + top).Rounded());
    if (left >= right || top >= bottom) ThrowBadCrop();

    // The canvas pixels of the two corners kept.
    FKeptLeft = std::min(CanvasX(left, top), CanvasX(right, bottom));
    // One past the last kept pixel. Turns and mirrors keep the rectangle upright, so two opposite
    // corners are enough, but they can swap which is smaller. An earlier crop's rectangle can be
    // overwritten, because the corners are already clamped to what it left.
    FKeptRight = std::max(CanvasX(left, top), CanvasX(right, bottom)) + 1;
    FKeptTop = std::min(CanvasY(left, top), CanvasY(right, bottom));
    FKeptBottom = std::max(CanvasY(left, top), CanvasY(right, bottom)) + 1;
    // Has to come last, as CanvasX and CanvasY need the mapping from before this crop. It moves
    // the kept corner to (0, 0).
    Remap({1, 0, -left}, {0, 1, -top}, right - left + 1, bottom - top + 1);
}

// After one quarter turn of a canvas 4 wide, FX is {0, 1, 0} and FY {-1, 0, 3}, so the seen pixel
// (0, 0) gives x = -1 * (0 - 3) = 3, the top right corner.
int64_t THeifPlacement::CanvasX(int64_t x, int64_t y) const {
    return FX.FromX * (x - FX.Constant) + FY.FromX * (y - FY.Constant);
}

int64_t THeifPlacement::CanvasY(int64_t x, int64_t y) const {
    return FX.FromY * (x - FX.Constant) + FY.FromY * (y - FY.Constant);
}

THeifPlacement THeifPlacement::Nested(const THeifPlacement& inner, int64_t left, int64_t top) const {
    // The copy keeps this placement's width and height, so offsets from the result step through
    // rows of the whole picture, not of the tile.
    THeifPlacement nested = *this;
    // This placement of the inner picture as seen, moved to the tile: the inner canvas composed with both.
    const auto compose = [&](const TAxis& axis) {
        return TAxis{axis.FromX * inner.FX.FromX + axis.FromY * inner.FY.FromX,
                     axis.FromX * inner.FX.FromY + axis.FromY * inner.FY.FromY,
                     axis.FromX * (inner.FX.Constant + left) + axis.FromY * (inner.FY.Constant + top) +
                         axis.Constant};
    };
    nested.FX = compose(FX);
    nested.FY = compose(FY);
    // What this placement keeps of the tile, in the inner picture as seen, then on the inner canvas.
    const int64_t seenLeft = std::max<int64_t>(0, FKeptLeft - left);
    const int64_t seenTop = std::max<int64_t>(0, FKeptTop - top);
    // If the canvas keeps columns [100, 900), a tile 512 wide at left = 512 keeps its columns [0,
    // 388); one at 1024 gets a negative end and counts as empty.
    const int64_t seenRight = std::min(inner.FWidth, FKeptRight - left);
    const int64_t seenBottom = std::min(inner.FHeight, FKeptBottom - top);
    if (seenLeft >= seenRight || seenTop >= seenBottom) {
        nested.FKeptLeft = nested.FKeptRight = nested.FKeptTop = nested.FKeptBottom = 0;
        return nested;
    }
    const int64_t x0 = inner.CanvasX(seenLeft, seenTop), x1 = inner.CanvasX(seenRight - 1, seenBottom - 1);
    const int64_t y0 = inner.CanvasY(seenLeft, seenTop), y1 = inner.CanvasY(seenRight - 1, seenBottom - 1);
    nested.FKeptLeft = std::min(x0, x1);
    nested.FKeptRight = std::max(x0, x1) + 1;
    nested.FKeptTop = std::min(y0, y1);
    nested.FKeptBottom = std::max(y0, y1) + 1;
    return nested;
}

void THeifPlacement::RotateCounterClockwise(int quarterTurns) {
    // The arguments read the old size before Remap replaces it. In a 4 x 3 picture the pixel (3,
    // 0) goes to (0, -3 + 3) = (0, 0), and the size becomes 3 x 4.
    if (quarterTurns == 1)
        Remap({0, 1, 0}, {-1, 0, FWidth - 1}, FHeight, FWidth);
    else if (quarterTurns == 2)
        Remap({-1, 0, FWidth - 1}, {0, -1, FHeight - 1}, FWidth, FHeight);
    else if (quarterTurns == 3)
        Remap({0, -1, FHeight - 1}, {1, 0, 0}, FHeight, FWidth);
}

void THeifPlacement::Mirror(int axis) {
    if (axis == 0)
        Remap({1, 0, 0}, {0, -1, FHeight - 1}, FWidth, FHeight); // top and bottom change places
    else
        Remap({-1, 0, FWidth - 1}, {0, 1, 0}, FWidth, FHeight);
}

void THeifPlacement::Remap(const TAxis& newX, const TAxis& newY, int64_t width, int64_t height) {
    const auto compose = [&](const TAxis& axis) {
        return TAxis{axis.FromX * FX.FromX + axis.FromY * FY.FromX,
                     axis.FromX * FX.FromY + axis.FromY * FY.FromY,
                     axis.FromX * FX.Constant + axis.FromY * FY.Constant + axis.Constant};
    };
    // Both are computed before either is stored, since each reads the old FX and FY.
    const TAxis x = compose(newX), y = compose(newY);
    FX = x;
    FY = y;
    FWidth = width;
    FHeight = height;
}

} // namespace lumora
