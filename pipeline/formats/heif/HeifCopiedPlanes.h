#pragma once

#include "pipeline/formats/heif/HeifColourConversion.h"
#include "pipeline/formats/heif/MappedMemory.h"

#include <cstdint>
#include <memory>

namespace lumora {

// A decoder's planes copied into memory of their own, so that the decoder and all it holds can be freed
// before the picture is allocated. 10-bit samples are packed three to a word: the copy then takes two thirds
// of the decoder's 16-bit samples, and less than the decoder's own picture at every depth. Its memory is
// mapped apart, so that it goes back to the system with it rather than stay resident beside the picture while
// that is saved, and its rows can go back before, as they are converted.
class TCopiedYCbCrPlanes {
  public:
    // The source's planes of one depth from 8 to 16 bits, one or two bytes a sample, unpacked; its chroma
    // planes as wide and high as its shifts make the luma plane's.
    explicit TCopiedYCbCrPlanes(const THeifYCbCrPlanes& source);

    const THeifYCbCrPlanes& Planes() const { return FPlanes; }
    // Hands back the memory of the first luma rows and of the chroma rows they use alone; their samples must
    // not be read again.
    void ReleaseRows(int64_t lumaRows) const;

  private:
    // The usual depth beyond 8 bits, and the one the packing takes.
    static constexpr int kPackedDepth = 10;

    std::unique_ptr<TMappedMemory> FSamples[3];
    THeifYCbCrPlanes FPlanes;
};

} // namespace lumora
