/*
 * Makes metadata blocks and puts them into whole picture files. One group of functions builds the
 * raw content (an EXIF TIFF, a colour profile, XMP text), a second wraps such content in JPEG
 * segments, and JpegOf, PngOf and TiffOf encode a picture and insert finished blocks at fixed
 * places. Nothing here checks its input, so sizes, offsets and escaping are up to the caller.
 */
#include "MetadataFixtures.h"

#include "ExifFixtures.h"
#include "PictureFixtures.h"
#include "pipeline/output/JpegEncoder.h"

#include <QCryptographicHash>

namespace lumora::test {

namespace {

// The TIFF codes of the field types.
constexpr uint16_t kShort = 3, kLong = 4, kUndefined = 7, kByte = 1;

// QImage only borrows the memory it is given, so copy() makes the result independent of the
// picture's lifetime. Rows are taken as packed, 4 bytes to a pixel.
QImage ImageOf(const TBitmap32& picture) {
    return QImage(reinterpret_cast<const uchar*>(picture.Bits()), picture.Width(), picture.Height(),
                  qsizetype(picture.Width()) * 4, QImage::Format_ARGB32)
        .copy();
}

// Overwrites in place: the four bytes from `at` must exist already.
void PutBigEndian32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + size_t(i)] = uint8_t(value >> (24 - 8 * i));
}

} // namespace

std::vector<uint8_t> OrientedExifTiff(uint16_t orientation, uint32_t width, uint32_t height) {
    // IFD0 has two entries and takes 2 + 2 * 12 + 4 = 30 bytes from 8, so it ends at 38, before
    // 0x40. The second directory ends at 94, inside the 0x80 bytes. A further entry needs 12 more
    // bytes.
    constexpr uint32_t exifDirectory = 0x40;
    TTiffBuilder tiff(false, 0x80);
    tiff.Directory(8, {{0x0112, kShort, 1, orientation}, {0x8769, kLong, 1, exifDirectory}})
        .Directory(exifDirectory, {{0xA002, kLong, 1, width}, {0xA003, kLong, 1, height}});
    return tiff.Bytes();
}

// The first 164 bytes are the header (128), the tag count (4), one table entry (12) and the white
// point (20). They are cleared after the pattern is laid, so header fields that are not written
// stay zero. A smaller size would make the fixed writes run past the end.
std::vector<uint8_t> TestIccProfile(size_t size) {
    std::vector<uint8_t> profile(size);
    for (size_t i = 0; i < size; ++i)
        profile[i] = uint8_t(i * 7 + i / 251);
    std::fill(profile.begin(), profile.begin() + 164, uint8_t(0));
    PutBigEndian32(profile, 0, uint32_t(size));
    // The length is given because the text holds NUL bytes, at which a plain literal would end. It
    // fills bytes 4 to 23.
    constexpr std::string_view header("lcms\x04\x30\0\0mntrRGB XYZ ", 20);
    std::copy(header.begin(), header.end(), profile.begin() + 4);
    constexpr std::string_view signature = "acsp";
    std::copy(signature.begin(), signature.end(), profile.begin() + 36);
    // One tag, the white point, so that readers find a table to read.
    PutBigEndian32(profile, 128, 1);
    constexpr std::string_view whitePoint = "wtpt";
    std::copy(whitePoint.begin(), whitePoint.end(), profile.begin() + 132);
    // The table entry's offset and length: the tag data starts at 128 + 4 + 12 = 144 and has 20
    // bytes.
    PutBigEndian32(profile, 136, 144);
    PutBigEndian32(profile, 140, 20);
    constexpr std::string_view xyzType = "XYZ ";
    std::copy(xyzType.begin(), xyzType.end(), profile.begin() + 144);
    // Fixed-point numbers with 16 fraction bits: 0xF6D6 is 63190, and 63190 / 65536 is 0.9642.
    // Bytes 148 to 151 before them are reserved and stay zero.
    PutBigEndian32(profile, 152, 0xF6D6);  // D50: 0.9642
    PutBigEndian32(profile, 156, 0x10000); // 1.0
    PutBigEndian32(profile, 160, 0xD32D);  // 0.8249
    return profile;
}

// The data comes after 14 bytes: 11 letters, the NUL, the number and the count. The explicit 12
// keeps the NUL in the string.
std::vector<uint8_t> IccChunkSegment(uint8_t number, uint8_t count, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> payload = Bytes(std::string_view("ICC_PROFILE\0", 12));
    payload.push_back(number);
    payload.push_back(count);
    payload.insert(payload.end(), data.begin(), data.end());
    return JpegSegment(0xE2, payload);
}

// The keyword goes in unescaped, so it must not contain characters such as < or &. The 200 blanks
// before the end mark are the padding that lets a writer change the packet in place.
std::string TestXmpPacket(const std::string& keyword, int rating, int width, int height) {
    return "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
           "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
           " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
           "  <rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"\n"
           "    xmlns:exif=\"http://ns.adobe.com/exif/1.0/\" xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\"\n"
           "    xmlns:dc=\"http://purl.org/dc/elements/1.1/\"\n"
           "    xmp:Rating=\"" +
           std::to_string(rating) + "\" exif:PixelXDimension=\"" + std::to_string(width) +
           "\" exif:PixelYDimension=\"" + std::to_string(height) +
           "\">\n"
           "   <tiff:ImageWidth>" +
           std::to_string(width) + "</tiff:ImageWidth>\n   <tiff:ImageLength>" + std::to_string(height) +
           "</tiff:ImageLength>\n"
           "   <dc:subject><rdf:Bag><rdf:li>" +
           keyword +
           "</rdf:li></rdf:Bag></dc:subject>\n"
           "  </rdf:Description>\n </rdf:RDF>\n</x:xmpmeta>\n" +
           std::string(200, ' ') + "\n<?xpacket end=\"w\"?>";
}

std::string LargeXmpPacket(int keywords, size_t caption, size_t instructions) {
    std::string subject;
    // With 0 keywords the list stays empty, but its Bag element is still written.
    for (int i = 0; i < keywords; ++i)
        subject += "<rdf:li>keyword" + std::to_string(i) + "</rdf:li>";
    return "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
           "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
           " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
           "  <rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"\n"
           "    xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:p=\"urn:lumora:test\"\n"
           "    xmlns:exif=\"http://ns.adobe.com/exif/1.0/\" xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\"\n"
           "    xmp:Rating=\"4\" p:Note=\"kept\" exif:PixelXDimension=\"4000\">\n"
           "   <tiff:ImageWidth>4000</tiff:ImageWidth>\n"
           "   <dc:subject><rdf:Bag>" +
           subject +
           "</rdf:Bag></dc:subject>\n"
           "   <dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">" +
           std::string(caption, 'c') +
           "</rdf:li></rdf:Alt></dc:description>\n"
           "  </rdf:Description>\n"
           "  <rdf:Description rdf:about=\"\" xmlns:p=\"http://ns.adobe.com/photoshop/1.0/\" "
           "p:Headline=\"Eiffel\">\n"
           "   <p:Instructions>" +
           std::string(instructions, 'i') +
           "</p:Instructions>\n"
           "  </rdf:Description>\n </rdf:RDF>\n</x:xmpmeta>\n" +
           std::string(2000, ' ') + "\n<?xpacket end=\"w\"?>";
}

// The place appears as the attributes exif:GPSLatitude and ps:City, as the element
// exif:GPSLongitude, as the structure ext:LocationShown, and as exif:GPSAltitude on a history
// entry, where ps:Credit stands right beside it. Code that removes places can be tested on each of
// these for taking too little or too much.
std::string XmpPacketWithPlace() {
    return "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
           "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
           "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
           " <rdf:Description rdf:about=\"\" xmlns:exif=\"http://ns.adobe.com/exif/1.0/\"\n"
           "   xmlns:ps=\"http://ns.adobe.com/photoshop/1.0/\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"\n"
           "   xmlns:ext=\"http://iptc.org/std/Iptc4xmpExt/2008-02-29/\" "
           "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"\n"
           "   xmlns:mm=\"http://ns.adobe.com/xap/1.0/mm/\"\n"
           "   exif:GPSLatitude=\"48,51.504N\" xmp:Rating=\"4\" ps:City=\"Paris\">\n"
           "  <exif:GPSLongitude>2,17.67E</exif:GPSLongitude>\n"
           "  <ext:LocationShown><rdf:Bag><rdf:li rdf:parseType=\"Resource\"><ext:City>Paris</ext:City>"
           "</rdf:li></rdf:Bag></ext:LocationShown>\n"
           "  <mm:History><rdf:Seq><rdf:li exif:GPSAltitude=\"35/1\" "
           "ps:Credit=\"Me\"/></rdf:Seq></mm:History>\n"
           "  <dc:description><rdf:Alt><rdf:li "
           "xml:lang=\"x-default\">Eiffel</rdf:li></rdf:Alt></dc:description>\n"
           " </rdf:Description>\n</rdf:RDF></x:xmpmeta>\n" +
           std::string(100, ' ') + "\n<?xpacket end=\"w\"?>";
}

// The next quote after the run of letters is the one that opens the value 3000, so a lenient
// reader would take everything up to there as the width.
std::string UnterminatedXmpPacket() {
    return "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
           "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
           "<rdf:Description xmlns:exif=\"http://ns.adobe.com/exif/1.0/\" "
           "xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\" "
           "exif:GPSLatitude=\"48,51.5N\" tiff:ImageWidth=\"3o" +
           std::string(9000, 'o') + " tiff:ImageLength=\"3000\"/></rdf:RDF></x:xmpmeta>";
}

// The identifier is 28 characters and the NUL that ends it, hence 29.
std::vector<uint8_t> XmpApp1Segment(const std::string& packet) {
    std::vector<uint8_t> payload = Bytes(std::string_view("http://ns.adobe.com/xap/1.0/\0", 29));
    payload.insert(payload.end(), packet.begin(), packet.end());
    return JpegSegment(0xE1, payload);
}

std::string Md5Hex(const std::string& text) {
    return QCryptographicHash::hash(QByteArrayView(text.data(), qsizetype(text.size())),
                                    QCryptographicHash::Md5)
        .toHex()
        .toUpper()
        .toStdString();
}

// Each payload is the 35-byte identifier with its NUL, the GUID, the full length, this part's
// offset and the bytes. For 100 bytes cut at 60, both parts state 100; the first has offset 0 and
// bytes 0 to 59, the second offset 60 and the rest. `cut` must be above 0, as offset 0 marks the
// first part, and no larger than the description.
std::vector<std::vector<uint8_t>> ExtendedXmpParts(const std::string& description, const std::string& guid,
                                                   size_t cut) {
    std::vector<std::vector<uint8_t>> parts;
    for (const size_t offset : {size_t(0), cut}) {
        std::vector<uint8_t> payload = Bytes(std::string_view("http://ns.adobe.com/xmp/extension/\0", 35));
        payload.insert(payload.end(), guid.begin(), guid.end());
        payload.resize(payload.size() + 8);
        PutBigEndian32(payload, payload.size() - 8, uint32_t(description.size()));
        PutBigEndian32(payload, payload.size() - 4, uint32_t(offset));
        const size_t end = offset == 0 ? cut : description.size();
        payload.insert(payload.end(), description.begin() + long(offset), description.begin() + long(end));
        parts.push_back(JpegSegment(0xE1, payload));
    }
    return parts;
}

std::vector<uint8_t> JpegOf(const TBitmap32& picture, const std::vector<std::vector<uint8_t>>& segments) {
    const std::vector<uint8_t> stream = EncodeJpeg(picture);
    // Skips SOI (2), the APP0 marker (2) and the segment, whose big-endian length counts itself: a
    // length of 16 gives 20. This relies on the encoder writing its JFIF segment first.
    const size_t afterJfif = 2 + 2 + (size_t(stream[4]) << 8 | stream[5]);
    std::vector<uint8_t> jpeg{0xFF, 0xD8};
    for (const std::vector<uint8_t>& segment : segments)
        jpeg.insert(jpeg.end(), segment.begin(), segment.end());
    jpeg.insert(jpeg.end(), stream.begin() + long(afterJfif), stream.end());
    return jpeg;
}

std::vector<uint8_t> PngOf(const TBitmap32& picture, const std::vector<std::vector<uint8_t>>& chunks) {
    std::vector<uint8_t> png = EncodeWithQt(ImageOf(picture), "png");
    // The signature, then IHDR as length, type, 13 bytes of data and checksum: 33 bytes.
    constexpr size_t afterHeader = 8 + 4 + 4 + 13 + 4;
    std::vector<uint8_t> extra;
    for (const std::vector<uint8_t>& chunk : chunks)
        extra.insert(extra.end(), chunk.begin(), chunk.end());
    png.insert(png.begin() + long(afterHeader), extra.begin(), extra.end());
    return png;
}

std::vector<uint8_t> TiffOf(const TBitmap32& picture, uint16_t orientation,
                            const std::vector<uint8_t>& profile, const std::string& xmp) {
    const uint32_t width = uint32_t(picture.Width()), height = uint32_t(picture.Height());
    const uint32_t stripBytes = width * height * 3;
    // The directory holds at most 13 entries, 2 + 13 * 12 + 4 = 162 bytes from 8, and so ends at
    // 170, before the sample sizes at 0x100. Pixels, profile and XMP follow one another from
    // 0x110.
    constexpr uint32_t directory = 8, bitsPerSample = 0x100, strip = 0x110;
    const uint32_t profileAt = strip + stripBytes, xmpAt = profileAt + uint32_t(profile.size());
    std::vector<TTiffBuilder::TEntry> entries = {
        {0x0100, kLong, 1, width},        {0x0101, kLong, 1, height}, {0x0102, kShort, 3, bitsPerSample},
        {0x0103, kShort, 1, 1},           {0x0106, kShort, 1, 2},     {0x0111, kLong, 1, strip},
        {0x0112, kShort, 1, orientation}, {0x0115, kShort, 1, 3},     {0x0116, kLong, 1, height},
        {0x0117, kLong, 1, stripBytes},   {0x011C, kShort, 1, 1},
    };
    // TIFF wants entries in ascending tag order, so XMP (0x02BC) goes before the profile (0x8773),
    // although its data lies behind the profile's. Either must be longer than 4 bytes, as TIFF
    // keeps shorter values in the entry itself.
    if (!xmp.empty()) entries.push_back({0x02BC, kByte, uint32_t(xmp.size()), xmpAt});
    if (!profile.empty()) entries.push_back({0x8773, kUndefined, uint32_t(profile.size()), profileAt});
    TTiffBuilder tiff(false, xmpAt + xmp.size());
    tiff.Directory(directory, entries);
    std::vector<uint8_t> bytes = tiff.Bytes();
    // The low bytes of three little-endian SHORTs, one for each channel.
    for (const size_t at : {size_t(bitsPerSample), size_t(bitsPerSample) + 2, size_t(bitsPerSample) + 4})
        bytes[at] = 8;
    // One strip of packed RGB rows. Alpha is dropped, and the last byte lands just before
    // profileAt.
    size_t at = strip;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) {
            const TColor32 c = picture.Pixel(x, y);
            bytes[at++] = RedComponent(c);
            bytes[at++] = GreenComponent(c);
            bytes[at++] = BlueComponent(c);
        }
    std::copy(profile.begin(), profile.end(), bytes.begin() + profileAt);
    std::copy(xmp.begin(), xmp.end(), bytes.begin() + xmpAt);
    return bytes;
}

} // namespace lumora::test
