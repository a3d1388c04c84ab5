#pragma once

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

namespace lumora {

// libjpeg reports errors through a callback that must not return; it jumps back to the setjmp of the
// small C-style function that made the libjpeg call. Those functions hold no C++ object with a destructor,
// and the caller turns the stored message into an exception after they return.
struct TJpegErrorManager {
    jpeg_error_mgr Public;
    std::jmp_buf Jump;
    char Message[JMSG_LENGTH_MAX];
};

// Installs the handlers on cinfo's error manager; a warning that image data was lost counts as an error.
jpeg_error_mgr* InstallJpegErrorManager(TJpegErrorManager& manager);

} // namespace lumora
