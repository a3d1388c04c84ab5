#pragma once

#include <libheif/heif.h>

namespace lumora {

// The libheif functions the HEIF and AVIF readers call.
#define LUMORA_HEIF_FUNCTIONS(X)                                                                             \
    X(heif_init)                                                                                             \
    X(heif_deinit)                                                                                           \
    X(heif_context_alloc)                                                                                    \
    X(heif_context_free)                                                                                     \
    X(heif_context_set_maximum_image_size_limit)                                                             \
    X(heif_context_set_max_decoding_threads)                                                                 \
    X(heif_context_read_from_memory_without_copy)                                                            \
    X(heif_context_get_primary_image_handle)                                                                 \
    X(heif_image_handle_release)                                                                             \
    X(heif_image_handle_get_width)                                                                           \
    X(heif_image_handle_get_height)                                                                          \
    X(heif_image_handle_has_alpha_channel)                                                                   \
    X(heif_image_handle_is_premultiplied_alpha)                                                              \
    X(heif_image_handle_get_number_of_thumbnails)                                                            \
    X(heif_image_handle_get_list_of_thumbnail_IDs)                                                           \
    X(heif_image_handle_get_thumbnail)                                                                       \
    X(heif_image_handle_get_number_of_metadata_blocks)                                                       \
    X(heif_image_handle_get_list_of_metadata_block_IDs)                                                      \
    X(heif_image_handle_get_metadata_content_type)                                                           \
    X(heif_image_handle_get_metadata_size)                                                                   \
    X(heif_image_handle_get_metadata)                                                                        \
    X(heif_image_handle_get_color_profile_type)                                                              \
    X(heif_image_handle_get_raw_color_profile_size)                                                          \
    X(heif_image_handle_get_raw_color_profile)                                                               \
    X(heif_decoding_options_alloc)                                                                           \
    X(heif_decoding_options_free)                                                                            \
    X(heif_decode_image)                                                                                     \
    X(heif_image_release)                                                                                    \
    X(heif_image_get_width)                                                                                  \
    X(heif_image_get_height)                                                                                 \
    X(heif_image_get_plane_readonly)                                                                         \
    X(heif_image_get_bits_per_pixel_range)

// libheif, loaded when the first HEIF or AVIF file is read. Linked in, it and the four video codecs it links
// would load at every start of the program, about 8 ms of a lumora-batch run on one photo, and most runs
// never meet such a file. Its functions are called as Heif().heif_context_alloc() and so on.
struct THeifLibrary {
#define LUMORA_HEIF_MEMBER(name) decltype(&::name) name = nullptr;
    LUMORA_HEIF_FUNCTIONS(LUMORA_HEIF_MEMBER)
#undef LUMORA_HEIF_MEMBER
};

// Loads and initialises libheif on the first call, from whichever thread; throws ELumoraError "Cannot decode
// the HEIF/AVIF picture: libheif cannot be loaded: <reason>" when it is missing or lacks a function, and
// tries again on the next call.
const THeifLibrary& Heif();

} // namespace lumora
