// Wider scanning loops where the processor has them. The build targets
// plain x86-64 (SSE2), so the AVX2 loops are compiled for that instruction
// set alone and chosen at run time.
#pragma once

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define RAVEL_AVX2_PATH 1
#include <immintrin.h>
#define RAVEL_TARGET_AVX2 __attribute__((target("avx2")))

inline bool CpuHasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif
