/*
 * Sets glibc's malloc to one arena without mapped blocks or automatic trimming; malloc_trim
 * releases on request.
 */
#include "pipeline/core/FreedMemory.h"

#include <malloc.h>

namespace lumora {

void KeepFreedMemoryForTheNextPictures() {
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, -1);
}

void HandBackFreedMemory() {
    malloc_trim(0);
}

} // namespace lumora
