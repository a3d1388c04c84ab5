#include "pipeline/adjust/TargetSize.h"

#include "pipeline/core/LumoraError.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace lumora {

namespace {

// A signed 32-bit decimal number with an optional sign, nothing before or after it.
int ToInteger(const std::string& text) {
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+' && (first + 1 == last || first[1] != '-')) ++first;
    int value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    if (first == last || error != std::errc() || end != last)
        throw ELumoraError("'" + text + "' is not a valid integer value");
    return value;
}

// The fitted side: at least 1, so that no empty picture reaches the encoder.
int FittedSide(long double side) {
    return std::max(1, int(std::trunc(side)));
}

} // namespace

int PresetSide(TSizeChoice size) {
    switch (size) {
    case TSizeChoice::Fit150:
        return 150;
    case TSizeChoice::Fit300:
        return 300;
    case TSizeChoice::Fit800:
        return 800;
    case TSizeChoice::Fit1000:
        return 1000;
    default:
        return 0;
    }
}

TTargetSize GetTargetSize(const TJobOptions& options) {
    switch (options.Size) {
    case TSizeChoice::Custom:
        return {ToInteger(options.CustomWidth), ToInteger(options.CustomHeight)};
    case TSizeChoice::Screen:
        return {options.DisplayWidth, options.DisplayHeight};
    default:
        return {PresetSide(options.Size), PresetSide(options.Size)};
    }
}

TTargetSize FitWithin(int width, int height, TTargetSize bound, bool resize) {
    if (bound.Width <= 0 || bound.Height <= 0)
        throw ELumoraError("The size bound " + std::to_string(bound.Width) + " x " +
                           std::to_string(bound.Height) +
                           " is not valid: width and height must be at least 1");
    if (width <= 0 || height <= 0) return {width, height};
    // The quotients are taken with a 64-bit significand and stored as doubles; the side computed from the
    // stored aspect can then come out one pixel short of the exact proportion, which the results keep.
    const double aspect = double((long double)width / height);
    const double ratio = double((long double)bound.Width / bound.Height);
    if (!resize || (bound.Width >= width && bound.Height >= height)) return {width, height};
    if (aspect >= ratio) return {bound.Width, FittedSide((long double)bound.Width / aspect)};
    return {FittedSide((long double)bound.Height * aspect), bound.Height};
}

} // namespace lumora
