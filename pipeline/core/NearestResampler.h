#pragma once

#include "pipeline/core/CustomResampler.h"

namespace lumora {

// Takes the source pixel under each destination pixel's centre: what a new bitmap draws with until it is
// given a kernel. Only the previews use it.
class TNearestResampler final : public TCustomResampler {
  public:
    std::unique_ptr<TCustomResampler> Clone() const override { return std::make_unique<TNearestResampler>(); }
    void Resample(const TBitmap32& source, TBitmap32& destination) const override;
};

} // namespace lumora
