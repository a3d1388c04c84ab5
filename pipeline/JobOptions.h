#pragma once

#include <string>

namespace lumora {

// Every option value the picture job reads, with the defaults of the window's design.
struct TJobOptions {
    bool EnhanceColors = true;
    bool Sharpen = true;

    bool Resize = true;
    int ResizeIndex = 2; // item of the size list; -1 when none is selected
    std::string CustomWidth = "900";
    std::string CustomHeight = "900";
    int DisplayWidth = 1920; // the bound when no size item is selected
    int DisplayHeight = 1080;

    bool Watermark = false;
    int WatermarkIndex = 3;                         // date and time
    std::string CustomWatermark = "自定义水印文本"; // "custom watermark text"
    int LocationIndex = 5;                          // bottom right

    bool CreateCopy = true; // false: replace the originals
    bool NameDiff = true;
    bool PlaceFolder = false;
    std::string Prefix;
    std::string Postfix = "-lumora";
    std::string PlaceFolderName = "Lumora";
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
