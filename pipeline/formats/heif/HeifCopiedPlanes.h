#pragma once

#include "pipeline/formats/heif/HeifColourConversion.h"

#include <cstdint>
#include <memory>

namespace lumora {

// A decoder's planes copied into memory of their own, so that the decoder and all it holds can be freed
// before the picture is allocated. 10-bit samples are packed three to a word: the copy then takes two thirds
// of the decoder's 16-bit samples, and less than the decoder's own picture at every depth. Its memory goes
// back to the system with it, rather than stay resident beside the picture while that is saved.
class TCopiedYCbCrPlanes {
  public:
    // The source's planes of one depth from 8 to 16 bits, one or two bytes a sample, unpacked; its chroma
    // planes as wide and high as its shifts make the luma plane's.
    explicit TCopiedYCbCrPlanes(const THeifYCbCrPlanes& source);
    ~TCopiedYCbCrPlanes();
    TCopiedYCbCrPlanes(TCopiedYCbCrPlanes&&) = default;
    TCopiedYCbCrPlanes(const TCopiedYCbCrPlanes&) = delete;
    TCopiedYCbCrPlanes& operator=(const TCopiedYCbCrPlanes&) = delete;

    const THeifYCbCrPlanes& Planes() const { return FPlanes; }

  private:
    // The usual depth beyond 8 bits, and the one the packing takes.
    static constexpr int kPackedDepth = 10;

    std::unique_ptr<uint8_t[]> FSamples[3];
    THeifYCbCrPlanes FPlanes;
};

} // namespace lumora
