#pragma once

#include <dav1d/dav1d.h>

namespace lumora {

// The dav1d functions the AVIF reader calls.
#define LUMORA_DAV1D_FUNCTIONS(X)                                                                            \
    X(dav1d_default_settings)                                                                                \
    X(dav1d_open)                                                                                            \
    X(dav1d_close)                                                                                           \
    X(dav1d_data_wrap)                                                                                       \
    X(dav1d_data_unref)                                                                                      \
    X(dav1d_send_data)                                                                                       \
    X(dav1d_get_picture)                                                                                     \
    X(dav1d_picture_unref)

// dav1d, the AV1 decoder libheif itself prefers, loaded when the first AVIF picture is decoded. Its
// functions are called as Dav1d().dav1d_open() and so on.
struct TDav1dLibrary {
#define LUMORA_DAV1D_MEMBER(name) decltype(&::name) name = nullptr;
    LUMORA_DAV1D_FUNCTIONS(LUMORA_DAV1D_MEMBER)
#undef LUMORA_DAV1D_MEMBER
};

// Loads dav1d on the first call, from whichever thread; throws ELumoraError "Cannot decode the HEIF/AVIF
// picture: dav1d cannot be loaded: <reason>" when it is missing or lacks a function, and tries again on the
// next call.
const TDav1dLibrary& Dav1d();

} // namespace lumora
