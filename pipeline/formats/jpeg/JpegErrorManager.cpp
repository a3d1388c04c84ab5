#include "pipeline/formats/jpeg/JpegErrorManager.h"

#include <cstring>
#include <jerror.h>

namespace lumora {

namespace {

void ExitWithMessage(j_common_ptr cinfo) {
    auto* manager = reinterpret_cast<TJpegErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, manager->Message);
    std::longjmp(manager->Jump, 1);
}

// Warnings about stray bytes between segments or odd header values; the picture itself decodes whole.
bool LeavesPictureWhole(int code) {
    return code == JWRN_EXTRANEOUS_DATA || code == JWRN_NOT_SEQUENTIAL || code == JWRN_ADOBE_XFORM ||
           code == JWRN_JFIF_MAJOR || code == JWRN_BOGUS_ICC;
}

void EmitMessage(j_common_ptr cinfo, int level) {
    // The other warnings mean lost or misread image data (a cut-off file, a bad code, scans out of order):
    // decoding on would write a grey or garbled part and say nothing.
    if (level < 0 && !LeavesPictureWhole(cinfo->err->msg_code)) ExitWithMessage(cinfo);
}

void OutputNothing(j_common_ptr) {}

} // namespace

jpeg_error_mgr* InstallJpegErrorManager(TJpegErrorManager& manager) {
    jpeg_error_mgr* err = jpeg_std_error(&manager.Public);
    err->error_exit = ExitWithMessage;
    err->emit_message = EmitMessage;
    err->output_message = OutputNothing;
    manager.Message[0] = '\0';
    return err;
}

} // namespace lumora
