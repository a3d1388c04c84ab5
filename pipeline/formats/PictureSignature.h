#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace lumora {

// How many of a file's first bytes PictureFormat needs to tell the formats it knows by their signatures.
constexpr size_t kPictureSignatureBytes = 16;

// The format of a picture file, as the extension (lower case, without the dot) its readers are found by:
// the one its first bytes name, whatever the file is called, so that a JPEG renamed .png is read, turned
// upright and carried as a JPEG. Formats without a signature (icons, metafiles, Targa, ...) and bytes that
// name none go by the path's extension; empty when it has none.
std::string PictureFormat(std::span<const uint8_t> head, const std::string& path);

} // namespace lumora
