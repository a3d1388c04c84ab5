#include "pipeline/PictureJob.h"

#include "pipeline/ReadPicture.h"
#include "pipeline/adjust/CubicKernel.h"
#include "pipeline/adjust/HistogramLibrary.h"
#include "pipeline/adjust/LanczosKernel.h"
#include "pipeline/adjust/Resampler.h"
#include "pipeline/adjust/Resampling.h"
#include "pipeline/adjust/Sharpen.h"
#include "pipeline/adjust/TargetSize.h"
#include "pipeline/adjust/Watermark.h"
#include "pipeline/adjust/WatermarkText.h"
#include "pipeline/core/FileBytes.h"
#include "pipeline/core/LumoraError.h"
#include "pipeline/exif/ExifWriter.h"
#include "pipeline/formats/PictureReader.h"
#include "pipeline/output/DestinationRule.h"
#include "pipeline/output/JpegEncoder.h"
#include "pipeline/output/SafeFileWriter.h"

#include <optional>

namespace lumora {

namespace {

std::unique_ptr<TCustomResampler> CubicResampler() {
    return std::make_unique<TKernelResampler>(std::make_unique<TCubicKernel>(-0.5f));
}

std::unique_ptr<TCustomResampler> LanczosResampler() {
    return std::make_unique<TKernelResampler>(std::make_unique<TLanczosKernel>(3));
}

} // namespace

TBitmap32 LoadSourcePicture(const std::string& path, const TProgressHandler& onProgress,
                            TFileStamp* sourceStamp, std::optional<TLevelCounts>* levels,
                            TBackground background) {
    TBitmap32 picture = ReadPicture(path, onProgress, sourceStamp, levels, background);
    picture.SetResampler(CubicResampler());
    return picture;
}

TBitmap32 LoadPreviewPicture(const std::string& path) {
    std::optional<TBitmap32> thumbnail = ReadPictureThumbnail(path);
    if (!thumbnail) return LoadSourcePicture(path, {});
    thumbnail->SetResampler(CubicResampler());
    return std::move(*thumbnail);
}

namespace {

// target is source itself or a new picture with source's settings.
TBitmap32 BuildInto(const TBitmap32& source, TBitmap32&& target, const IJobOptionsSource& options,
                    const TProgressHandler& onProgress, const TLevelCounts* knownLevels) {
    if (options.Current().EnhanceColors) {
        THistogram red, green, blue;
        StretchColors(source, target, red, green, blue, onProgress, knownLevels);
    }
    target.SetResampler(options.Current().Sharpen ? LanczosResampler() : CubicResampler());
    return std::move(target);
}

} // namespace

TBitmap32 BuildDstPicture(TBitmap32&& source, const IJobOptionsSource& options,
                          const TProgressHandler& onProgress, const TLevelCounts* knownLevels) {
    return BuildInto(source, std::move(source), options, onProgress, knownLevels);
}

TBitmap32 BuildDstPicture(const TBitmap32& source, const IJobOptionsSource& options,
                          const TProgressHandler& onProgress, const TLevelCounts* knownLevels) {
    if (!options.Current().EnhanceColors) return BuildDstPicture(TBitmap32(source), options, onProgress);
    TBitmap32 target;
    target.AssignSettings(source);
    return BuildInto(source, std::move(target), options, onProgress, knownLevels);
}

bool BuildsAlike(const TJobOptions& first, const TJobOptions& second) {
    // The two options BuildInto reads, and the one the source is read with.
    return first.EnhanceColors == second.EnhanceColors && first.Sharpen == second.Sharpen &&
           first.Background == second.Background;
}

TSavedPicture SavePicture(const std::string& path, const TBitmap32& dst, const IJobOptionsSource& options,
                          const TFileStamp* sourceStamp) {
    if (path.empty()) return {};
    const TJobOptions naming = options.Current();
    if (std::string error = NamingOptionsError(naming); !error.empty()) throw ELumoraError(error);
    const TDestination destination = PlanDestinations({path}, naming).front();
    if (!destination.Refusal.empty()) throw ELumoraError(destination.Refusal);
    return SavePicture(path, dst, options, destination.Path, sourceStamp);
}

TTargetSize ResultSize(const TBitmap32& dst, const TJobOptions& options) {
    // The bound is taken before Resize is looked at, so a custom size that is not a number fails every save.
    return FitWithin(dst.Width(), dst.Height(), GetTargetSize(options), options.Resize);
}

namespace {

// The steps that change pixels, in the order of the saving: fit, sharpen, watermark. They work on ownDst in
// place when the caller gave it away (otherwise null), else on output, made when the first step needs it.
// Returns the picture to encode: output, ownDst or dst.
const TBitmap32& ApplyResultSteps(const std::string& path, const TBitmap32& dst, TBitmap32* ownDst,
                                  const TJobOptions& values, std::optional<TBitmap32>& output) {
    const auto outputPicture = [&]() -> TBitmap32& {
        if (output) return *output;
        if (ownDst) return *ownDst;
        return output.emplace(dst);
    };

    const TTargetSize size = ResultSize(dst, values);
    if (size.Width != dst.Width() || size.Height != dst.Height()) {
        output.emplace();
        output->SetSize(size.Width, size.Height);
        DrawTo(dst, *output);
    }
    if (values.Sharpen) ApplyConvolution3x3(SharpenKernel, 8, outputPicture(), 0);

    if (values.Watermark) {
        TBitmap32& picture = outputPicture();
        picture.Font.Size = WatermarkPointSize(picture.Width(), picture.Height(), values.WatermarkSize);
        picture.Font.Color = Color32(255, 255, 255);
        picture.Font.Name = "Tahoma";
        const std::string text = GetWatermarkText(values, path);
        DrawWatermark(picture, text, GetWatermarkPos(picture, text, values.WatermarkPlace));
    }
    if (output) return *output;
    return ownDst ? *ownDst : dst;
}

// ownDst is dst itself when the caller gave it away, so the steps can change it in place; otherwise null.
TSavedPicture WritePicture(const std::string& path, const TBitmap32& dst, TBitmap32* ownDst,
                           const IJobOptionsSource& options, const std::string& destination,
                           const TFileStamp* sourceStamp) {
    if (dst.Empty()) throw ELumoraError("The picture of '" + path + "' is empty; nothing was written");
    // One reading of the options for the whole save, so its steps agree.
    const TJobOptions values = options.Current();
    std::optional<TBitmap32> output;
    const TBitmap32& result = ApplyResultSteps(path, dst, ownDst, values, output);

    // Encoded completely in memory, the source's metadata included, before anything is written.
    TResultJpeg file{.Bytes = EncodeJpeg(result, values.JpegQuality)};
    if (!values.StripMetadata)
        file = AddSourceMetadata(path, std::move(file.Bytes), result.Width(), result.Height(),
                                 values.StripGps ? TLocation::Removed : TLocation::Kept);
    CreateFolderOf(destination);
    if (destination != path) {
        // A copy: what it replaces is an earlier result, never trashed.
        WriteFileReplacing(destination, file.Bytes);
        return {destination, {}, std::move(file.LeftOut)};
    }
    const TReplacedFile original = values.TrashOriginals ? TReplacedFile::Trashed : TReplacedFile::Dropped;
    std::string trashed = WriteFileReplacing(destination, file.Bytes, sourceStamp, original);
    return {destination, std::move(trashed), std::move(file.LeftOut)};
}

} // namespace

TBitmap32 ResultPicture(const std::string& path, const TBitmap32& dst, const TJobOptions& options) {
    std::optional<TBitmap32> output;
    ApplyResultSteps(path, dst, nullptr, options, output);
    return output ? std::move(*output) : TBitmap32(dst);
}

TSavedPicture SavePicture(const std::string& path, const TBitmap32& dst, const IJobOptionsSource& options,
                          const std::string& destination, const TFileStamp* sourceStamp) {
    return WritePicture(path, dst, nullptr, options, destination, sourceStamp);
}

TSavedPicture SavePicture(const std::string& path, TBitmap32&& dst, const IJobOptionsSource& options,
                          const std::string& destination, const TFileStamp* sourceStamp) {
    return WritePicture(path, dst, &dst, options, destination, sourceStamp);
}

} // namespace lumora
