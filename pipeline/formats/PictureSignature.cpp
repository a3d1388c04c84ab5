/*
 * Names a picture's format by its first bytes, and falls back on the path's extension when no
 * signature fits. ExtensionBySignature tries the table in order and gives the first match, in the
 * same lower-case form as the fallback.
 */
#include "pipeline/formats/PictureSignature.h"

#include "pipeline/core/FileBytes.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace lumora {

namespace {

using namespace std::string_view_literals;

struct TSignature {
    // A view with its own length, because the TIFF magics hold a zero byte that would end a C
    // string.
    std::string_view Magic;
    size_t Offset; // where in the file the magic stands
    const char* Extension;
};

// One line per signature of a format the loader reads.
constexpr std::array kSignatures{
    TSignature{"\xFF\xD8\xFF"sv, 0, "jpg"}, TSignature{"\x89PNG"sv, 0, "png"},
    TSignature{"II*\0"sv, 0, "tif"},        TSignature{"MM\0*"sv, 0, "tif"},
    TSignature{"BM"sv, 0, "bmp"},           TSignature{"GIF8"sv, 0, "gif"},
    TSignature{"WEBP"sv, 8, "webp"},        TSignature{"ftypheic"sv, 4, "heic"},
    TSignature{"ftypheix"sv, 4, "heic"},    TSignature{"ftypmif1"sv, 4, "heif"},
    TSignature{"ftypavif"sv, 4, "avif"},
};
// A head of kPictureSignatureBytes must reach the end of every magic; the farthest ones end at
// byte 12 of 16.
static_assert(std::ranges::all_of(kSignatures, [](const TSignature& signature) {
    return signature.Offset + signature.Magic.size() <= kPictureSignatureBytes;
}));

// An entry longer than the data is passed over, not read past the end. The magic's char is cast
// before comparing, as a signed \xFF is -1 and would not equal 255.
const char* ExtensionBySignature(std::span<const uint8_t> data) {
    for (const TSignature& signature : kSignatures)
        if (data.size() >= signature.Offset + signature.Magic.size() &&
            std::equal(signature.Magic.begin(), signature.Magic.end(), data.begin() + signature.Offset,
                       [](char a, uint8_t b) { return uint8_t(a) == b; }))
            return signature.Extension;
    return nullptr;
}

} // namespace

std::string PictureFormat(std::span<const uint8_t> head, const std::string& path) {
    if (const char* bySignature = ExtensionBySignature(head)) return bySignature;
    const std::string extension = ExtractFileExt(path);
    return AsciiLowerCase(extension.empty() ? extension : extension.substr(1));
}

} // namespace lumora
