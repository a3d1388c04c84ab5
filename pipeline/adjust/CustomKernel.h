#pragma once

#include <memory>

namespace lumora {

// A symmetric resampling kernel evaluated in single precision.
class TCustomKernel {
  public:
    virtual ~TCustomKernel() = default;
    virtual std::unique_ptr<TCustomKernel> Clone() const = 0;
    virtual float Filter(float x) const = 0;
    // Support radius in source pixels at scale 1.
    virtual int GetWidth() const = 0;
};

} // namespace lumora
