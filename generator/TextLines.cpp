#include "generator/TextLines.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "generator/Simd.h"
#include "platform/ByteSearch.h"

std::string_view TrimRight(std::string_view text)
{
    size_t n = text.size();
    while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\t'))
        --n;
    return text.substr(0, n);
}

namespace {

#if defined(RAVEL_AVX2_PATH)
// The block loop below, 32 bytes at a time, for a needle of two bytes or
// more. Returns the hit, or null with i moved past the blocks looked at.
RAVEL_TARGET_AVX2 const char* FindBytesAvx2(const char* data, size_t size, std::string_view needle, size_t& i)
{
    const size_t k = needle.size();
    const __m256i first = _mm256_set1_epi8(needle[0]);
    const __m256i last = _mm256_set1_epi8(needle[k - 1]);
    for (; i + k - 1 + 32 <= size; i += 32) {
        const __m256i atFirst = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i));
        const __m256i atLast = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i + k - 1));
        unsigned mask = static_cast<unsigned>(
            _mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(atFirst, first), _mm256_cmpeq_epi8(atLast, last))));
        while (mask != 0) {
            const unsigned bit = static_cast<unsigned>(__builtin_ctz(mask));
            if (std::memcmp(data + i + bit + 1, needle.data() + 1, k - 2) == 0)
                return data + i + bit;
            mask &= mask - 1;
        }
    }
    return nullptr;
}
#endif

// The first place `needle` (two bytes or more) occurs in [data, data + size),
// or null. Blocks of 16 are tested on the needle's first and last byte at
// once; only places where both match are compared whole.
const char* FindBytes(const char* data, size_t size, std::string_view needle)
{
    const size_t k = needle.size();
    if (k > size)
        return nullptr;
    size_t i = 0;
#if defined(RAVEL_AVX2_PATH)
    if (k >= 2 && CpuHasAvx2()) {
        if (const char* hit = FindBytesAvx2(data, size, needle, i))
            return hit;
    }
#endif
#if defined(__SSE2__)
    if (k >= 2) {
        const __m128i first = _mm_set1_epi8(needle[0]);
        const __m128i last = _mm_set1_epi8(needle[k - 1]);
        for (; i + k - 1 + 16 <= size; i += 16) {
            const __m128i atFirst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
            const __m128i atLast = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + k - 1));
            unsigned mask = static_cast<unsigned>(
                _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(atFirst, first), _mm_cmpeq_epi8(atLast, last))));
            while (mask != 0) {
                const unsigned bit = static_cast<unsigned>(__builtin_ctz(mask));
                if (std::memcmp(data + i + bit + 1, needle.data() + 1, k - 2) == 0)
                    return data + i + bit;
                mask &= mask - 1;
            }
        }
    }
#endif
    // The tail shorter than a block (or all of it without SSE2).
    const std::string_view rest(data + i, size - i);
    const size_t at = rest.find(needle);
    return at == std::string_view::npos ? nullptr : data + i + at;
}

}  // namespace

bool TextLines::At(size_t position, TextLine* line) const
{
    if (position >= text_.size())
        return false;
    const char* const start = text_.data() + position;
    const size_t rest = text_.size() - position;
    const char* lf = static_cast<const char*>(std::memchr(start, '\n', rest));
    line->next = lf ? static_cast<size_t>(lf - text_.data()) + 1 : text_.size();
    line->position = position;
    line->whole = LineContent(start, lf ? lf : start + rest, lf != nullptr);
    line->marked = MarkedPart(line->whole);
    return true;
}

const char* TextLines::Find(size_t from, std::string_view needle) const
{
    if (index_) {
        bool known = false;
        const size_t at = index_->Find(text_, from, needle, &known);
        if (known)
            return at == SIZE_MAX ? nullptr : text_.data() + at;
    }
    return FindBytes(text_.data() + from, text_.size() - from, needle);
}

bool TextLines::FindWith(size_t from, std::string_view needle, TextLine* line) const
{
    if (needle.empty())
        return At(from, line);
    size_t searchFrom = from;
    while (searchFrom < text_.size()) {
        const void* hit = Find(searchFrom, needle);
        if (!hit)
            return false;
        // Back to the start of the line holding the hit; searchFrom is a
        // line's start, so the walk stops there at the latest.
        const char* const floor = text_.data() + searchFrom;
        const char* start = static_cast<const char*>(hit);
        if (const char* lf = FindLastByte(floor, static_cast<size_t>(start - floor), '\n'))
            start = lf + 1;
        else
            start = floor;
        At(static_cast<size_t>(start - text_.data()), line);
        // A hit past the 4095th character is not in the line's marked text,
        // and neither is any later one on the same line.
        if (line->marked.find(needle) != std::string_view::npos)
            return true;
        searchFrom = line->next;
    }
    return false;
}

size_t LineNumberAt(std::string_view text, size_t position)
{
    const size_t end = std::min(position, text.size());
    return 1 + static_cast<size_t>(std::count(text.begin(), text.begin() + static_cast<long>(end), '\n'));
}
