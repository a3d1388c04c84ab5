/*
 * Hands a resample call to the separable convolution, passing the owned kernel.
 */
#include "pipeline/adjust/Resampler.h"

#include "pipeline/adjust/Resampling.h"

namespace lumora {

void TKernelResampler::Resample(const TBitmap32& source, TBitmap32& destination) const {
    ResampleWithKernel(*FKernel, source, destination);
}

} // namespace lumora
