#pragma once

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QString>
#include <cstdint>
#include <variant>

namespace lumora {

// The drawing objects a metafile creates, selects and deletes, as the device context keeps them.

struct TMetafilePen {
    bool Null = false;
    Qt::PenStyle Style = Qt::SolidLine;
    double Width = 0; // logical units; 0 draws one pixel wide whatever the mapping
    QColor Color = Qt::black;
    Qt::PenCapStyle Cap = Qt::RoundCap;
    Qt::PenJoinStyle Join = Qt::RoundJoin;
};

struct TMetafileBrush {
    bool Null = false;
    bool Hatched = false; // hatch lines over the background colour when the background mode is opaque
    QBrush Brush{Qt::white};
};

struct TMetafileFont {
    QString Face;
    int Height = 0;     // logical units: negative is the character height, positive the cell height
    int Escapement = 0; // tenths of a degree, counterclockwise
    int Weight = 400;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
};

// Palettes, regions and the like take a slot in the object table but draw nothing.
struct TMetafilePlaceholder {};

using TMetafileObject = std::variant<TMetafilePlaceholder, TMetafilePen, TMetafileBrush, TMetafileFont>;

// A COLORREF: red in the low byte.
inline QColor MetafileColour(uint32_t colorRef) {
    return QColor(int(colorRef & 0xFF), int((colorRef >> 8) & 0xFF), int((colorRef >> 16) & 0xFF));
}

// Objects from the GDI values both metafile kinds store: a pen style with its cap and join bits, a brush
// style with its hatch.
TMetafilePen MakeMetafilePen(uint32_t style, double width, uint32_t colorRef);
TMetafileBrush MakeMetafileBrush(uint32_t style, uint32_t colorRef, uint32_t hatch);
TMetafileBrush MakePatternBrush(const QImage& pattern);

} // namespace lumora
