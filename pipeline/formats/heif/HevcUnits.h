#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace lumora {

// What an hvcC configuration record holds for reading the item's stream: the parameter set units, in the
// order they are listed, and how many bytes give the length of each unit in the item's data.
struct THevcConfiguration {
    size_t LengthSize = 4;
    // The units read whole; a record cut short ends the list where it is cut.
    std::vector<std::span<const uint8_t>> ParameterSets;
};
THevcConfiguration ReadHevcConfiguration(std::span<const uint8_t> hvcC);

// The NAL units of an item's data, each led by its length in lengthSize big-endian bytes.
class THevcUnitReader {
  public:
    THevcUnitReader(std::span<const uint8_t> data, size_t lengthSize) : FData(data), FLengthSize(lengthSize) {}

    // The next unit; none at the end of the data or when a length runs past it (then CutShort tells).
    std::optional<std::span<const uint8_t>> Next();
    bool CutShort() const { return FCutShort; }

  private:
    std::span<const uint8_t> FData;
    size_t FLengthSize;
    size_t FPosition = 0;
    bool FCutShort = false;
};

// A unit's type from its header (32 to 34 are parameter sets, below 32 slices); -1 for an empty unit.
int HevcUnitType(std::span<const uint8_t> unit);

} // namespace lumora
