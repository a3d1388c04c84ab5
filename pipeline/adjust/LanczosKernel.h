#pragma once

#include "pipeline/adjust/CustomKernel.h"

namespace lumora {

// Lanczos windowed sinc of the given width (radius).
class TLanczosKernel final : public TCustomKernel {
  public:
    explicit TLanczosKernel(int width = 3) : FWidth(width) {}
    std::unique_ptr<TCustomKernel> Clone() const override { return std::make_unique<TLanczosKernel>(*this); }
    float Filter(float x) const override;
    int GetWidth() const override { return FWidth; }

  private:
    int FWidth;
};

} // namespace lumora
