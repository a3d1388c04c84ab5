#pragma once

#include <memory>

namespace lumora {

class TBitmap32;

// What a bitmap draws itself into another size with. The class and its settings travel with every copy of the
// bitmap. The picture type knows only this interface; the kernels that do the real work are adjustments.
class TCustomResampler {
  public:
    virtual ~TCustomResampler() = default;
    virtual std::unique_ptr<TCustomResampler> Clone() const = 0;
    // Writes every pixel of destination from source; both are non-empty and differ in size.
    virtual void Resample(const TBitmap32& source, TBitmap32& destination) const = 0;
};

} // namespace lumora
