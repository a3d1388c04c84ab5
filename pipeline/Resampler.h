#pragma once

#include "pipeline/CustomKernel.h"

#include <memory>

namespace lumora {

// What a bitmap draws itself into another size with. The class and its settings travel with every copy.
class TCustomResampler {
  public:
    virtual ~TCustomResampler() = default;
    virtual std::unique_ptr<TCustomResampler> Clone() const = 0;
};

class TNearestResampler final : public TCustomResampler {
  public:
    std::unique_ptr<TCustomResampler> Clone() const override { return std::make_unique<TNearestResampler>(); }
};

// Separable convolution resampling with an owned kernel.
class TKernelResampler final : public TCustomResampler {
  public:
    explicit TKernelResampler(std::unique_ptr<TCustomKernel> kernel) : FKernel(std::move(kernel)) {}
    std::unique_ptr<TCustomResampler> Clone() const override {
        return std::make_unique<TKernelResampler>(FKernel->Clone());
    }
    const TCustomKernel& Kernel() const { return *FKernel; }
    void SetKernel(std::unique_ptr<TCustomKernel> kernel) { FKernel = std::move(kernel); }

  private:
    std::unique_ptr<TCustomKernel> FKernel;
};

} // namespace lumora
