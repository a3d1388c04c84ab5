#include "pipeline/formats/PictureSignature.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace lumora {

namespace {

using namespace std::string_view_literals;

struct TSignature {
    std::string_view Magic; // at the start of the file
    const char* Extension;
};

// One line per format the loader reads.
constexpr std::array kSignatures{
    TSignature{"\xFF\xD8\xFF"sv, "jpg"}, TSignature{"\x89PNG"sv, "png"}, TSignature{"II*\0"sv, "tif"},
    TSignature{"MM\0*"sv, "tif"},        TSignature{"BM"sv, "bmp"},
};

} // namespace

const char* ExtensionBySignature(std::span<const uint8_t> data) {
    for (const TSignature& signature : kSignatures)
        if (data.size() >= signature.Magic.size() &&
            std::equal(signature.Magic.begin(), signature.Magic.end(), data.begin(),
                       [](char a, uint8_t b) { return uint8_t(a) == b; }))
            return signature.Extension;
    return nullptr;
}

} // namespace lumora
