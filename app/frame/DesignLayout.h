#pragma once

#include <QFont>
#include <QString>

namespace lumora {

// The design's font: "Simsun" at a size in pixels, since the design is not scaled with the screen's dots
// per inch.
inline QFont DesignFont(int pixelSize, bool bold = false) {
    QFont font(QStringLiteral("Simsun"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// Names a control as the design does and puts it at its place in its parent's client pixels.
template <typename TControl>
TControl* Place(TControl* control, const char* name, int left, int top, int width, int height) {
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(left, top, width, height);
    return control;
}

} // namespace lumora
