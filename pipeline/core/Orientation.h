#pragma once

#include "pipeline/core/Bitmap32.h"

#include <cstdint>

namespace lumora {

// EXIF's Orientation value of a picture stored as it is meant to be seen.
inline constexpr uint32_t kStoredUpright = 1;

// Turns and mirrors the picture as EXIF's Orientation value says (1 to 8), so that it stands as it is meant
// to be seen; 5 to 8 exchange width and height. 1 and values outside 1 to 8 leave it untouched. Only the
// pixels move: the bitmap's settings stay.
void TurnUpright(TBitmap32& picture, uint32_t orientation);

// Lays the rows of a stored picture into their places in the picture turned upright, as TurnUpright turns
// it, so that a decoder can write a turned picture straight into its upright layout, without a second
// picture of the full size to turn it into.
class TUprightPlaces {
  public:
    TUprightPlaces(int storedWidth, int storedHeight, uint32_t orientation);

    int StoredWidth() const { return FStoredWidth; }
    int UprightWidth() const { return FSideways ? FStoredHeight : FStoredWidth; }
    int UprightHeight() const { return FSideways ? FStoredWidth : FStoredHeight; }
    // Writes count stored rows, the first of them stored row first, given one after another from rows, into
    // upright, a picture of UprightWidth x UprightHeight. Rows of different calls may be placed at once.
    void Place(const TColor32* rows, int first, int count, TBitmap32& upright) const;

  private:
    int FStoredWidth;
    int FStoredHeight;
    bool FSideways;
    // The upright index of stored pixel (x, y) is FStart + x * FColumnStep + y * FRowStep.
    int64_t FStart;
    int64_t FColumnStep;
    int64_t FRowStep;
};

} // namespace lumora
