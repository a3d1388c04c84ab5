#include "pipeline/exif/ZlibInflate.h"

#include <algorithm>
#include <climits>
#include <zlib.h>

namespace lumora {

namespace {

// A zlib inflate stream, ended whatever happens.
class TInflateStream {
  public:
    TInflateStream() { FReady = inflateInit(&FStream) == Z_OK; }
    TInflateStream(const TInflateStream&) = delete;
    TInflateStream& operator=(const TInflateStream&) = delete;
    ~TInflateStream() {
        if (FReady) inflateEnd(&FStream);
    }

    bool Ready() const { return FReady; }
    z_stream& Stream() { return FStream; }

  private:
    z_stream FStream{};
    bool FReady = false;
};

constexpr size_t kStep = size_t(64) << 10;

} // namespace

std::optional<std::vector<uint8_t>> InflateZlib(std::span<const uint8_t> input, size_t maxSize) {
    if (input.size() > UINT_MAX) return std::nullopt;
    TInflateStream inflater;
    if (!inflater.Ready()) return std::nullopt;
    z_stream& stream = inflater.Stream();
    stream.next_in = const_cast<Bytef*>(input.data()); // zlib's interface is not const; it only reads
    stream.avail_in = uInt(input.size());

    std::vector<uint8_t> output;
    for (;;) {
        const size_t done = output.size();
        // One byte beyond the bound is room enough to see that the stream would exceed it.
        const size_t room = std::min(kStep, maxSize + 1 - done);
        output.resize(done + room);
        stream.next_out = output.data() + done;
        stream.avail_out = uInt(room);
        const int result = inflate(&stream, Z_NO_FLUSH);
        output.resize(done + room - stream.avail_out);
        if (result == Z_STREAM_END) return output;
        if (output.size() > maxSize) return std::nullopt;
        // Without progress the stream is cut short: all input used and no end met.
        if (result != Z_OK || (stream.avail_out != 0 && stream.avail_in == 0)) return std::nullopt;
    }
}

} // namespace lumora
