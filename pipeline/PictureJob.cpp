#include "pipeline/PictureJob.h"

#include "pipeline/CubicKernel.h"
#include "pipeline/DestFileName.h"
#include "pipeline/FileBytes.h"
#include "pipeline/JpegEncoder.h"
#include "pipeline/LanczosKernel.h"
#include "pipeline/LumoraError.h"
#include "pipeline/PictureReader.h"
#include "pipeline/SafeFileWriter.h"

namespace lumora {

namespace {

std::unique_ptr<TCustomResampler> CubicResampler() {
    return std::make_unique<TKernelResampler>(std::make_unique<TCubicKernel>(-0.5f));
}

std::unique_ptr<TCustomResampler> LanczosResampler() {
    return std::make_unique<TKernelResampler>(std::make_unique<TLanczosKernel>(3));
}

} // namespace

TBitmap32 LoadSourcePicture(const std::string& path, const TProgressHandler& onProgress) {
    TBitmap32 picture = ReadPicture(path, onProgress);
    picture.SetResampler(CubicResampler());
    return picture;
}

TBitmap32 BuildDstPicture(TBitmap32 picture, const IJobOptionsSource& options, const TProgressHandler&) {
    picture.SetResampler(options.Current().Sharpen ? LanczosResampler() : CubicResampler());
    return picture;
}

std::string SavePicture(const std::string& path, const TBitmap32& dst, const IJobOptionsSource& options) {
    if (path.empty()) return {};
    if (dst.Empty()) throw ELumoraError("The picture of '" + path + "' is empty; nothing was written");

    const std::vector<uint8_t> stream = EncodeJpeg(dst);
    const std::string dest = GetDestFileName(path, options.Current());
    CreateFolderOf(dest);
    WriteFileReplacing(dest, stream);
    return dest;
}

} // namespace lumora
