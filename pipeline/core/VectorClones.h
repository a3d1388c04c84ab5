#pragma once

// Marks a hot integer loop for an extra AVX2 build, chosen at load time on processors that have it. The
// loops compute in integers only, so every build gives the same results.
#if defined(__GNUC__) && defined(__x86_64__) && !defined(__clang__)
#define LUMORA_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define LUMORA_VECTOR_CLONES
#endif
