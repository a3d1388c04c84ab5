#include "pipeline/PictureCopyRules.h"

#include <QImage>
#include <cstring>

namespace lumora {

namespace {

// QImage's 32-bit formats keep each pixel as one native 0xAARRGGBB value: our layout exactly.
TBitmap32 CopyPixels(const QImage& image, bool forceOpaque) {
    TBitmap32 bitmap;
    bitmap.SetSize(image.width(), image.height());
    for (int y = 0; y < image.height(); ++y) {
        const auto* src = reinterpret_cast<const TColor32*>(image.constScanLine(y));
        TColor32* dst = bitmap.ScanLine(y);
        if (forceOpaque)
            for (int x = 0; x < image.width(); ++x)
                dst[x] = src[x] | 0xFF000000u;
        else
            std::memcpy(dst, src, size_t(image.width()) * sizeof(TColor32));
    }
    return bitmap;
}

} // namespace

TBitmap32 CopyDecodedBitmap(const QImage& picture) {
    if (picture.hasAlphaChannel())
        return CopyPixels(picture.convertToFormat(QImage::Format_ARGB32), false);
    return CopyPixels(picture.convertToFormat(QImage::Format_RGB32), true);
}

TBitmap32 DrawOverBlack(const QImage& picture) {
    // Premultiplying is exactly drawing over black; the alpha byte is then discarded.
    return CopyPixels(picture.convertToFormat(QImage::Format_ARGB32_Premultiplied), true);
}

} // namespace lumora
