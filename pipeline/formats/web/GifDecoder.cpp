#include "pipeline/formats/web/GifDecoder.h"

#include "pipeline/core/PictureLimits.h"
#include "pipeline/formats/PictureCopyRules.h"
#include "pipeline/formats/QtImageDecoder.h"
#include "pipeline/formats/web/GifLayout.h"

#include <QImage>
#include <algorithm>

namespace lumora {

namespace {

// Qt's reader paints the first frame on a canvas the size of the logical screen, or of the frame's extent
// where it disbelieves a screen far larger than the frame, and may keep a copy of the frame's area when
// the frame asks for the picture under it to be restored. The larger of screen and extent in each direction
// bounds every canvas it can make; Qt itself reports only a size it has already trimmed.
void CheckGifSizes(const TGifLayout& layout) {
    CheckPictureSize(layout.ScreenWidth, layout.ScreenHeight);
    CheckPictureSize(layout.FrameWidth, layout.FrameHeight);
    CheckPictureSize(std::max<int64_t>(layout.ScreenWidth, int64_t(layout.FrameLeft) + layout.FrameWidth),
                     std::max<int64_t>(layout.ScreenHeight, int64_t(layout.FrameTop) + layout.FrameHeight));
}

} // namespace

TBitmap32 DecodeGif(std::span<const uint8_t> data) {
    CheckGifSizes(ReadGifLayout(data));
    TBitmap32 bitmap = CopyDecodedBitmap(DecodeWithQt(data, "gif"));
    DrawOverBlack(bitmap);
    return bitmap;
}

} // namespace lumora
