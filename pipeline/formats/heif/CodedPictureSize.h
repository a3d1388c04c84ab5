#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace lumora {

// The picture size a video stream's own headers declare: what its decoder allocates, whatever the
// container around it says.
struct TCodedSize {
    uint32_t Width = 0, Height = 0;
};

// The size an HEVC sequence parameter set unit declares; none for a unit of another type or one cut short.
std::optional<TCodedSize> HevcSequenceSize(std::span<const uint8_t> unit);

// The largest size among the sequence parameter sets of an HEVC picture: those in its hvcC configuration
// and those among its NAL units (length-prefixed as hvcC says) before the first slice. 0 x 0 when none can
// be read.
TCodedSize HevcCodedSize(std::span<const uint8_t> hvcC, std::span<const uint8_t> data);

// The largest maximum frame size among the sequence headers of an AV1 picture: those in its av1C
// configuration and those among its OBUs before the first frame. 0 x 0 when none can be read.
TCodedSize Av1CodedSize(std::span<const uint8_t> av1C, std::span<const uint8_t> data);

} // namespace lumora
