#pragma once

#include <libde265/de265.h>

namespace lumora {

// The libde265 functions the HEIC reader calls.
#define LUMORA_DE265_FUNCTIONS(X)                                                                            \
    X(de265_new_decoder)                                                                                     \
    X(de265_start_worker_threads)                                                                            \
    X(de265_free_decoder)                                                                                    \
    X(de265_push_NAL)                                                                                        \
    X(de265_flush_data)                                                                                      \
    X(de265_decode)                                                                                          \
    X(de265_get_next_picture)                                                                                \
    X(de265_release_next_picture)                                                                            \
    X(de265_get_chroma_format)                                                                               \
    X(de265_get_image_width)                                                                                 \
    X(de265_get_image_height)                                                                                \
    X(de265_get_bits_per_pixel)                                                                              \
    X(de265_get_image_plane)                                                                                 \
    X(de265_get_image_colour_primaries)                                                                      \
    X(de265_get_image_matrix_coefficients)                                                                   \
    X(de265_get_image_full_range_flag)

// libde265, the HEVC decoder libheif itself uses, loaded when the first HEIC picture is decoded. Its
// functions are called as De265().de265_new_decoder() and so on.
struct TDe265Library {
#define LUMORA_DE265_MEMBER(name) decltype(&::name) name = nullptr;
    LUMORA_DE265_FUNCTIONS(LUMORA_DE265_MEMBER)
#undef LUMORA_DE265_MEMBER
};

// Loads libde265 on the first call, from whichever thread; throws ELumoraError "Cannot decode the HEIF/AVIF
// picture: libde265 cannot be loaded: <reason>" when it is missing or lacks a function, and tries again on
// the next call.
const TDe265Library& De265();

} // namespace lumora
