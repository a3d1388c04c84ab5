/*
 * Turns a file's version block into text.
 */
#include "app/frame/udmMain.h"

#include "platform/FileVersion.h"

namespace lumora {

QString TdmMain::GetFileVersionText(const QString& fileName) const {
    const std::optional<TVersionBlock> block = ReadVersionBlock(fileName);
    if (!block) return {};
    // High half, then low half: 0x0002000A gives "2.10".
    return QString::number(block->FileVersionMS >> 16) + u'.' +
           QString::number(block->FileVersionMS & 0xFFFFu);
}

} // namespace lumora
