#include "pipeline/exif/HeifMetadata.h"

#include "pipeline/core/LumoraError.h"
#include "pipeline/exif/ExifTiffSegment.h"
#include "pipeline/exif/IccProfile.h"
#include "pipeline/formats/heif/HeifFile.h"

#include <optional>
#include <string_view>

namespace lumora {

namespace {

using namespace std::string_view_literals;

// Items larger than this are not read. An EXIF item may be larger than a JPEG segment holds: it is read to
// tell that it is left out. An XMP packet that large could not be carried even as extended XMP.
constexpr size_t kMaxMetadataItem = size_t(16) << 20;

// The bytes of the first metadata item of the given type (and content type, when given).
std::optional<std::vector<uint8_t>> MetadataItem(const heif_image_handle* picture, const char* type,
                                                 std::string_view contentType, size_t maxSize) {
    const int count = Heif().heif_image_handle_get_number_of_metadata_blocks(picture, type);
    if (count <= 0) return std::nullopt;
    std::vector<heif_item_id> ids(static_cast<size_t>(count));
    const int listed =
        Heif().heif_image_handle_get_list_of_metadata_block_IDs(picture, type, ids.data(), count);
    for (int i = 0; i < listed; ++i) {
        const char* itemContentType = Heif().heif_image_handle_get_metadata_content_type(picture, ids[i]);
        if (!contentType.empty() && (!itemContentType || itemContentType != contentType)) continue;
        const size_t size = Heif().heif_image_handle_get_metadata_size(picture, ids[i]);
        if (size > maxSize) return std::nullopt;
        std::vector<uint8_t> item(size);
        if (Heif().heif_image_handle_get_metadata(picture, ids[i], item.data()).code != heif_error_Ok)
            return std::nullopt;
        return item;
    }
    return std::nullopt;
}

// An EXIF item starts with the big-endian distance from the end of those four bytes to the TIFF header.
std::span<const uint8_t> ExifTiffOfItem(std::span<const uint8_t> item) {
    if (item.size() < 4) return {};
    const uint32_t offset =
        uint32_t(item[0]) << 24 | uint32_t(item[1]) << 16 | uint32_t(item[2]) << 8 | item[3];
    if (offset > item.size() - 4) return {};
    return item.subspan(4 + offset);
}

std::vector<uint8_t> ProfileOf(const heif_image_handle* picture) {
    const heif_color_profile_type type = Heif().heif_image_handle_get_color_profile_type(picture);
    if (type != heif_color_profile_type_prof && type != heif_color_profile_type_rICC) return {};
    const size_t size = Heif().heif_image_handle_get_raw_color_profile_size(picture);
    if (size == 0 || size > kMaxIccProfileSize) return {};
    std::vector<uint8_t> profile(size);
    if (Heif().heif_image_handle_get_raw_color_profile(picture, profile.data()).code != heif_error_Ok ||
        !IsWholeIccProfile(profile))
        return {};
    return profile;
}

} // namespace

TSourceMetadata ReadHeifMetadata(std::span<const uint8_t> heif) {
    TSourceMetadata metadata;
    try {
        const THeifFile file(heif);
        const heif_image_handle* picture = file.PrimaryPicture();
        if (const auto exif = MetadataItem(picture, "Exif", {}, kMaxMetadataItem)) {
            metadata.Exif = ExifSegmentOfTiff(ExifTiffOfItem(*exif));
            metadata.UncarriedExifSize = UncarriedExifSize(ExifTiffOfItem(*exif));
        }
        metadata.IccProfile = ProfileOf(picture);
        if (const auto xmp = MetadataItem(picture, "mime", "application/rdf+xml"sv, kMaxMetadataItem))
            metadata.Xmp.assign(xmp->begin(), xmp->end());
    } catch (const ELumoraError&) {
        return {};
    }
    return metadata;
}

} // namespace lumora
