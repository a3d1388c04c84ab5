/*
 * Makes TIFF files in memory for tests, by two routes that both end in a byte vector.
 * TiffOfSamples opens a libtiff writer on callbacks that store into a TMemoryOutput, sets the tags
 * from the layout, then packs the caller's samples row by row and hands them over as tiles or
 * scanlines. TiffOfEntries bypasses libtiff and lays down header, directory and data byte by byte,
 * without checking that the entries make sense together. SetTiffEntry works on a finished
 * little-endian file and overwrites one directory value in place.
 */
#include "TiffFixtures.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

namespace lumora::test {

namespace {

// libtiff writes into this vector as into a file.
struct TMemoryOutput {
    // Position may lie beyond the end after a seek; a read there gives 0 bytes and a write first
    // grows Bytes.
    std::vector<uint8_t> Bytes;
    uint64_t Position = 0;
};

TMemoryOutput& OutputOf(thandle_t handle) {
    return *static_cast<TMemoryOutput*>(handle);
}

tmsize_t ReadOutput(thandle_t handle, void* buffer, tmsize_t size) {
    TMemoryOutput& out = OutputOf(handle);
    if (out.Position >= out.Bytes.size()) return 0;
    const uint64_t count = std::min<uint64_t>(uint64_t(size), out.Bytes.size() - out.Position);
    std::memcpy(buffer, out.Bytes.data() + out.Position, size_t(count));
    out.Position += count;
    return tmsize_t(count);
}

tmsize_t WriteOutput(thandle_t handle, void* buffer, tmsize_t size) {
    TMemoryOutput& out = OutputOf(handle);
    // Grows but does not shrink, so when libtiff goes back to fill in an offset near the start,
    // the bytes after it survive. A gap left by a seek past the end is filled with zeros.
    if (out.Bytes.size() < out.Position + uint64_t(size))
        out.Bytes.resize(size_t(out.Position + uint64_t(size)));
    std::memcpy(out.Bytes.data() + out.Position, buffer, size_t(size));
    out.Position += uint64_t(size);
    return size;
}

toff_t SeekOutput(thandle_t handle, toff_t offset, int whence) {
    TMemoryOutput& out = OutputOf(handle);
    // SEEK_SET falls to base 0. toff_t is unsigned, so a negative relative offset arrives wrapped
    // and the addition wraps back to the right place.
    const uint64_t base = whence == SEEK_CUR ? out.Position : whence == SEEK_END ? out.Bytes.size() : 0;
    out.Position = base + offset;
    return out.Position;
}

// The bytes belong to the caller of TIFFClientOpen, so closing has nothing to release.
int CloseOutput(thandle_t) {
    return 0;
}
toff_t OutputSize(thandle_t handle) {
    return OutputOf(handle).Bytes.size();
}
// Zero tells libtiff that the file cannot be mapped, which leaves it the read and seek callbacks.
int MapNothing(thandle_t, void**, toff_t*) {
    return 0;
}
void UnmapNothing(thandle_t, void*, toff_t) {}

struct TTiffCloser {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

// Packs from the high bit of a byte downwards. It sets bits and clears none, so the row must be
// zero beforehand. With 4 bits, sample 1 of value 10 starts at bit 4 and sets bits 4 and 6, giving
// 0x0A.
void PutBits(std::vector<uint8_t>& row, uint64_t firstBit, int bits, uint64_t value) {
    for (int b = 0; b < bits; ++b) {
        const uint64_t bit = firstBit + uint64_t(b);
        if ((value >> (bits - 1 - b)) & 1u) row[bit >> 3] |= uint8_t(0x80u >> (bit & 7));
    }
}

void PutSample(std::vector<uint8_t>& row, size_t index, int bits, uint64_t value) {
    if (bits % 8 != 0) return PutBits(row, uint64_t(index) * uint64_t(bits), bits, value);
    const size_t bytes = size_t(bits / 8);
    for (size_t b = 0; b < bytes; ++b) {
        // Puts the bytes in the machine's own order: the 24-bit value 0x123456 becomes 56 34 12 on
        // a little-endian machine and 12 34 56 on a big-endian one.
        const size_t shift = std::endian::native == std::endian::little ? b : bytes - 1 - b;
        row[index * bytes + b] = uint8_t(value >> (8 * shift));
    }
}

void Check(bool done, const char* what) {
    if (!done) throw std::runtime_error(std::string("libtiff could not write the fixture's ") + what);
}

// The order matters: libtiff checks the number of extra samples against SamplesPerPixel and takes
// the length of the colour map from BitsPerSample, so both are set first.
void SetFields(TIFF* tiff, const TTiffLayout& layout, int width, int height) {
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(height));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, layout.Samples);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, layout.Bits);
    TIFFSetField(tiff, TIFFTAG_SAMPLEFORMAT, layout.Format);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, layout.Photometric);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, layout.Separate ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, layout.Compression);
    // Without this tag libtiff assumes 2 x 2 subsampling, which would give the rows another size.
    if (layout.Photometric == PHOTOMETRIC_YCBCR) // samples written as they are, one of each per pixel
        TIFFSetField(tiff, TIFFTAG_YCBCRSUBSAMPLING, uint16_t(1), uint16_t(1));
    // The tag is a label only: the samples are stored in the order that raw gives them, not turned
    // to match.
    if (layout.Orientation != ORIENTATION_TOPLEFT)
        TIFFSetField(tiff, TIFFTAG_ORIENTATION, layout.Orientation);
    // The predictor tag is known to libtiff only once a codec that supports it is chosen, so this
    // must follow the compression.
    if (layout.Predictor != PREDICTOR_NONE) TIFFSetField(tiff, TIFFTAG_PREDICTOR, layout.Predictor);
    if (!layout.Extra.empty())
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, uint16_t(layout.Extra.size()), layout.Extra.data());
    if (layout.Tiled) {
        // The loops in TiffOfSamples step by the same 16, so the two must change together.
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, uint32_t(16));
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, uint32_t(16));
    } else {
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, layout.RowsPerStrip);
    }
    if (layout.Photometric == PHOTOMETRIC_PALETTE) {
        // libtiff reads this many entries from each of the three arrays, 16 for 4 bits and 256 for
        // 8, and copies them, so local vectors are enough.
        const size_t count = size_t(1) << layout.Bits;
        std::vector<uint16_t> map[3];
        for (int channel = 0; channel < 3; ++channel)
            for (size_t i = 0; i < count; ++i)
                map[channel].push_back(TestColourMapEntry(uint32_t(i), channel, layout.EightBitColourMap));
        TIFFSetField(tiff, TIFFTAG_COLORMAP, map[0].data(), map[1].data(), map[2].data());
    }
}

} // namespace

// The multipliers are odd, so within a channel no two indices below 256 share an entry, even in
// the 8-bit form. Index 3 of green gives 3 * 7919 + 101 = 23858, or 23858 % 256 = 50 when eightBit
// is set.
uint16_t TestColourMapEntry(uint32_t index, int channel, bool eightBit) {
    const uint32_t value = index * (channel == 0   ? 40503u
                                    : channel == 1 ? 7919u
                                                   : 257u) +
                           uint32_t(channel) * 101u;
    return eightBit ? uint16_t(value % 256) : uint16_t(value);
}

std::vector<uint8_t> TiffOfSamples(const TTiffLayout& layout, int width, int height, const TRawSamples& raw) {
    // Must outlive the TIFF opened below, which holds its address and still writes while it is
    // being closed.
    TMemoryOutput output;
    {
        // "w" creates the file and "l" makes it little-endian whatever the machine.
        const std::unique_ptr<TIFF, TTiffCloser> tiff(TIFFClientOpen("fixture.tif", "wl", &output, ReadOutput,
                                                                     WriteOutput, SeekOutput, CloseOutput,
                                                                     OutputSize, MapNothing, UnmapNothing));
        Check(tiff != nullptr, "header");
        TIFF* t = tiff.get();
        SetFields(t, layout, width, height);
        // Planes apart means many planes of one sample, otherwise one plane of many samples.
        // Either plane or s is therefore 0 in fill, and plane + s is the sample's number in both
        // cases.
        const int planes = layout.Separate ? layout.Samples : 1;
        const int perPixel = layout.Separate ? 1 : layout.Samples;
        // Fills a row of `columns` pixels from (left, y) of one plane.
        const auto fill = [&](std::vector<uint8_t>& row, int left, int y, int columns, int plane) {
            // PutBits relies on this clearing, since the row is used again and again.
            std::fill(row.begin(), row.end(), 0);
            for (int x = 0; x < columns; ++x)
                for (int s = 0; s < perPixel; ++s)
                    PutSample(row, size_t(x * perPixel + s), layout.Bits, raw(left + x, y, plane + s));
        };
        for (int plane = 0; plane < planes; ++plane) {
            if (layout.Tiled) {
                const tmsize_t rowSize = TIFFTileRowSize(t);
                std::vector<uint8_t> tile(size_t(TIFFTileSize(t)));
                std::vector<uint8_t> row(static_cast<size_t>(rowSize));
                for (int top = 0; top < height; top += 16)
                    for (int left = 0; left < width; left += 16) {
                        // Tiles at the edges are filled completely, so raw is also asked for
                        // pixels outside the picture: at width 20 the second tile covers x from 16
                        // to 31.
                        for (int y = 0; y < 16; ++y) {
                            fill(row, left, top + y, 16, plane);
                            std::copy(row.begin(), row.end(), tile.begin() + y * rowSize);
                        }
                        const uint32_t index =
                            TIFFComputeTile(t, uint32_t(left), uint32_t(top), 0, uint16_t(plane));
                        Check(TIFFWriteEncodedTile(t, index, tile.data(), tmsize_t(tile.size())) >= 0,
                              "tile");
                    }
            } else {
                std::vector<uint8_t> row(size_t(TIFFScanlineSize(t)));
                for (int y = 0; y < height; ++y) {
                    fill(row, 0, y, width, plane);
                    Check(TIFFWriteScanline(t, row.data(), uint32_t(y), uint16_t(plane)) == 1, "row");
                }
            }
        }
    }
    // Complete only now: closing the TIFF at the end of the block flushed the last data and wrote
    // the directory.
    return output.Bytes;
}

std::vector<uint8_t> TiffOfEntries(const std::vector<TTiffEntry>& entries, const std::vector<uint8_t>& data) {
    // Header, entry count, 12 bytes per entry and the offset of the next directory. Ten entries
    // put the data at 8 + 2 + 120 + 4 = 134.
    const uint32_t dataAt = uint32_t(8 + 2 + entries.size() * 12 + 4);
    std::vector<uint8_t> out{'I', 'I', 42, 0};
    const auto put = [&](uint64_t value, int bytes) {
        for (int b = 0; b < bytes; ++b)
            out.push_back(uint8_t(value >> (8 * b)));
    };
    put(8, 4);
    put(entries.size(), 2);
    for (const TTiffEntry& e : entries) {
        put(e.Tag, 2);
        put(e.Type, 2);
        put(e.Count, 4);
        const bool offsets = e.Tag == TIFFTAG_STRIPOFFSETS || e.Tag == TIFFTAG_TILEOFFSETS;
        // Low byte first puts a SHORT into the first two bytes of the field, where TIFF expects
        // it, so both types can share this line.
        put(offsets && e.Value == 0 ? dataAt : e.Value, 4);
    }
    // No further directory follows.
    put(0, 4);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

void SetTiffEntry(std::vector<uint8_t>& tiff, uint16_t tag, uint32_t value) {
    const auto get = [&](size_t at, int bytes) {
        uint32_t v = 0;
        // Goes from the highest byte down to undo the little-endian order; at() throws if an
        // offset leads outside the file.
        for (int b = bytes - 1; b >= 0; --b)
            v = (v << 8) | tiff.at(at + size_t(b));
        return v;
    };
    const size_t directory = get(4, 4);
    // Entries start after the 2-byte count. With the directory at 8 the first entry is at 10 and
    // its value at 18.
    for (size_t entry = directory + 2; entry < directory + 2 + get(directory, 2) * 12; entry += 12)
        if (get(entry, 2) == tag) {
            // Replaces all four value bytes of the first match and leaves its type and count
            // alone.
            for (int b = 0; b < 4; ++b)
                tiff[entry + 8 + size_t(b)] = uint8_t(value >> (8 * b));
            return;
        }
    throw std::runtime_error("the fixture has no entry for tag " + std::to_string(tag));
}

} // namespace lumora::test
