/*
 * Connects the resampler classes to the free functions that compute the pixels; the kernel
 * resampler passes its own kernel along.
 */
#include "pipeline/Resampler.h"

#include "pipeline/Resampling.h"

namespace lumora {

void TNearestResampler::Resample(const TBitmap32& source, TBitmap32& destination) const {
    ResampleNearest(source, destination);
}

void TKernelResampler::Resample(const TBitmap32& source, TBitmap32& destination) const {
    ResampleWithKernel(*FKernel, source, destination);
}

} // namespace lumora
