/*
 * Decodes an ICO picture through Qt and paints it at its own size, inside the callback given to
 * DrawOverWhiteAndRed.
 */
#include "pipeline/IcoDecoder.h"

#include "pipeline/PictureCopyRules.h"
#include "pipeline/QtImageDecoder.h"

#include <QPainter>

namespace lumora {

TBitmap32 DecodeIco(std::span<const uint8_t> data) {
    const QImage icon = DecodeWithQt(data, "ico");
    return DrawOverWhiteAndRed(icon.width(), icon.height(),
                               [&icon](QPainter& painter) { painter.drawImage(0, 0, icon); });
}

} // namespace lumora
