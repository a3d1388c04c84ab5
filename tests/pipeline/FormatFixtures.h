#pragma once

#include "pipeline/core/Bitmap32.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <initializer_list>
#include <vector>

namespace lumora::test {

// Small files of the formats with readers of our own, made in code for the tests and the fuzz seeds.

// What a Targa may carry around its pixels, as the writers in the wild lay it out.
struct TTargaLayout {
    int MapEntryBits = 24;    // 8 (grey, from the green channel), 15, 16, 24 or 32
    int MapFirstIndex = 0;    // the index of the map's first entry: pixels store it plus the entry
    int UnusedMapEntries = 0; // entries before the picture's colours, to make maps longer than 256 entries
    int IdLength = 0;         // an image ID field between the header and the map
    bool Footer = false;      // an extension area and the TRUEVISION-XFILE footer after the pixels
};

// Targa of the picture. Image types 1/9 (colour-mapped, with 8- or 16-bit indices), 2/10 (true colour at
// 16, 24 or 32 bits) and 3/11 (grey, from the green channel); 9 to 11 are run-length encoded.
std::vector<uint8_t> TargaBytes(const TBitmap32& picture, int imageType, int bitsPerPixel, bool topToBottom,
                                const TTargaLayout& layout = {});

// SGI image of the picture with 1 (grey from green), 2 (grey, alpha), 3 (RGB) or 4 (RGBA) channels.
std::vector<uint8_t> SgiBytes(const TBitmap32& picture, int channels, int bytesPerSample, bool runLength);

// Autodesk Animator cel: the palette holds the picture's colours at 6 bits per level (at most 256 colours).
std::vector<uint8_t> CelBytes(const TBitmap32& picture);

// Metafiles built record by record; parameters are 16-bit words (WMF) or 32-bit values (EMF).
class TWmfBuilder {
  public:
    TWmfBuilder& Record(uint16_t function, std::initializer_list<int> words);
    TWmfBuilder& Record(uint16_t function, const std::vector<uint8_t>& parameters); // padded to whole words
    TWmfBuilder& Bytes(const std::vector<uint8_t>& bytes); // as they are, for damaged records
    // A placeable metafile whose box is (0, 0, width, height) logical units at unitsPerInch.
    std::vector<uint8_t> Placeable(int width, int height, int unitsPerInch, int objects = 8) const;
    std::vector<uint8_t> Plain(int objects = 8) const;

  private:
    std::vector<uint8_t> FRecords;
};

class TEmfBuilder {
  public:
    TEmfBuilder& Record(uint32_t type, std::initializer_list<int64_t> values);
    TEmfBuilder& RawRecord(uint32_t type, const std::vector<uint8_t>& body);
    // Frame (0, 0) to (width, height) pixels at 96 pixels per inch, on a 96-dpi reference device.
    std::vector<uint8_t> Bytes(int width, int height, int objects = 8) const;

  private:
    std::vector<uint8_t> FRecords;
};

// A 2 x 2 bitmap of red, green (top row), blue and yellow (bottom row), to see a picture drawn upright.
TBitmap32 FourColourBitmap();

// A packed 24-bit device-independent bitmap (info header, then rows from the bottom), as metafiles hold them.
std::vector<uint8_t> DibBytes(const TBitmap32& picture);

// Metafiles that use every kind of record the player draws: objects, shapes, paths, text, state.
std::vector<uint8_t> ShapesWmf();
std::vector<uint8_t> ShapesEmf();

void AppendLe16(std::vector<uint8_t>& out, uint32_t value);
void AppendLe32(std::vector<uint8_t>& out, uint32_t value);

} // namespace lumora::test
