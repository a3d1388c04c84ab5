#pragma once

#include "pipeline/formats/tiff/TiffSampleScale.h"

#include <cstdint>
#include <span>
#include <tiffio.h>
#include <vector>

namespace lumora {

// What each sample of a pixel means, and how the samples become one 32-bit pixel (blue in bits 0-7, alpha in
// 24-31) for the pictures read sample by sample. The results agree with libtiff's RGBA interface wherever
// both read a picture: associated alpha is kept as stored, unassociated alpha premultiplies red, green and
// blue, grey is never premultiplied, a 16-bit colour map keeps its high byte, extra samples after the alpha
// are left out.
class TTiffPixelRoles {
  public:
    // Fails with "Cannot decode the TIFF picture: ..." for the colour kinds this reader does not convert
    // (YCbCr, CMYK, Lab and the like beyond 8 bits).
    explicit TTiffPixelRoles(TIFF* tiff);

    // Every pixel before its samples arrive: opaque black, or transparent black when the picture has alpha.
    uint32_t Blank() const { return FAlpha == EAlpha::None ? 0xFF000000u : 0; }

    // Sets what sample `sample` of the pixel gives, from sample `index` of a decoded row.
    void Place(uint32_t& pixel, int sample, const uint8_t* row, size_t index) const;

    // The step that needs all samples of a pixel: premultiplying by unassociated alpha.
    void Finish(std::span<uint32_t> pixels) const;

  private:
    enum class ERole : uint8_t { Ignored, Grey, Red, Green, Blue, Alpha, PaletteIndex };
    enum class EAlpha : uint8_t { None, Associated, Unassociated };

    void ReadColourMap(TIFF* tiff, int bits);

    TTiffSampleFormat FFormat;
    TTiffSampleScale FScale;
    std::vector<ERole> FRoles; // one per sample of a pixel
    bool FMinIsWhite = false;
    EAlpha FAlpha = EAlpha::None;
    bool FPremultiply = false;
    std::vector<uint32_t> FPalette; // the colour of each index, alpha bits zero
};

} // namespace lumora
