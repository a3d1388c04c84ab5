#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace lumora {

// A cursor over the bytes of a picture file. Every read is checked: running past the end, or seeking
// outside the data, fails with a message that names the format, so decoders never read outside the data.
class TPictureBytes {
  public:
    TPictureBytes(std::span<const uint8_t> data, std::string formatName)
        : FData(data), FFormatName(std::move(formatName)) {}

    size_t Position() const { return FPosition; }
    size_t Size() const { return FData.size(); }
    size_t Remaining() const { return FData.size() - FPosition; }
    std::span<const uint8_t> Data() const { return FData; }

    void Seek(size_t position);
    void Skip(size_t count) { Take(count); }
    std::span<const uint8_t> Take(size_t count);

    uint8_t U8() { return Take(1)[0]; }
    uint16_t U16LE();
    uint32_t U32LE();
    int16_t S16LE() { return int16_t(U16LE()); }
    int32_t S32LE() { return int32_t(U32LE()); }
    uint16_t U16BE();
    uint32_t U32BE();
    int32_t S32BE() { return int32_t(U32BE()); }

    // "Cannot decode the <format> picture: <reason>".
    [[noreturn]] void Fail(const std::string& reason) const;

  private:
    std::span<const uint8_t> FData;
    std::string FFormatName;
    size_t FPosition = 0;
};

} // namespace lumora
