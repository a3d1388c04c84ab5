#pragma once

#include "pipeline/core/FreedMemory.h"

namespace lumora {

// The decoders free their working buffers into the allocator's free lists, which keep them; the picture's
// own memory is mapped apart, so a whole picture's worth would stay resident beside it. Hand them back
// before the picture is allocated.
inline void ReturnDecoderWorkingMemory() {
    HandBackFreedMemory();
}

} // namespace lumora
