#include "pipeline/exif/PngMetadata.h"

#include "pipeline/exif/ExifTiffSegment.h"
#include "pipeline/exif/IccProfile.h"
#include "pipeline/exif/ZlibInflate.h"
#include "pipeline/formats/png/PngChunks.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace lumora {

namespace {

using namespace std::string_view_literals;

// A compressed packet larger than this is not unpacked; one segment could never carry it anyway, even after
// giving up its padding.
constexpr size_t kMaxXmpText = size_t(16) << 20;
constexpr uint8_t kDeflate = 0;

// The text up to the next NUL from `at`, and where the bytes after that NUL start; none without a NUL.
std::optional<std::pair<std::string_view, size_t>> NulTerminated(std::span<const uint8_t> chunk, size_t at) {
    const auto nul = std::find(chunk.begin() + std::min(at, chunk.size()), chunk.end(), uint8_t(0));
    if (nul == chunk.end()) return std::nullopt;
    const size_t end = size_t(nul - chunk.begin());
    return std::pair{std::string_view(reinterpret_cast<const char*>(chunk.data() + at), end - at), end + 1};
}

// iCCP: a profile name, NUL, the compression method, then the zlib stream of the profile.
std::vector<uint8_t> ProfileOfChunk(std::span<const uint8_t> chunk) {
    const auto name = NulTerminated(chunk, 0);
    if (!name || name->second >= chunk.size() || chunk[name->second] != kDeflate) return {};
    std::optional<std::vector<uint8_t>> profile =
        InflateZlib(chunk.subspan(name->second + 1), kMaxIccProfileSize);
    if (!profile || !IsWholeIccProfile(*profile)) return {};
    return std::move(*profile);
}

// iTXt: keyword, NUL, compression flag and method, language tag, NUL, translated keyword, NUL, then the text.
std::string XmpOfTextChunk(std::span<const uint8_t> chunk) {
    const auto keyword = NulTerminated(chunk, 0);
    if (!keyword || keyword->first != "XML:com.adobe.xmp"sv || chunk.size() - keyword->second < 2) return {};
    const bool compressed = chunk[keyword->second] != 0;
    const uint8_t method = chunk[keyword->second + 1];
    const auto language = NulTerminated(chunk, keyword->second + 2);
    const auto translated = language ? NulTerminated(chunk, language->second) : std::nullopt;
    if (!translated) return {};
    const std::span<const uint8_t> text = chunk.subspan(translated->second);
    if (!compressed) return {text.begin(), text.end()};
    if (method != kDeflate) return {};
    const std::optional<std::vector<uint8_t>> inflated = InflateZlib(text, kMaxXmpText);
    return inflated ? std::string(inflated->begin(), inflated->end()) : std::string();
}

} // namespace

TSourceMetadata ReadPngMetadata(std::span<const uint8_t> png) {
    TSourceMetadata metadata;
    bool exifSeen = false, profileSeen = false;
    ForEachPngChunk(png, [&](std::string_view type, std::span<const uint8_t> chunk) {
        if (type == "eXIf" && !exifSeen) {
            exifSeen = true;
            TakeBareExif(chunk, metadata);
        } else if (type == "iCCP" && !profileSeen) {
            profileSeen = true;
            metadata.IccProfile = ProfileOfChunk(chunk);
        } else if (type == "iTXt" && metadata.Xmp.empty()) {
            metadata.Xmp = XmpOfTextChunk(chunk);
        }
    });
    return metadata;
}

} // namespace lumora
