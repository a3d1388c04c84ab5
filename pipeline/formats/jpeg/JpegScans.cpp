#include "pipeline/formats/jpeg/JpegScans.h"

#include <cstring>

namespace lumora {

namespace {

constexpr uint8_t kStartOfScan = 0xDA;
constexpr uint8_t kEndOfImage = 0xD9;

bool IsRestart(uint8_t marker) {
    return marker >= 0xD0 && marker <= 0xD7;
}

// Markers that stand alone, without a length: the restart markers, start of image and TEM.
bool HasNoLength(uint8_t marker) {
    return IsRestart(marker) || marker == 0xD8 || marker == 0x01;
}

} // namespace

size_t CountJpegScans(std::span<const uint8_t> data) {
    size_t scans = 0;
    size_t at = 0;
    bool inScan = false;
    while (true) {
        // Find the next marker: a 0xFF, any fill bytes, then the code. Bytes before it are skipped, as a
        // decoder skips them.
        if (at >= data.size()) return scans;
        const void* next = std::memchr(data.data() + at, 0xFF, data.size() - at);
        at = next ? size_t(static_cast<const uint8_t*>(next) - data.data()) : data.size();
        while (at < data.size() && data[at] == 0xFF)
            ++at;
        if (at >= data.size()) return scans;
        const uint8_t marker = data[at++];
        // A stuffed zero is data, not a marker; restart markers stay inside the scan's data.
        if (marker == 0x00 || (inScan && IsRestart(marker))) continue;
        inScan = false;
        if (marker == kEndOfImage) return scans;
        if (HasNoLength(marker)) continue;
        if (data.size() - at < 2) return scans;
        at += size_t(data[at] << 8 | data[at + 1]);
        if (marker == kStartOfScan) {
            ++scans;
            inScan = true;
        }
        if (at > data.size()) return scans;
    }
}

} // namespace lumora
