#pragma once

#include "pipeline/core/JobOptions.h"

namespace lumora {

struct TTargetSize {
    int Width = 0;
    int Height = 0;
    bool operator==(const TTargetSize&) const = default;
};

// The width and height of a preset size; 0 for the custom and the screen's size.
int PresetSide(TSizeChoice size);

// The size bound the options choose: a preset, the custom width and height, or the display size when no
// item is selected. Fails with "'%s' is not a valid integer value" when a custom side is not an integer.
TTargetSize GetTargetSize(const TJobOptions& options);

// The size of a width x height picture fitted within bound: made smaller, keeping its aspect, only when
// resize is on and the picture is larger than the bound in width or height; otherwise its own size. A
// fitted side never falls to 0. Fails when a side of the bound is 0 or negative. An empty picture keeps
// its size.
TTargetSize FitWithin(int width, int height, TTargetSize bound, bool resize);

} // namespace lumora
