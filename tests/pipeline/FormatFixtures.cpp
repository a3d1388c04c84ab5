/*
 * Encodes bitmaps as Targa, SGI, cel and DIB bytes and assembles WMF and EMF metafiles, all by
 * appending to byte vectors in the byte order each format uses. The palette formats first collect
 * the picture's colours and then store each pixel as a position in that list. The metafile
 * builders gather records in FRecords; Plain, Placeable and Bytes of TEmfBuilder are const and put
 * a header and an end record around a copy, so a builder can be extended and written again.
 * ShapesWmf and ShapesEmf use the builders to make complete sample files.
 */
#include "FormatFixtures.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace lumora::test {

void AppendLe16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

void AppendLe32(std::vector<uint8_t>& out, uint32_t value) {
    AppendLe16(out, value & 0xFFFF);
    AppendLe16(out, value >> 16);
}

namespace {

void AppendBe16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(uint8_t(value >> 8));
    out.push_back(uint8_t(value));
}

void AppendBe32(std::vector<uint8_t>& out, uint32_t value) {
    AppendBe16(out, value >> 16);
    AppendBe16(out, value & 0xFFFF);
}

// Lists colours in the order they first appear, from the top row down; a colour's position becomes
// its palette index. Alpha is forced to 255, so pixels that differ only in alpha share an entry,
// and lookups must force it too or they would miss.
std::vector<TColor32> DistinctColours(const TBitmap32& picture) {
    std::vector<TColor32> colours;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            if (std::find(colours.begin(), colours.end(), picture.Pixel(x, y) | 0xFF000000u) == colours.end())
                colours.push_back(picture.Pixel(x, y) | 0xFF000000u);
    if (colours.size() > 256) throw std::invalid_argument("a palette picture may hold at most 256 colours");
    return colours;
}

// True-colour pixels and colour-map entries share one layout per depth.
std::vector<uint8_t> TargaColour(TColor32 c, int bits) {
    if (bits == 8) return {GreenComponent(c)}; // a grey map's entry
    if (bits == 15 || bits == 16) {
        // Five bits per channel with red on top and the highest bit left clear: pure red gives 31
        // << 10 = 0x7C00, stored as 00 7C.
        const uint32_t v =
            ((RedComponent(c) >> 3) << 10) | ((GreenComponent(c) >> 3) << 5) | (BlueComponent(c) >> 3);
        return {uint8_t(v), uint8_t(v >> 8)};
    }
    std::vector<uint8_t> bytes{BlueComponent(c), GreenComponent(c), RedComponent(c)};
    if (bits == 32) bytes.push_back(AlphaComponent(c));
    return bytes;
}

std::vector<uint8_t> TargaPixel(TColor32 c, int imageType, int bits, const std::vector<TColor32>& palette,
                                const TTargaLayout& layout) {
    // Run-length types are the plain types plus 8, so the mask sends 9, 10 and 11 to the cases for
    // 1, 2 and 3.
    switch (imageType & 7) {
    case 1: {
        // Stored indices count from MapFirstIndex and pass the unused entries: with a first index
        // of 10 and 300 unused entries, the third colour is 10 + 300 + 2 = 312. That needs 16-bit
        // indices, as one byte holds only up to 255.
        const uint32_t index =
            uint32_t(layout.MapFirstIndex + layout.UnusedMapEntries +
                     (std::find(palette.begin(), palette.end(), c | 0xFF000000u) - palette.begin()));
        if (bits == 16) return {uint8_t(index), uint8_t(index >> 8)};
        return {uint8_t(index)};
    }
    case 3:
        if (bits == 16) return {GreenComponent(c), AlphaComponent(c)};
        return {GreenComponent(c)};
    default:
        return TargaColour(c, bits);
    }
}

// A version 2 extension area (495 bytes, all but its size left empty) and the footer that points to it.
void AppendTargaFooter(std::vector<uint8_t>& out) {
    // The offset counts from the start of the file, so out must already hold everything before the
    // extension area. The footer is 26 bytes: two offsets, 17 characters and a NUL. It must come
    // last, because readers look for it at the end.
    const size_t extensionOffset = out.size();
    AppendLe16(out, 495);
    out.resize(extensionOffset + 495, 0);
    AppendLe32(out, uint32_t(extensionOffset));
    AppendLe32(out, 0); // no developer area
    for (char c : std::string("TRUEVISION-XFILE."))
        out.push_back(uint8_t(c));
    out.push_back(0);
}

} // namespace

std::vector<uint8_t> TargaBytes(const TBitmap32& picture, int imageType, int bitsPerPixel, bool topToBottom,
                                const TTargaLayout& layout) {
    const bool mapped = (imageType & 7) == 1;
    const std::vector<TColor32> palette = mapped ? DistinctColours(picture) : std::vector<TColor32>{};
    // Unused entries count towards the map length because they are really written; MapFirstIndex
    // only shifts the numbering and adds no bytes.
    const size_t mapLength = mapped ? size_t(layout.UnusedMapEntries) + palette.size() : 0;
    std::vector<uint8_t> out{uint8_t(layout.IdLength), uint8_t(mapped ? 1 : 0), uint8_t(imageType)};
    AppendLe16(out, mapped ? uint32_t(layout.MapFirstIndex) : 0);
    AppendLe16(out, uint32_t(mapLength));
    out.push_back(uint8_t(mapped ? layout.MapEntryBits : 0));
    AppendLe32(out, 0);
    AppendLe16(out, uint32_t(picture.Width()));
    AppendLe16(out, uint32_t(picture.Height()));
    out.push_back(uint8_t(bitsPerPixel));
    // 0x20 marks the top row as first. The low bits give the number of alpha bits, 8 at 32 bits
    // per pixel.
    out.push_back(uint8_t((topToBottom ? 0x20 : 0) | (bitsPerPixel == 32 ? 8 : 0)));
    for (int i = 0; i < layout.IdLength; ++i)
        out.push_back(uint8_t('A' + i % 26));
    for (int i = 0; i < layout.UnusedMapEntries; ++i) {
        const std::vector<uint8_t> unused = TargaColour(Color32(uint8_t(i), 7, 7), layout.MapEntryBits);
        out.insert(out.end(), unused.begin(), unused.end());
    }
    for (TColor32 c : palette) {
        const std::vector<uint8_t> entry = TargaColour(c, layout.MapEntryBits);
        out.insert(out.end(), entry.begin(), entry.end());
    }

    // Pixels are encoded in file order before any are written, so the run search can compare whole
    // encoded pixels and carry on past the end of a row.
    std::vector<std::vector<uint8_t>> pixels;
    for (int row = 0; row < picture.Height(); ++row)
        for (int x = 0; x < picture.Width(); ++x)
            pixels.push_back(TargaPixel(picture.Pixel(x, topToBottom ? row : picture.Height() - 1 - row),
                                        imageType, bitsPerPixel, palette, layout));
    for (size_t i = 0; i < pixels.size();) {
        if (imageType < 9) {
            out.insert(out.end(), pixels[i].begin(), pixels[i].end());
            ++i;
            continue;
        }
        // Runs of equal pixels as repeat packets, the rest one pixel per raw packet; runs cross rows.
        size_t run = 1;
        // A packet keeps its count less one in 7 bits, hence the limit of 128. 200 equal pixels
        // become 0xFF (128 pixels) and 0xC7 (72 pixels); a lone pixel gets the raw packet byte 0.
        while (i + run < pixels.size() && run < 128 && pixels[i + run] == pixels[i])
            ++run;
        out.push_back(uint8_t(run > 1 ? 0x80 | (run - 1) : 0));
        out.insert(out.end(), pixels[i].begin(), pixels[i].end());
        i += run;
    }
    if (layout.Footer) AppendTargaFooter(out);
    return out;
}

std::vector<uint8_t> SgiBytes(const TBitmap32& picture, int channels, int bytesPerSample, bool runLength) {
    const int width = picture.Width(), height = picture.Height();
    std::vector<uint8_t> out;
    AppendBe16(out, 474);
    out.push_back(runLength ? 1 : 0);
    out.push_back(uint8_t(bytesPerSample));
    AppendBe16(out, channels == 1 ? 2 : 3);
    AppendBe16(out, uint32_t(width));
    AppendBe16(out, uint32_t(height));
    AppendBe16(out, uint32_t(channels));
    // The header always takes 512 bytes; the fields after the channel count stay zero.
    out.resize(512, 0);

    // SGI rows run from the bottom, so row 0 reads the last picture row. Red, green and blue come
    // from shifts of 16, 8 and 0; alpha is taken separately because the formula would give it a
    // negative shift.
    const auto sample = [&](int x, int row, int channel) -> uint8_t {
        const TColor32 c = picture.Pixel(x, height - 1 - row);
        if (channels <= 2) return channel == 0 ? GreenComponent(c) : AlphaComponent(c);
        return channel == 3 ? AlphaComponent(c) : uint8_t(c >> (16 - 8 * channel));
    };
    // Packet counts go through here as well as samples, since in a 2-byte file the counts are 16
    // bits wide too.
    const auto put = [&](std::vector<uint8_t>& to, uint32_t value) {
        if (bytesPerSample == 1)
            to.push_back(uint8_t(value));
        else
            AppendBe16(to, value);
    };
    // Multiplying by 257 repeats the byte, so 0x80 becomes 0x8080 and 255 reaches the full 65535.
    const auto put16Of = [&](std::vector<uint8_t>& to, uint8_t value) {
        put(to, bytesPerSample == 1 ? value : value * 257u);
    };

    // Channels are stored as whole planes, one after the other, not interleaved by pixel.
    if (!runLength) {
        for (int channel = 0; channel < channels; ++channel)
            for (int row = 0; row < height; ++row)
                for (int x = 0; x < width; ++x)
                    put16Of(out, sample(x, row, channel));
        return out;
    }
    // Each row as literal packets of up to 127 samples, then a zero count.
    std::vector<uint8_t> rows;
    std::vector<uint32_t> starts, lengths;
    // Each row of each channel has a 4-byte start and a 4-byte length. A picture 2 rows high with
    // 3 channels needs 48 bytes, so its first row begins at 512 + 48 = 560.
    const size_t tableBytes = size_t(height) * size_t(channels) * 8;
    for (int channel = 0; channel < channels; ++channel) {
        for (int row = 0; row < height; ++row) {
            const size_t start = rows.size();
            for (int x = 0; x < width;) {
                // The count has 7 bits and the 0x80 flag marks literal samples: a row of 300 is
                // split into 127, 127 and 46. The inner loop advances x, so the outer one has no
                // step of its own.
                const int count = std::min(127, width - x);
                put(rows, 0x80u | uint32_t(count));
                for (int i = 0; i < count; ++i, ++x)
                    put16Of(rows, sample(x, row, channel));
            }
            put(rows, 0);
            // Starts are file offsets, so the header and both tables are added to the position
            // within rows. Lengths are in bytes and include the packet counts and the closing
            // zero.
            starts.push_back(uint32_t(512 + tableBytes + start));
            lengths.push_back(uint32_t(rows.size() - start));
        }
    }
    // All starts come before all lengths, both in the order channel by channel, then row by row.
    for (uint32_t start : starts)
        AppendBe32(out, start);
    for (uint32_t length : lengths)
        AppendBe32(out, length);
    out.insert(out.end(), rows.begin(), rows.end());
    return out;
}

std::vector<uint8_t> CelBytes(const TBitmap32& picture) {
    const std::vector<TColor32> palette = DistinctColours(picture);
    std::vector<uint8_t> out;
    AppendLe16(out, 0x9119);
    AppendLe16(out, uint32_t(picture.Width()));
    AppendLe16(out, uint32_t(picture.Height()));
    AppendLe32(out, 0);
    out.push_back(8);
    out.push_back(0);
    AppendLe32(out, uint32_t(picture.Width() * picture.Height()));
    out.resize(32, 0);
    // The palette always has 256 entries of 3 bytes, black beyond the picture's colours, so the
    // pixels start at 32 + 768 = 800. The shift takes levels from 0..255 to 0..63.
    for (size_t i = 0; i < 256; ++i) {
        const TColor32 c = i < palette.size() ? palette[i] : 0;
        out.insert(out.end(), {uint8_t(RedComponent(c) >> 2), uint8_t(GreenComponent(c) >> 2),
                               uint8_t(BlueComponent(c) >> 2)});
    }
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            out.push_back(
                uint8_t(std::find(palette.begin(), palette.end(), picture.Pixel(x, y) | 0xFF000000u) -
                        palette.begin()));
    return out;
}

TWmfBuilder& TWmfBuilder::Record(uint16_t function, std::initializer_list<int> words) {
    // WMF sizes count 16-bit words and include the 3 words of size and function, so one parameter
    // gives 4. Negative words keep their low 16 bits: -12 is stored as 0xFFF4.
    AppendLe32(FRecords, uint32_t(3 + words.size()));
    AppendLe16(FRecords, function);
    for (int word : words)
        AppendLe16(FRecords, uint32_t(word) & 0xFFFF);
    return *this;
}

TWmfBuilder& TWmfBuilder::Record(uint16_t function, const std::vector<uint8_t>& parameters) {
    // An odd byte count is rounded up to a whole word: 5 bytes make 3 words and a size of 6, and
    // the resize below adds the missing zero byte.
    AppendLe32(FRecords, uint32_t(3 + (parameters.size() + 1) / 2));
    AppendLe16(FRecords, function);
    FRecords.insert(FRecords.end(), parameters.begin(), parameters.end());
    FRecords.resize(FRecords.size() + parameters.size() % 2, 0);
    return *this;
}

TWmfBuilder& TWmfBuilder::Bytes(const std::vector<uint8_t>& bytes) {
    FRecords.insert(FRecords.end(), bytes.begin(), bytes.end());
    return *this;
}

std::vector<uint8_t> TWmfBuilder::Plain(int objects) const {
    std::vector<uint8_t> out;
    AppendLe16(out, 1);
    AppendLe16(out, 9);
    AppendLe16(out, 0x0300);
    // The file size is in words: 9 for the header, then the records and the 6-byte end record. 20
    // bytes of records give 9 + 13 = 22. The placeable header is not part of it.
    AppendLe32(out, uint32_t(9 + (FRecords.size() + 6) / 2));
    AppendLe16(out, uint32_t(objects));
    AppendLe32(out, 0);
    AppendLe16(out, 0);
    out.insert(out.end(), FRecords.begin(), FRecords.end());
    AppendLe32(out, 3); // end of file
    AppendLe16(out, 0);
    return out;
}

std::vector<uint8_t> TWmfBuilder::Placeable(int width, int height, int unitsPerInch, int objects) const {
    std::vector<uint8_t> out;
    AppendLe32(out, 0x9AC6CDD7);
    AppendLe16(out, 0);
    // The box is stored as left, top, right, bottom.
    for (int value : {0, 0, width, height})
        AppendLe16(out, uint32_t(value) & 0xFFFF);
    AppendLe16(out, uint32_t(unitsPerInch));
    AppendLe32(out, 0);
    AppendLe16(out, 0); // checksum, which readers do not need
    const std::vector<uint8_t> plain = Plain(objects);
    out.insert(out.end(), plain.begin(), plain.end());
    return out;
}

// The values are 64-bit so that a list can mix negative numbers with large unsigned ones; each is
// cut to 32 bits, so -1 becomes 0xFFFFFFFF.
TEmfBuilder& TEmfBuilder::Record(uint32_t type, std::initializer_list<int64_t> values) {
    std::vector<uint8_t> body;
    for (int64_t value : values)
        AppendLe32(body, uint32_t(value));
    return RawRecord(type, body);
}

TEmfBuilder& TEmfBuilder::RawRecord(uint32_t type, const std::vector<uint8_t>& body) {
    AppendLe32(FRecords, type);
    // EMF sizes are in bytes, include the 8 bytes of type and size, and are multiples of 4. A body
    // of 5 bytes gives 8 + 8 = 16, with 3 zero bytes added below; a body already aligned gets
    // none.
    AppendLe32(FRecords, uint32_t(8 + (body.size() + 3) / 4 * 4));
    FRecords.insert(FRecords.end(), body.begin(), body.end());
    FRecords.resize(FRecords.size() + (4 - body.size() % 4) % 4, 0);
    return *this;
}

std::vector<uint8_t> TEmfBuilder::Bytes(int width, int height, int objects) const {
    // A 96-dpi reference device: 3780 pixels over 1000 mm.
    const int frameRight = int(std::ceil(width * 2540.0 / 96)),
              frameBottom = int(std::ceil(height * 2540.0 / 96));
    std::vector<uint8_t> out;
    for (int64_t value : std::initializer_list<int64_t>{1, 88, 0, 0, width - 1, height - 1, 0, 0, frameRight,
                                                        frameBottom, 0x464D4520, 0x10000, 0, 0})
        AppendLe32(out, uint32_t(value));
    AppendLe16(out, uint32_t(objects));
    AppendLe16(out, 0);
    for (int64_t value : std::initializer_list<int64_t>{0, 0, 0, 3780, 3780, 1000, 1000})
        AppendLe32(out, uint32_t(value));
    out.insert(out.end(), FRecords.begin(), FRecords.end());
    // The end record has no palette entries and closes by repeating its own size of 20.
    for (uint32_t value : {14u, 20u, 0u, 0u, 20u})
        AppendLe32(out, value);
    return out;
}

TBitmap32 FourColourBitmap() {
    TBitmap32 bitmap;
    bitmap.SetSize(2, 2);
    bitmap.SetPixel(0, 0, Color32(255, 0, 0));
    bitmap.SetPixel(1, 0, Color32(0, 255, 0));
    bitmap.SetPixel(0, 1, Color32(0, 0, 255));
    bitmap.SetPixel(1, 1, Color32(255, 255, 0));
    return bitmap;
}

std::vector<uint8_t> DibBytes(const TBitmap32& picture) {
    // Rows are padded to 4 bytes: 2 pixels take 6 bytes and are stored as 8.
    const size_t rowBytes = (size_t(picture.Width()) * 3 + 3) / 4 * 4;
    std::vector<uint8_t> out;
    // A positive height means the rows run from the bottom up, which the loop below follows.
    for (uint32_t value : {40u, uint32_t(picture.Width()), uint32_t(picture.Height())})
        AppendLe32(out, value);
    AppendLe16(out, 1);
    AppendLe16(out, 24);
    out.resize(40, 0);
    for (int y = picture.Height() - 1; y >= 0; --y) {
        const size_t start = out.size();
        for (int x = 0; x < picture.Width(); ++x) {
            const TColor32 c = picture.Pixel(x, y);
            out.insert(out.end(), {BlueComponent(c), GreenComponent(c), RedComponent(c)});
        }
        out.resize(start + rowBytes, 0);
    }
    return out;
}

std::vector<uint8_t> ShapesWmf() {
    // Most WMF parameters come in the reverse order of the drawing call: the rectangle's {30, 40,
    // 2, 2} is bottom, right, top, left, and the text ends with y, then x. Point lists keep x
    // before y.
    TWmfBuilder wmf;
    // Creating an object gives it the lowest free number, which the 0x012D records then select, so
    // the order of the creating records matters. Colours are split low word first with red in the
    // lowest byte: 0x00FF, 0 is red and 0x0000, 0x00FF is blue.
    wmf.Record(0x02FC, {0, 0x00FF, 0, 0}) // red brush, object 0
        .Record(0x012D, {0})
        .Record(0x02FA, {0, 2, 0, 0x0000, 0x00FF}) // blue pen 2 wide, object 1
        .Record(0x012D, {1})
        .Record(0x041B, {30, 40, 2, 2})               // rectangle
        .Record(0x0418, {20, 20, 5, 5})               // ellipse
        .Record(0x081A, {0, 30, 15, 0, 30, 30, 0, 0}) // pie
        .Record(0x0324, {3, 0, 0, 10, 0, 5, 8})       // polygon
        .Record(0x0538, {2, 3, 3, 0, 0, 4, 0, 0, 4, 10, 10, 14, 10, 10, 14})
        .Record(0x0214, {0, 0})
        .Record(0x0213, {12, 12})
        .Record(0x001E, {})
        .Record(0x02FC, {2, 0xFF00, 0, 3}) // hatched green brush, object 2
        .Record(0x012D, {2})
        .Record(0x061C, {6, 6, 28, 38, 20, 24}) // rounded rectangle
        .Record(0x0127, {-1})
        .Record(0x02FB, {-12, 0, 0, 0, 700, 0, 0, 0, 0, 'A' | ('r' << 8), 'i' | ('a' << 8), 'l'}) // object 3
        .Record(0x012D, {3})
        .Record(0x0209, {0x00FF, 0x0000})
        .Record(0x0521, {2, 'H' | ('i' << 8), 10, 5});
    TBitmap32 dib;
    dib.SetSize(2, 2);
    dib.SetPixel(0, 0, Color32(255, 0, 0));
    dib.SetPixel(1, 1, Color32(0, 0, 255));
    std::vector<uint8_t> stretch;
    // The copy operation 0x00CC0020 comes first, low word leading. Then follow the colour usage,
    // the source height, width, y and x, and the target in the same order: 2 x 2 pixels drawn as 8
    // x 8 at (30, 20). The bitmap itself must follow directly.
    for (int word : {0x0020, 0x00CC, 0, 2, 2, 0, 0, 8, 8, 20, 30})
        AppendLe16(stretch, uint32_t(word));
    const std::vector<uint8_t> bits = DibBytes(dib);
    stretch.insert(stretch.end(), bits.begin(), bits.end());
    wmf.Record(0x0F43, stretch);
    return wmf.Placeable(40, 30, 96);
}

std::vector<uint8_t> ShapesEmf() {
    TEmfBuilder emf;
    // Unlike in WMF, each creating record names its object number, starting at 1 because 0 stands
    // for the metafile itself. The polygon's points are packed with y in the high half, so 5 | (8
    // << 16) is (5, 8). The transform holds floats as bits: 0x3F800000 is 1.0 and 0x40000000 is
    // 2.0. Text offsets count from the start of the record: 8 + 17 * 4 = 76 for the characters,
    // then 80 for their widths, so adding a value before them moves both.
    emf.Record(39, {1, 0, 0x00FF00, 0}) // green brush, object 1
        .Record(37, {1})
        .Record(38, {2, 0, 3, 0, 0xFF}) // red pen 3 wide, object 2
        .Record(37, {2})
        .Record(43, {1, 1, 20, 20})
        .Record(42, {5, 5, 25, 15})
        .Record(47, {0, 0, 30, 30, 30, 15, 15, 0})
        .Record(86, {0, 0, 0, 0, 3, 0, 10, 5 | (8 << 16)})
        .Record(59, {})
        .Record(27, {2, 2})
        .Record(54, {20, 2})
        .Record(54, {20, 20})
        .Record(61, {})
        .Record(60, {})
        .Record(63, {0, 0, 0, 0})
        .Record(33, {})
        .Record(17, {8})
        .Record(9, {64, 48})
        .Record(11, {32, 24})
        .Record(36, {0x3F800000, 0, 0, 0x3F800000, 0x40000000, 0, 2})
        .Record(44, {30, 2, 60, 40, 8, 8})
        .Record(34, {-1})
        .Record(84, {0, 0, 0, 0, 1, 0, 0, 4, 4, 2, 76, 0, 0, 0, 0, 0, 80, 'H' | ('i' << 16), 8, 8});
    // The size matches the 32 x 24 viewport set above, onto which the 64 x 48 window is mapped at
    // half scale.
    return emf.Bytes(32, 24);
}

} // namespace lumora::test
