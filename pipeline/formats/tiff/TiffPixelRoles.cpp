/*
 * Decides once per picture what each sample of a pixel means, then writes samples into 32-bit
 * pixels by that plan. The constructor reads the tags into FRoles, the palette and the alpha
 * settings, and fails on pictures it cannot convert. Place changes only the bytes its sample's
 * role covers, so the samples of a pixel can arrive in any order. Finish has to run once, after
 * all samples of the given pixels are placed, because it multiplies the colours by the alpha in
 * place.
 */
#include "pipeline/formats/tiff/TiffPixelRoles.h"

#include "pipeline/formats/tiff/TiffMemoryFile.h"

#include <algorithm>
#include <string>

namespace lumora {

namespace {

// Keeps the palette to 65536 entries at most, since ReadColourMap makes 1 << bits of them.
constexpr int kMostPaletteBits = 16;

// Shifts of the bytes of a pixel: blue, green, red, alpha.
constexpr int kBlue = 0;
constexpr int kGreen = 8;
constexpr int kRed = 16;
constexpr int kAlpha = 24;

void SetByte(uint32_t& pixel, int shift, uint8_t value) {
    pixel = (pixel & ~(0xFFu << shift)) | (uint32_t(value) << shift);
}

uint8_t ByteOf(uint32_t pixel, int shift) {
    return uint8_t(pixel >> shift);
}

// libtiff's RGBA interface premultiplies unassociated alpha this way; so does this reader, so both agree.
uint8_t Premultiplied(uint8_t value, uint8_t alpha) {
    // Adding 127 rounds to the nearest value: 201 at alpha 128 gives 25855 / 255 = 101, where
    // plain division would give 100.
    return uint8_t((unsigned(value) * alpha + 127) / 255);
}

std::string PhotometricName(uint16_t photometric) {
    switch (photometric) {
    case PHOTOMETRIC_SEPARATED:
        return "CMYK";
    case PHOTOMETRIC_YCBCR:
        return "YCbCr";
    case PHOTOMETRIC_CIELAB:
    case PHOTOMETRIC_ICCLAB:
    case PHOTOMETRIC_ITULAB:
        return "Lab";
    default:
        return "photometric interpretation " + std::to_string(photometric);
    }
}

} // namespace

TTiffPixelRoles::TTiffPixelRoles(TIFF* tiff) : FFormat(TiffSampleFormatOf(tiff)), FScale(FFormat) {
    uint16_t photometric = PHOTOMETRIC_MINISBLACK;
    uint16_t samples = 1;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    // Without a photometric tag, three or more samples are taken as RGB and fewer as grey with
    // zero as black.
    if (!TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric))
        photometric = samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
    std::vector<ERole> colour;
    switch (photometric) {
    case PHOTOMETRIC_MINISWHITE:
        // The role is the same grey as below; only this flag makes Place invert the value.
        FMinIsWhite = true;
        [[fallthrough]];
    case PHOTOMETRIC_MINISBLACK:
        colour = {ERole::Grey};
        break;
    case PHOTOMETRIC_RGB:
        colour = {ERole::Red, ERole::Green, ERole::Blue};
        break;
    case PHOTOMETRIC_PALETTE:
        if (FFormat.Kind != ETiffSampleKind::Unsigned || FFormat.Bits > kMostPaletteBits)
            TTiffMemoryFile::Fail("a colour map cannot be indexed by " + std::to_string(FFormat.Bits) +
                                  "-bit signed or floating-point samples");
        colour = {ERole::PaletteIndex};
        ReadColourMap(tiff, FFormat.Bits);
        break;
    default:
        TTiffMemoryFile::Fail(PhotometricName(photometric) + " pictures of " + std::to_string(FFormat.Bits) +
                              "-bit samples are not supported: libtiff converts them only at 8 bits");
    }
    if (samples < colour.size())
        TTiffMemoryFile::Fail("it declares " + std::to_string(samples) +
                              " samples per pixel where its colours need " + std::to_string(colour.size()));
    FRoles = colour;
    // Samples beyond the colours are skipped unless the alpha claims the first of them: RGB with 5
    // samples starts as Red, Green, Blue, Ignored, Ignored.
    FRoles.resize(samples, ERole::Ignored);

    // As libtiff's RGBA interface: the first extra sample is the alpha when it says so, or when it is
    // unspecified and the pixel has more than three samples.
    uint16_t extraCount = 0;
    const uint16_t* extraKinds = nullptr;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extraKinds);
    // With no sample left after the colours, FRoles[colour.size()] below would lie past the end of
    // the vector, whatever the extra-samples tag says.
    if (extraCount == 0 || samples == colour.size() || photometric == PHOTOMETRIC_PALETTE) return;
    if (extraKinds[0] == EXTRASAMPLE_ASSOCALPHA || (extraKinds[0] == EXTRASAMPLE_UNSPECIFIED && samples > 3))
        FAlpha = EAlpha::Associated;
    else if (extraKinds[0] == EXTRASAMPLE_UNASSALPHA)
        FAlpha = EAlpha::Unassociated;
    if (FAlpha != EAlpha::None) FRoles[colour.size()] = ERole::Alpha;
    // Associated alpha means the colours already hold the product, so multiplying them again would
    // darken them.
    FPremultiply = FAlpha == EAlpha::Unassociated && photometric == PHOTOMETRIC_RGB;
}

// Like libtiff: a map whose every entry is below 256 was written with 8-bit colours and is taken as it is;
// any other keeps the high byte of each 16-bit entry.
void TTiffPixelRoles::ReadColourMap(TIFF* tiff, int bits) {
    const uint16_t* red = nullptr;
    const uint16_t* green = nullptr;
    const uint16_t* blue = nullptr;
    if (!TIFFGetField(tiff, TIFFTAG_COLORMAP, &red, &green, &blue))
        TTiffMemoryFile::Fail("its colour map is missing");
    // Each of the three maps holds one entry for every value a sample of this many bits can take,
    // such as 256 for 8 bits.
    const size_t count = size_t(1) << bits;
    const bool eightBit = std::all_of(red, red + count, [](uint16_t v) { return v < 256; }) &&
                          std::all_of(green, green + count, [](uint16_t v) { return v < 256; }) &&
                          std::all_of(blue, blue + count, [](uint16_t v) { return v < 256; });
    // One large entry in any map makes all three 16-bit: 0x8040 then becomes 0x80, and an entry of
    // 200 becomes 0.
    const int shift = eightBit ? 0 : 8;
    FPalette.resize(count);
    for (size_t i = 0; i < count; ++i)
        FPalette[i] = uint32_t(uint8_t(red[i] >> shift)) << kRed |
                      uint32_t(uint8_t(green[i] >> shift)) << kGreen |
                      uint32_t(uint8_t(blue[i] >> shift)) << kBlue;
}

void TTiffPixelRoles::Place(uint32_t& pixel, int sample, const uint8_t* row, size_t index) const {
    switch (FRoles[size_t(sample)]) {
    case ERole::Ignored:
        return;
    case ERole::PaletteIndex:
        // The index is the raw sample, because scaling it to 8 bits would pick another entry. The
        // top byte keeps what the pixel was filled with.
        pixel = (pixel & 0xFF000000u) | FPalette[TiffRawSample(row, index, FFormat.Bits)];
        return;
    case ERole::Grey: {
        // Inverting after scaling is exact: an integer's scaled value is never a half, so it rounds the same.
        const uint8_t grey = FMinIsWhite ? uint8_t(255 - FScale(row, index)) : FScale(row, index);
        // The multiplication copies the grey into blue, green and red: 0x7F gives 0x7F7F7F.
        pixel = (pixel & 0xFF000000u) | uint32_t(grey) * 0x010101u;
        return;
    }
    case ERole::Red:
        return SetByte(pixel, kRed, FScale(row, index));
    case ERole::Green:
        return SetByte(pixel, kGreen, FScale(row, index));
    case ERole::Blue:
        return SetByte(pixel, kBlue, FScale(row, index));
    case ERole::Alpha:
        return SetByte(pixel, kAlpha, FScale(row, index));
    }
}

void TTiffPixelRoles::Finish(std::span<uint32_t> pixels) const {
    if (!FPremultiply) return;
    for (uint32_t& pixel : pixels) {
        const uint8_t alpha = ByteOf(pixel, kAlpha);
        // The alpha byte is left out of the loop and stays as placed: 0x80C90000 becomes
        // 0x80650000.
        for (int shift : {kBlue, kGreen, kRed})
            SetByte(pixel, shift, Premultiplied(ByteOf(pixel, shift), alpha));
    }
}

} // namespace lumora
