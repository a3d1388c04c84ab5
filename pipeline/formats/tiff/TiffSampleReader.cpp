/*
 * Decodes a picture's strips or tiles with libtiff and writes them sample by sample into a
 * bottom-up 32-bit bitmap. ReadTiffSamples works out the sample roles, fills the bitmap with their
 * blank pixel and chooses how many planes to pass over; ReadStrips or ReadTiles then decodes into
 * one reused buffer and hands each row to TSamplePlacer. With separate planes a pixel is built up
 * over several passes, so the closing Finish step has to wait until the last plane is in.
 */
#include "pipeline/formats/tiff/TiffSampleReader.h"

#include "pipeline/formats/tiff/TiffPixelRoles.h"

#include <algorithm>
#include <string>
#include <vector>

namespace lumora {

namespace {

// Places decoded rows of samples into the bitmap; a row holds `samplesInRow` samples per pixel from
// `firstSample` on, all of a pixel's samples together or one plane of them.
class TSamplePlacer {
  public:
    TSamplePlacer(TBottomUpBitmap32& bitmap, const TTiffPixelRoles& roles, int samplesInRow)
        : FBitmap(bitmap), FRoles(roles), FSamplesInRow(samplesInRow) {}

    // Takes `count` pixels of the row from the top that starts at pixel (left, top).
    void PlaceRow(const uint8_t* row, uint32_t left, uint32_t top, uint32_t count, int firstSample) const {
        // Rows arrive counted from the top but lie in memory from the bottom: in a picture 10 rows
        // high, top 0 goes to memory row 9 and top 9 to row 0.
        uint32_t* pixels = FBitmap.Pixels().data() +
                           size_t(uint32_t(FBitmap.Height) - 1 - top) * size_t(FBitmap.Width) + left;
        // Counts samples, not pixels: with 3 samples in a pixel, pixel 2 starts at index 6.
        size_t index = 0;
        for (uint32_t x = 0; x < count; ++x)
            for (int s = 0; s < FSamplesInRow; ++s)
                FRoles.Place(pixels[x], firstSample + s, row, index++);
    }

  private:
    TBottomUpBitmap32& FBitmap;
    const TTiffPixelRoles& FRoles;
    int FSamplesInRow;
};

// A buffer for one row or tile; libtiff gives a size of 0 when the directory's fields overflow it.
std::vector<uint8_t> Buffer(uint64_t size) {
    if (size == 0) TTiffMemoryFile::Fail("libtiff cannot size its rows or tiles");
    try {
        return std::vector<uint8_t>(size_t(size));
    } catch (const std::bad_alloc&) {
        TTiffMemoryFile::Fail("there is not enough memory for " + std::to_string(size) +
                              " bytes of its samples");
    }
}

void ReadStrips(const TTiffMemoryFile& file, const TSamplePlacer& placer, uint32_t width, uint32_t height,
                int planes) {
    TIFF* tiff = file.Handle();
    std::vector<uint8_t> row = Buffer(TIFFScanlineSize64(tiff));
    // Planes are the outer loop so that rows are asked for in rising order within each plane;
    // libtiff decodes compressed strips sequentially and would have to start a strip again to go
    // back.
    for (int plane = 0; plane < planes; ++plane)
        for (uint32_t y = 0; y < height; ++y) {
            file.CheckPixels(TIFFReadScanline(tiff, row.data(), y, uint16_t(plane)) == 1,
                             "row " + std::to_string(y + 1) + " of " + std::to_string(height));
            placer.PlaceRow(row.data(), 0, y, width, plane);
        }
}

void ReadTiles(const TTiffMemoryFile& file, const TSamplePlacer& placer, uint32_t width, uint32_t height,
               int planes) {
    TIFF* tiff = file.Handle();
    uint32_t tileWidth = 0;
    uint32_t tileHeight = 0;
    TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tileWidth);
    TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tileHeight);
    const uint64_t tileSize = TIFFTileSize64(tiff);
    const uint64_t rowSize = TIFFTileRowSize64(tiff);
    std::vector<uint8_t> tile = Buffer(tileSize);
    for (int plane = 0; plane < planes; ++plane)
        for (uint32_t top = 0; top < height; top += tileHeight)
            for (uint32_t left = 0; left < width; left += tileWidth) {
                const uint32_t index = TIFFComputeTile(tiff, left, top, 0, uint16_t(plane));
                const tmsize_t got = TIFFReadEncodedTile(tiff, index, tile.data(), tmsize_t(tileSize));
                // A short tile is refused because the buffer is reused: its tail could still hold
                // samples of the tile before.
                file.CheckPixels(got >= 0 && uint64_t(got) == tileSize,
                                 "tile " + std::to_string(index + 1) + " whole");
                // Tiles at the right and bottom edges are stored full size with padding. For a
                // width of 100 and tiles 64 wide, the second tile gives 36 columns, while its rows
                // still lie rowSize bytes apart.
                const uint32_t columns = std::min(tileWidth, width - left);
                const uint32_t rows = std::min(tileHeight, height - top);
                for (uint32_t y = 0; y < rows; ++y)
                    placer.PlaceRow(tile.data() + y * rowSize, left, top + y, columns, plane);
            }
}

} // namespace

TBottomUpBitmap32 ReadTiffSamples(TTiffMemoryFile& file, uint32_t width, uint32_t height) {
    TIFF* tiff = file.Handle();
    const TTiffPixelRoles roles(tiff);
    uint16_t samples = 1;
    uint16_t planarConfig = PLANARCONFIG_CONTIG;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planarConfig);
    // A single sample per pixel is laid out alike in both configurations, so it is read in one
    // pass.
    const bool separate = planarConfig == PLANARCONFIG_SEPARATE && samples > 1;
    TBottomUpBitmap32 bitmap = NewTiffBitmap(width, height, roles.Blank());
    const TSamplePlacer placer(bitmap, roles, separate ? 1 : samples);
    file.StartPixels();
    const int planes = separate ? samples : 1;
    if (TIFFIsTiled(tiff))
        ReadTiles(file, placer, width, height, planes);
    else
        ReadStrips(file, placer, width, height, planes);
    roles.Finish(bitmap.Pixels());
    return bitmap;
}

} // namespace lumora
