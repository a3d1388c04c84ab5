#pragma once

#include "pipeline/core/Bitmap32.h"

#include <cstdint>
#include <string>
#include <vector>

namespace lumora::test {

// Photos as cameras, phones and photo managers store them, made in code: orientation, colour profiles and
// XMP in each format that carries them.

// An EXIF TIFF structure (little-endian): IFD0 with Orientation (SHORT), an EXIF directory with
// PixelXDimension and PixelYDimension (LONG).
std::vector<uint8_t> OrientedExifTiff(uint16_t orientation, uint32_t width, uint32_t height);

// A colour profile of the given size (at least 164 bytes): a header that declares that size and has the
// "acsp" signature, one tag (the white point), then a pattern that differs from byte to byte.
std::vector<uint8_t> TestIccProfile(size_t size);

// One APP2 chunk of a profile: "ICC_PROFILE", NUL, its number, the count, the data.
std::vector<uint8_t> IccChunkSegment(uint8_t number, uint8_t count, const std::vector<uint8_t>& data);

// An XMP packet with the wrapper photo managers write: a keyword, a rating, exif:PixelXDimension and
// PixelYDimension as attributes, tiff:ImageWidth and ImageLength as elements, all under the usual prefixes.
std::string TestXmpPacket(const std::string& keyword, int rating, int width, int height);

// A packet too large for one JPEG segment, in two descriptions. The first binds the prefix p to a namespace
// of its own and has xmp:Rating 4, p:Note, exif:PixelXDimension 4000 and tiff:ImageWidth 4000, the keywords
// keyword0, keyword1, ... in dc:subject and a caption of `caption` letters c in dc:description; the second
// binds p to photoshop: and has p:Headline "Eiffel" and p:Instructions of `instructions` letters i.
std::string LargeXmpPacket(int keywords, size_t caption, size_t instructions);

// A packet with a place in each form XMP writes one (attributes, an element, a structure, inside a property
// that stays), beside a caption and a rating that stay.
std::string XmpPacketWithPlace();

// As a fuzzer made it: a packet whose tiff:ImageWidth value runs on for 9000 bytes without its closing
// quote, so it is not well-formed. Before it, exif:GPSLatitude.
std::string UnterminatedXmpPacket();

// The standard XMP APP1 segment of a packet.
std::vector<uint8_t> XmpApp1Segment(const std::string& packet);

// The MD5 of the text in upper-case hex digits: the GUID extended XMP is stored under.
std::string Md5Hex(const std::string& text);

// Extended XMP: the description in two APP1 segments (from JpegSegment) under the GUID, the first with its
// bytes before `cut`, the second with the rest.
std::vector<std::vector<uint8_t>> ExtendedXmpParts(const std::string& description, const std::string& guid,
                                                   size_t cut);

// The picture as a JPEG with the given segments right after SOI, in place of the encoder's JFIF segment.
std::vector<uint8_t> JpegOf(const TBitmap32& picture, const std::vector<std::vector<uint8_t>>& segments);

// The picture as a PNG with the given chunks (from PngChunk) right after IHDR.
std::vector<uint8_t> PngOf(const TBitmap32& picture, const std::vector<std::vector<uint8_t>>& chunks);

// The picture as an uncompressed little-endian RGB TIFF with the given Orientation and, when not empty,
// the colour profile and XMP tags.
std::vector<uint8_t> TiffOf(const TBitmap32& picture, uint16_t orientation,
                            const std::vector<uint8_t>& profile = {}, const std::string& xmp = {});

} // namespace lumora::test
