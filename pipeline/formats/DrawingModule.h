#pragma once

#include "pipeline/core/Bitmap32.h"
#include "pipeline/core/OptionValues.h"
#include "pipeline/formats/bmp/IcoDecoder.h"

#include <QPoint>
#include <cstdint>
#include <span>
#include <string>

namespace lumora {

// What needs Qt's GUI library (its readers, its painting, its fonts) lives in lumora's drawing module, a
// shared library of its own: linked in, that library and the GL, font and window-system libraries it needs
// would load at every start of lumora-batch, whose pictures seldom need it. The module is built with the
// program and only ever loaded by it, so the two share these C++ types.
struct TDrawingFunctions {
    // Starts Qt's GUI application, whose fonts a watermark and a metafile's text need; on the main thread,
    // before any picture is read.
    void (*StartForText)(int& argc, char* argv[]);
    // Qt's reader of the format ("tiff"...), its picture copied by the bitmap rule.
    TBitmap32 (*DecodeWithQtReader)(std::span<const uint8_t> data, const char* format);
    TBitmap32 (*DecodeWmf)(std::span<const uint8_t> data);
    TBitmap32 (*DecodeEmf)(std::span<const uint8_t> data);
    TBitmap32 (*DrawIcon)(const TIconPixels& icon);
    QPoint (*WatermarkTextPos)(const TBitmap32& bitmap, const std::string& text, TWatermarkPlace place);
    void (*DrawWatermarkText)(TBitmap32& bitmap, const std::string& text, QPoint point);
};

// The module's one exported symbol: a function that returns its table.
inline constexpr const char* kDrawingModuleEntry = "LumoraDrawingFunctions";
using TDrawingModuleEntry = const TDrawingFunctions*();

// The module's functions. A program that links the module (the window, the tests) has them already;
// lumora-batch loads the module the first time, from beside itself (the build tree) or from its installed
// library folder, both found from the program's own file, never from the working folder or the environment.
// Fails with ELumoraError "<work> needs lumora's drawing module, not found at <path>" when it is missing.
const TDrawingFunctions& DrawingModule(const char* work);

// Starts Qt's fonts for a run that may draw text. Without the module it does nothing: each picture that needs
// the module fails with its error, and the others are done.
void StartTextDrawing(int& argc, char* argv[]);

} // namespace lumora
