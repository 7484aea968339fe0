// Wider scanning loops where the processor has them. The build targets
// plain x86-64 (SSE2), so the AVX2 loops are compiled for that instruction
// set alone and chosen at run time.
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Of the LFs marked in `lf` (one bit per byte of the block at p), those
// ending a line that must change when carried over: no CR before the LF,
// or a blank or tab before its CR. Reads the two bytes before p.
#if defined(__SSE2__)
inline unsigned LfsToRewriteSse2(const char* p, __m128i lf)
{
    const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p - 1));
    const __m128i twoBefore = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p - 2));
    const __m128i cr = _mm_cmpeq_epi8(before, _mm_set1_epi8('\r'));
    const __m128i blank = _mm_or_si128(_mm_cmpeq_epi8(twoBefore, _mm_set1_epi8(' ')),
                                       _mm_cmpeq_epi8(twoBefore, _mm_set1_epi8('\t')));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(lf, _mm_or_si128(_mm_andnot_si128(cr, lf), blank))));
}
#endif

#if defined(RAVEL_AVX2_PATH)
RAVEL_TARGET_AVX2 inline unsigned LfsToRewriteAvx2(const char* p, __m256i lf)
{
    const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p - 1));
    const __m256i twoBefore = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p - 2));
    const __m256i cr = _mm256_cmpeq_epi8(before, _mm256_set1_epi8('\r'));
    const __m256i blank = _mm256_or_si256(_mm256_cmpeq_epi8(twoBefore, _mm256_set1_epi8(' ')),
                                          _mm256_cmpeq_epi8(twoBefore, _mm256_set1_epi8('\t')));
    return static_cast<unsigned>(
        _mm256_movemask_epi8(_mm256_and_si256(lf, _mm256_or_si256(_mm256_andnot_si256(cr, lf), blank))));
}
#endif
