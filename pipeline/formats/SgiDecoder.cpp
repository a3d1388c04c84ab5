/*
 * Decodes an SGI image one channel after another, since the file stores whole planes and not whole
 * pixels. ReadHeader checks and normalises the header, and DecodeSgi compares the file's length
 * with the declared size before it reserves the bitmap. TSgiRowReader then fills a buffer with one
 * row of 8-bit samples, and PutSample merges it into the pixels. The row reader works on
 * DecodeSgi's own cursor, so a Seek there decides where the next row is read from.
 */
#include "pipeline/formats/SgiDecoder.h"

#include "pipeline/core/PictureLimits.h"
#include "pipeline/formats/PictureBytes.h"

#include <algorithm>
#include <vector>

namespace lumora {

namespace {

constexpr uint16_t kSgiMagic = 474;
constexpr size_t kHeaderSize = 512;

struct TSgiHeader {
    bool RunLength = false;
    int BytesPerSample = 1;
    int Width = 0;
    int Height = 0;
    int Channels = 1;
};

TSgiHeader ReadHeader(TPictureBytes& in) {
    TSgiHeader header;
    if (in.U16BE() != kSgiMagic) in.Fail("the file does not start with the SGI magic number");
    const uint8_t storage = in.U8();
    header.BytesPerSample = in.U8();
    const uint16_t dimension = in.U16BE();
    header.Width = in.U16BE();
    header.Height = in.U16BE();
    header.Channels = in.U16BE();
    in.Skip(4 + 4 + 4 + 80); // pixel range, unused, name
    const int32_t colourMap = in.S32BE();

    if (storage > 1) in.Fail("storage type " + std::to_string(storage) + " is not known");
    header.RunLength = storage == 1;
    if (header.BytesPerSample != 1 && header.BytesPerSample != 2)
        in.Fail(std::to_string(header.BytesPerSample) + " bytes per sample are not supported");
    if (dimension < 1 || dimension > 3) in.Fail("dimension " + std::to_string(dimension) + " is not known");
    // The dimension overrules the size fields: with dimension 2 a channel count of 3 is read as
    // one grey channel, and dimension 1 means a single row. This has to precede the checks below,
    // which test the corrected values.
    if (dimension < 3) header.Channels = 1;
    if (dimension < 2) header.Height = 1;
    if (header.Channels < 1 || header.Channels > 4)
        in.Fail(std::to_string(header.Channels) + " channels are not supported (1 to 4 are)");
    if (colourMap != 0) in.Fail("colour map type " + std::to_string(colourMap) + " is not supported");
    CheckPictureSize(header.Width, header.Height);
    return header;
}

// Where one channel's samples land in a pixel: grey fills red, green and blue.
void PutSample(TColor32& pixel, int channels, int channel, uint8_t value) {
    // Keeps the top byte, which belongs to the alpha channel or to the opaque fill.
    if (channels <= 2 && channel == 0) {
        pixel = (pixel & 0xFF000000u) | Color32(value, value, value, 0);
        return;
    }
    // For RGBA, channels 0 to 3 go to bits 16, 8, 0 and 24. Without the alpha case channel 3 would
    // get a shift of 16 - 24 = -8.
    const bool isAlpha = channel == channels - 1 && (channels == 2 || channels == 4);
    const int shift = isAlpha ? 24 : 16 - 8 * channel;
    pixel = (pixel & ~(0xFFu << shift)) | (TColor32(value) << shift);
}

// Keeps references, so the cursor and the header must outlive it.
class TSgiRowReader {
  public:
    TSgiRowReader(TPictureBytes& in, const TSgiHeader& header) : FIn(in), FHeader(header) {}

    // Reads one sample, keeping the high byte of 16-bit samples.
    uint8_t Sample() { return FHeader.BytesPerSample == 1 ? FIn.U8() : uint8_t(FIn.U16BE() >> 8); }

    void ReadVerbatim(std::vector<uint8_t>& row) {
        for (uint8_t& sample : row)
            sample = Sample();
    }

    // A row ends at a zero count, which must come only once the row is full: a row that ends early would
    // leave the rest of it black.
    void ReadRunLength(std::vector<uint8_t>& row) {
        size_t filled = 0;
        for (;;) {
            const unsigned control = FHeader.BytesPerSample == 1 ? FIn.U8() : FIn.U16BE();
            // Bits 0 to 6 are the count and bit 7 the kind, also when the control is a 16-bit
            // word: 0x83 copies the next three samples, 0x03 repeats the next one three times.
            const size_t count = control & 0x7F;
            if (count == 0) {
                if (filled < row.size())
                    FIn.Fail("a run-length row ends after " + std::to_string(filled) + " of its " +
                             std::to_string(row.size()) + " samples");
                return;
            }
            // Checked before writing, so filled stays within the row and the subtraction cannot
            // wrap.
            if (count > row.size() - filled) FIn.Fail("run-length data runs past the end of its row");
            if (control & 0x80) {
                for (size_t i = 0; i < count; ++i)
                    row[filled++] = Sample();
            } else {
                const uint8_t value = Sample();
                std::fill_n(row.begin() + std::ptrdiff_t(filled), count, value);
                filled += count;
            }
        }
    }

  private:
    TPictureBytes& FIn;
    const TSgiHeader& FHeader;
};

} // namespace

TBitmap32 DecodeSgi(std::span<const uint8_t> data) {
    TPictureBytes in(data, "SGI");
    const TSgiHeader header = ReadHeader(in);
    const size_t rows = size_t(header.Height) * size_t(header.Channels);
    std::vector<uint32_t> rowStarts;
    // ReadHeader stops at byte 108, so this steps over 404 more and fails if the file ends inside
    // the header.
    in.Skip(kHeaderSize - in.Position());
    if (header.RunLength) {
        // Offsets of every row of every channel, then their lengths (which we do not need).
        if (rows > in.Remaining() / 8)
            in.Fail("the file is too short for the row table of " + std::to_string(rows) + " rows");
        // The check above bounds this allocation by the file's size, at 8 table bytes per row.
        rowStarts.resize(rows);
        for (uint32_t& start : rowStarts)
            start = in.U32BE();
    } else if (uint64_t(rows) * uint64_t(header.Width) * uint64_t(header.BytesPerSample) > in.Remaining()) {
        in.Fail("the file is too short for its " + std::to_string(header.Width) + " x " +
                std::to_string(header.Height) + " x " + std::to_string(header.Channels) + " samples");
    }

    TBitmap32 bitmap;
    bitmap.SetSize(header.Width, header.Height);
    const bool hasAlpha = header.Channels == 2 || header.Channels == 4;
    // No pass writes alpha for 1 or 3 channels, so the pixels start opaque. With 2 or 4 the passes
    // between them set all four bytes.
    if (!hasAlpha) std::fill_n(bitmap.Bits(), size_t(header.Width) * size_t(header.Height), Color32(0, 0, 0));

    TSgiRowReader reader(in, header);
    std::vector<uint8_t> row(size_t(header.Width));
    in.Seek(kHeaderSize);
    for (int channel = 0; channel < header.Channels; ++channel) {
        for (int r = 0; r < header.Height; ++r) {
            if (header.RunLength) {
                // The table runs through the rows of channel 0, then those of channel 1, and so
                // on: at height 100, row 5 of channel 2 is entry 205. Offsets count from the start
                // of the file.
                in.Seek(rowStarts[size_t(channel) * size_t(header.Height) + size_t(r)]);
                reader.ReadRunLength(row);
            } else {
                reader.ReadVerbatim(row);
            }
            TColor32* pixels = bitmap.ScanLine(header.Height - 1 - r); // rows are stored from the bottom
            for (int x = 0; x < header.Width; ++x)
                PutSample(pixels[x], header.Channels, channel, row[size_t(x)]);
        }
    }
    return bitmap;
}

} // namespace lumora
