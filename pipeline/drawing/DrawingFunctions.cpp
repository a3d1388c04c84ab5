// The drawing module's table of functions, the one symbol the module exports for lumora-batch to find.
#include "pipeline/drawing/IconDrawing.h"
#include "pipeline/drawing/QtImageDecoder.h"
#include "pipeline/drawing/QtPictureCopyRules.h"
#include "pipeline/drawing/WatermarkDrawing.h"
#include "pipeline/drawing/metafile/EmfDecoder.h"
#include "pipeline/drawing/metafile/WmfDecoder.h"
#include "pipeline/formats/DrawingModule.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace lumora {

namespace {

// Never deleted, nor are the libraries' own objects: tearing Qt down reads the whole font configuration only
// to drop it, and with the rest takes about 9 ms. A program that has its own application keeps it.
void StartForText(int& argc, char* argv[]) {
    if (!QCoreApplication::instance()) new QGuiApplication(argc, argv);
}

TBitmap32 DecodeWithQtReader(std::span<const uint8_t> data, const char* format) {
    return CopyDecodedBitmap(DecodeWithQt(data, format));
}

constexpr TDrawingFunctions kFunctions{
    .StartForText = StartForText,
    .DecodeWithQtReader = DecodeWithQtReader,
    .DecodeWmf = DecodeWmf,
    .DecodeEmf = DecodeEmf,
    .DrawIcon = DrawIcon,
    .WatermarkTextPos = WatermarkTextPos,
    .DrawWatermarkText = DrawWatermarkText,
};

} // namespace

} // namespace lumora

extern "C" __attribute__((visibility("default"))) const lumora::TDrawingFunctions* LumoraDrawingFunctions() {
    return &lumora::kFunctions;
}
