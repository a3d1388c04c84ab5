/*
 * Declares a cubic resampling kernel whose coefficient is set at construction and carried over by
 * Clone.
 */
#pragma once

#include "pipeline/adjust/CustomKernel.h"

namespace lumora {

// Keys cubic convolution with coefficient a.
class TCubicKernel final : public TCustomKernel {
  public:
    explicit TCubicKernel(float coefficient = -0.5f) : FCoeff(coefficient) {}
    std::unique_ptr<TCustomKernel> Clone() const override { return std::make_unique<TCubicKernel>(*this); }
    float Filter(float x) const override;
    // Must match Filter, which returns 0 from distance 2 on.
    int GetWidth() const override { return 2; }
    float Coeff() const { return FCoeff; }

  private:
    float FCoeff;
};

} // namespace lumora
