#include "pipeline/JpegErrorManager.h"

#include <cstring>
#include <jerror.h>

namespace lumora {

namespace {

void ExitWithMessage(j_common_ptr cinfo) {
    auto* manager = reinterpret_cast<TJpegErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, manager->Message);
    std::longjmp(manager->Jump, 1);
}

void EmitMessage(j_common_ptr cinfo, int level) {
    // A cut-off file would otherwise decode with a grey lower part and no word said.
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) ExitWithMessage(cinfo);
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
