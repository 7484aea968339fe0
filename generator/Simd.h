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

// What the LFs marked in a block (one bit per byte) end, one bit per LF.
// A file with CR LF in it has every line end in CR LF: an LF with no CR
// before it, or a CR LF with a blank or tab before its CR, must change
// (`toRewrite`). A file with no CR LF at all keeps its LFs: only an LF with
// a blank or tab before it must change (`toRewriteLfOnly`). `crLf` marks
// the LFs with a CR before them.
struct LineEndBits {
    unsigned toRewrite;
    unsigned toRewriteLfOnly;
    unsigned crLf;
};

// `before` holds the bytes one before the block's; the two bytes before p
// are read.
#if defined(__SSE2__)
inline LineEndBits LineEndsSse2(const char* p, __m128i lf, __m128i before)
{
    const __m128i twoBefore = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p - 2));
    const __m128i cr = _mm_cmpeq_epi8(before, _mm_set1_epi8('\r'));
    const __m128i blank = _mm_or_si128(_mm_cmpeq_epi8(twoBefore, _mm_set1_epi8(' ')),
                                       _mm_cmpeq_epi8(twoBefore, _mm_set1_epi8('\t')));
    const __m128i blankRightBefore =
        _mm_or_si128(_mm_cmpeq_epi8(before, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(before, _mm_set1_epi8('\t')));
    LineEndBits bits;
    bits.toRewrite =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(lf, _mm_or_si128(_mm_andnot_si128(cr, lf), blank))));
    bits.toRewriteLfOnly = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(lf, blankRightBefore)));
    bits.crLf = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(lf, cr)));
    return bits;
}

// The LFs of the block at p whose lines must change, in a file with CR LF
// in it or (lfOnly) in one without.
inline unsigned LfsToRewriteSse2(const char* p, __m128i lf, bool lfOnly)
{
    const LineEndBits bits = LineEndsSse2(p, lf, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p - 1)));
    return lfOnly ? bits.toRewriteLfOnly : bits.toRewrite;
}
#endif

#if defined(RAVEL_AVX2_PATH)
RAVEL_TARGET_AVX2 inline LineEndBits LineEndsAvx2(const char* p, __m256i lf, __m256i before)
{
    const __m256i twoBefore = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p - 2));
    const __m256i cr = _mm256_cmpeq_epi8(before, _mm256_set1_epi8('\r'));
    const __m256i blank = _mm256_or_si256(_mm256_cmpeq_epi8(twoBefore, _mm256_set1_epi8(' ')),
                                          _mm256_cmpeq_epi8(twoBefore, _mm256_set1_epi8('\t')));
    const __m256i blankRightBefore = _mm256_or_si256(_mm256_cmpeq_epi8(before, _mm256_set1_epi8(' ')),
                                                     _mm256_cmpeq_epi8(before, _mm256_set1_epi8('\t')));
    LineEndBits bits;
    bits.toRewrite = static_cast<unsigned>(
        _mm256_movemask_epi8(_mm256_and_si256(lf, _mm256_or_si256(_mm256_andnot_si256(cr, lf), blank))));
    bits.toRewriteLfOnly = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_and_si256(lf, blankRightBefore)));
    bits.crLf = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_and_si256(lf, cr)));
    return bits;
}

RAVEL_TARGET_AVX2 inline unsigned LfsToRewriteAvx2(const char* p, __m256i lf, bool lfOnly)
{
    const LineEndBits bits = LineEndsAvx2(p, lf, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p - 1)));
    return lfOnly ? bits.toRewriteLfOnly : bits.toRewrite;
}
#endif
