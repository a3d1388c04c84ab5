#pragma once

#include "pipeline/formats/heif/HeifItems.h"

#include <cstdint>

namespace lumora {

// Where each pixel of an item's canvas lands in the picture as seen once the item's crop (clap), rotation
// (irot) and mirror (imir) properties are applied, in the order they are listed, as libheif applies them.
class THeifPlacement {
  public:
    // Every pixel of a canvas of that size, where it is.
    THeifPlacement(int64_t width, int64_t height);
    // Fails with "Cannot decode the HEIF/AVIF picture: ..." for a crop that keeps nothing or cannot be
    // computed.
    THeifPlacement(const THeifItem& item, uint32_t canvasWidth, uint32_t canvasHeight);

    // The placement of a canvas nested in this one, as a tile whose top-left corner lies at (left, top) of
    // this canvas, its own pixels placed in the tile as `inner` places them: where each lands in this
    // picture as seen. It keeps what both keep.
    THeifPlacement Nested(const THeifPlacement& inner, int64_t left, int64_t top) const;

    // The size of the picture as seen.
    int64_t Width() const { return FWidth; }
    int64_t Height() const { return FHeight; }

    // The canvas pixels that stay in the picture: [KeptLeft, KeptRight) x [KeptTop, KeptBottom).
    int64_t KeptLeft() const { return FKeptLeft; }
    int64_t KeptTop() const { return FKeptTop; }
    int64_t KeptRight() const { return FKeptRight; }
    int64_t KeptBottom() const { return FKeptBottom; }

    // The place of a kept canvas pixel in the picture as seen, as an offset in pixels into its rows, and
    // how that offset moves for one step right on the canvas.
    int64_t Offset(int64_t x, int64_t y) const {
        return (FX.FromX * x + FX.FromY * y + FX.Constant) +
               (FY.FromX * x + FY.FromY * y + FY.Constant) * FWidth;
    }
    int64_t StepRight() const { return FX.FromX + FY.FromX * FWidth; }

  private:
    // One coordinate as seen, from the canvas coordinates: FromX * x + FromY * y + Constant.
    struct TAxis {
        int64_t FromX, FromY, Constant;
    };

    // The canvas pixel placed at (x, y) as seen; the mapping's matrix is a rotation or reflection, so its
    // inverse is its transpose.
    int64_t CanvasX(int64_t x, int64_t y) const;
    int64_t CanvasY(int64_t x, int64_t y) const;
    void Crop(std::span<const uint8_t> clap);
    void RotateCounterClockwise(int quarterTurns);
    void Mirror(int axis);
    // The coordinates as seen become (x, y) = (newX(x, y), newY(x, y)) of the old ones.
    void Remap(const TAxis& newX, const TAxis& newY, int64_t width, int64_t height);

    TAxis FX{1, 0, 0}, FY{0, 1, 0};
    int64_t FWidth, FHeight;
    int64_t FKeptLeft = 0, FKeptTop = 0, FKeptRight, FKeptBottom;
};

} // namespace lumora
