#include "pipeline/exif/ThumbnailTransform.h"

#include "pipeline/core/Bitmap32.h"
#include "pipeline/core/Orientation.h"
#include "pipeline/exif/ExifDirectoryWalk.h"
#include "pipeline/exif/TurboJpegHandles.h"

#include <bit>

namespace lumora {

namespace {

// A thumbnail fits in one 64 KiB segment and is a few hundred pixels wide; a header that declares more than
// this is hostile and would only cost memory.
constexpr int64_t kMaxThumbnailPixels = int64_t(1) << 22;
// Cameras store their thumbnails at about this quality; at thumbnail sizes it costs a few kilobytes and
// shows no loss beside the lossless turns.
constexpr int kEncodeQuality = 90;
// Damaged data fails at its first warning instead of turning grey blocks, and a progressive stream is held
// to a bounded number of scans.
constexpr int kReadFlags = TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS;
// TBitmap32's 32-bit ARGB pixels as bytes in memory.
constexpr int kBitmapPixelFormat = std::endian::native == std::endian::little ? TJPF_BGRA : TJPF_ARGB;

struct TJpegHeader {
    int Width = 0;
    int Height = 0;
    int Subsampling = TJSAMP_444;
};

int TransformFor(uint32_t orientation) {
    switch (orientation) {
    case 2:
        return TJXOP_HFLIP;
    case 3:
        return TJXOP_ROT180;
    case 4:
        return TJXOP_VFLIP;
    case 5:
        return TJXOP_TRANSPOSE;
    case 6:
        return TJXOP_ROT90;
    case 7:
        return TJXOP_TRANSVERSE;
    default:
        return TJXOP_ROT270;
    }
}

std::optional<TJpegHeader> ReadHeader(tjhandle handle, std::span<const uint8_t> jpeg) {
    TJpegHeader header;
    int colourSpace = 0;
    if (tjDecompressHeader3(handle, jpeg.data(), jpeg.size(), &header.Width, &header.Height,
                            &header.Subsampling, &colourSpace) != 0)
        return std::nullopt;
    if (header.Width <= 0 || header.Height <= 0 ||
        int64_t(header.Width) * header.Height > kMaxThumbnailPixels)
        return std::nullopt;
    return header;
}

// What TurboJPEG wrote into `written` (which it may have allocated, even when it failed), when it succeeded.
std::optional<std::vector<uint8_t>> Written(int status, unsigned char* written, unsigned long size) {
    const TTurboJpegBuffer owned(written);
    if (status != 0 || !written) return std::nullopt;
    return std::vector<uint8_t>(written, written + size);
}

std::optional<std::vector<uint8_t>> TurnLosslessly(tjhandle handle, std::span<const uint8_t> jpeg,
                                                   uint32_t orientation) {
    tjtransform transform{};
    transform.op = TransformFor(orientation);
    // Perfect or not at all: a partial block at an edge that the turn brings inside would otherwise stay
    // unturned, and trimming it would lose a strip of the picture. The thumbnail's own markers mean nothing
    // inside an EXIF block.
    transform.options = TJXOPT_PERFECT | TJXOPT_COPYNONE;
    unsigned char* written = nullptr;
    unsigned long size = 0;
    const int status =
        tjTransform(handle, jpeg.data(), jpeg.size(), 1, &written, &size, &transform, kReadFlags);
    return Written(status, written, size);
}

std::optional<std::vector<uint8_t>> TurnThroughPixels(tjhandle handle, std::span<const uint8_t> jpeg,
                                                      const TJpegHeader& header, uint32_t orientation) {
    TBitmap32 picture;
    picture.SetSizeForOverwrite(header.Width, header.Height);
    auto* pixels = reinterpret_cast<unsigned char*>(picture.Bits());
    if (tjDecompress2(handle, jpeg.data(), jpeg.size(), pixels, header.Width, 0, header.Height,
                      kBitmapPixelFormat, kReadFlags) != 0)
        return std::nullopt;
    TurnUpright(picture, orientation);
    // The thumbnail's own subsampling, or none when its sampling has no TurboJPEG name.
    const int subsampling =
        header.Subsampling >= 0 && header.Subsampling < TJ_NUMSAMP ? header.Subsampling : TJSAMP_444;
    unsigned char* written = nullptr;
    unsigned long size = 0;
    const int status =
        tjCompress2(handle, reinterpret_cast<unsigned char*>(picture.Bits()), picture.Width(), 0,
                    picture.Height(), kBitmapPixelFormat, &written, &size, subsampling, kEncodeQuality, 0);
    return Written(status, written, size);
}

} // namespace

std::optional<TTurnedJpeg> TurnJpegUpright(std::span<const uint8_t> jpeg, uint32_t orientation) {
    if (!IsTurningOrientation(orientation) || jpeg.empty()) return std::nullopt;
    const TTurboJpegHandle handle(tjInitTransform());
    if (!handle) return std::nullopt;
    const std::optional<TJpegHeader> header = ReadHeader(handle.get(), jpeg);
    if (!header) return std::nullopt;

    std::optional<std::vector<uint8_t>> turned = TurnLosslessly(handle.get(), jpeg, orientation);
    if (!turned) turned = TurnThroughPixels(handle.get(), jpeg, *header, orientation);
    if (!turned) return std::nullopt;
    const bool sideways = orientation >= 5;
    return TTurnedJpeg{std::move(*turned), sideways ? header->Height : header->Width,
                       sideways ? header->Width : header->Height};
}

} // namespace lumora
