#pragma once

#include "pipeline/core/OptionValues.h"

#include <string>

namespace lumora {

// Every option value the picture job reads, with the defaults of the window's design.
struct TJobOptions {
    bool EnhanceColors = true;
    bool Sharpen = true;

    bool Resize = true;
    TSizeChoice Size = TSizeChoice::Fit800;
    std::string CustomWidth = "900";
    std::string CustomHeight = "900";
    int DisplayWidth = 1920; // the bound of TSizeChoice::Screen
    int DisplayHeight = 1080;

    bool Watermark = false;
    TWatermarkKind WatermarkKind = TWatermarkKind::DateTime;
    std::string CustomWatermark = "自定义水印文本"; // "custom watermark text"
    TWatermarkPlace WatermarkPlace = TWatermarkPlace::BottomRight;
    // The text's character height as a share (%) of the result's shorter side; 0 keeps the design's 14
    // points, which are a speck on a large photograph.
    double WatermarkSize = 0;

    TOutputMode Output = TOutputMode::CreateCopy;
    TCopyNaming Naming = TCopyNaming::OtherName; // read in copy mode, and by the summary of the copy
    std::string Prefix{}; // empty; the braces let {.Sharpen = false} name only the option it changes
    std::string Postfix = "-lumora";
    std::string PlaceFolderName = "Lumora";
    // Copies go into this folder instead of each picture's own, named as above; empty for the picture's own.
    std::string OutputFolder{};
    // In replace mode: each original goes to the desktop's Trash before its result takes its path, so the
    // file manager can restore it. Off only where the user chose to keep no backup.
    bool TrashOriginals = true;

    int JpegQuality = kDesignJpegQuality; // 1 to 100

    // What a result carries of its source's metadata.
    bool StripMetadata = false; // none at all: no EXIF, colour profile, XMP, IPTC or comment
    bool StripGps = false;      // everything but where the picture was taken

    // What transparent parts of a picture are drawn over when it is read.
    TBackground Background = TBackground::Black;

    bool operator==(const TJobOptions&) const = default;
};

// Where a running job reads the options from. Each step asks at the moment it runs, so a change made
// while a batch runs reaches the steps after it.
class IJobOptionsSource {
  public:
    virtual ~IJobOptionsSource() = default;
    virtual TJobOptions Current() const = 0;
};

// Options that never change during a run (lumora-batch, tests).
class TFixedJobOptions final : public IJobOptionsSource {
  public:
    explicit TFixedJobOptions(TJobOptions options) : FOptions(std::move(options)) {}
    TJobOptions Current() const override { return FOptions; }

  private:
    TJobOptions FOptions;
};

} // namespace lumora
