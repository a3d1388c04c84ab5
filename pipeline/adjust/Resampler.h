#pragma once

#include "pipeline/adjust/CustomKernel.h"

#include <memory>

namespace lumora {

class TBitmap32;

// What a bitmap draws itself into another size with. The class and its settings travel with every copy.
class TCustomResampler {
  public:
    virtual ~TCustomResampler() = default;
    virtual std::unique_ptr<TCustomResampler> Clone() const = 0;
    // Writes every pixel of destination from source; both are non-empty and differ in size.
    virtual void Resample(const TBitmap32& source, TBitmap32& destination) const = 0;
};

// Takes the source pixel under each destination pixel's centre; only the previews use it.
class TNearestResampler final : public TCustomResampler {
  public:
    std::unique_ptr<TCustomResampler> Clone() const override { return std::make_unique<TNearestResampler>(); }
    void Resample(const TBitmap32& source, TBitmap32& destination) const override;
};

// Separable convolution resampling with an owned kernel.
class TKernelResampler final : public TCustomResampler {
  public:
    explicit TKernelResampler(std::unique_ptr<TCustomKernel> kernel) : FKernel(std::move(kernel)) {}
    std::unique_ptr<TCustomResampler> Clone() const override {
        return std::make_unique<TKernelResampler>(FKernel->Clone());
    }
    void Resample(const TBitmap32& source, TBitmap32& destination) const override;
    const TCustomKernel& Kernel() const { return *FKernel; }
    void SetKernel(std::unique_ptr<TCustomKernel> kernel) { FKernel = std::move(kernel); }

  private:
    std::unique_ptr<TCustomKernel> FKernel;
};

} // namespace lumora
