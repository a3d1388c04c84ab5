/*
 * Adapts a replaceable filter kernel to the bitmap resampler interface, owning the kernel it
 * convolves with.
 */
#pragma once

#include "pipeline/adjust/CustomKernel.h"
#include "pipeline/core/CustomResampler.h"

#include <memory>

namespace lumora {

// Separable convolution resampling with an owned kernel.
class TKernelResampler final : public TCustomResampler {
  public:
    explicit TKernelResampler(std::unique_ptr<TCustomKernel> kernel) : FKernel(std::move(kernel)) {}
    // Clones the kernel as well, because a unique_ptr cannot be shared between two resamplers.
    std::unique_ptr<TCustomResampler> Clone() const override {
        return std::make_unique<TKernelResampler>(FKernel->Clone());
    }
    void Resample(const TBitmap32& source, TBitmap32& destination) const override;
    const TCustomKernel& Kernel() const { return *FKernel; }
    // Destroys the old kernel, so references taken earlier from Kernel() dangle.
    void SetKernel(std::unique_ptr<TCustomKernel> kernel) { FKernel = std::move(kernel); }

  private:
    std::unique_ptr<TCustomKernel> FKernel;
};

} // namespace lumora
