#include "generator/SourceRewriter.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "generator/Simd.h"
#include "generator/TextLines.h"
#include "platform/ByteSearch.h"

int SourceRewriter::Open(const std::string& path, std::string* error)
{
    output.clear();
    Close();
    if (!file.Open(path, error))
        return 0;
    // Room for a piece per rewritten line of an ordinary source file.
    output.ReservePieces(file.length / 128 + 16);
    // The loaded text stops at the first zero byte.
    if (file.textEnd != file.buffer + file.length) {
        if (error) {
            const size_t offset = static_cast<size_t>(file.textEnd - file.buffer);
            *error = path + ": holds a zero byte (at offset " + std::to_string(offset) +
                     "); it is not a text file that can be carried over, so it is left alone";
        }
        file.Close();
        return 0;
    }
    // Known once the whole file went through the index.
    lineEnd = file.index.holdsCrLf ? "\r\n" : "\n";
    open = true;
    return 1;
}

void SourceRewriter::WriteText(std::string_view text, int appendLineBreak, size_t count)
{
    if (!open)
        return;
    output.Append(text.substr(0, count == 0 || count > text.size() ? text.size() : count));
    if (appendLineBreak)
        output.Append(lineEnd);
}

void SourceRewriter::CarryLine(std::string_view content, bool endedByLf)
{
    const std::string_view trimmed = TrimRight(content);
    // In a file that keeps LF ends, a CR left last by the trimming would
    // form a CR LF with the new line end: the next run would read a CR LF
    // file and turn every line into one. Such a line goes over as it stood.
    if (LfOnly() && !trimmed.empty() && trimmed.back() == '\r') {
        output.Borrow(content);
        if (endedByLf)
            output.Append(lineEnd);
        return;
    }
    output.Borrow(trimmed);
    output.Append(lineEnd);
}

namespace {

#if defined(RAVEL_AVX2_PATH)
// The block loop below, 32 bytes at a time. Returns the LF found, or null
// with p moved past the blocks looked at and start kept up to date.
template <bool lfOnly>
RAVEL_TARGET_AVX2 const char* FindLineToRewriteAvx2(const char*& p, const char* end, const char*& start,
                                                    const char** lineStart)
{
    const __m256i lfs = _mm256_set1_epi8('\n');
    while (end - p >= 32) {
        const __m256i lf = _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), lfs);
        const unsigned lfMask = static_cast<unsigned>(_mm256_movemask_epi8(lf));
        if (lfMask != 0) {
            const unsigned badMask = LfsToRewriteAvx2(p, lf, lfOnly);
            if (badMask != 0) {
                const unsigned bit = static_cast<unsigned>(__builtin_ctz(badMask));
                const unsigned earlier = lfMask & ((1u << bit) - 1u);
                *lineStart = earlier != 0 ? p + (31 - __builtin_clz(earlier)) + 1 : start;
                return p + bit;
            }
            start = p + (31 - __builtin_clz(lfMask)) + 1;
        }
        p += 32;
    }
    return nullptr;
}
#endif

// The first LF at or after p, before end, whose line needs rewriting by
// LineNeedsRewrite, judged from the bytes before it alone. `floor` is the
// start of the stretch: bytes before it are not looked at. p must be a
// line's start. Null when there is none; otherwise *lineStart is where that
// line begins.
template <bool lfOnly>
const char* FindLineToRewrite(const char* floor, const char* p, const char* end, const char** lineStart)
{
    const char* start = p;  // start of the line being scanned
#if defined(__SSE2__)
    // Whole blocks of 16 whose two preceding bytes lie inside the stretch.
    while (p < floor + 2 && p < end) {
        if (*p == '\n') {
            if (LineNeedsRewrite(floor, p, lfOnly)) {
                *lineStart = start;
                return p;
            }
            start = p + 1;
        }
        ++p;
    }
#if defined(RAVEL_AVX2_PATH)
    if (CpuHasAvx2()) {
        if (const char* lf = FindLineToRewriteAvx2<lfOnly>(p, end, start, lineStart))
            return lf;
    }
#endif
    const __m128i lfs = _mm_set1_epi8('\n');
    while (end - p >= 16) {
        const __m128i lf = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), lfs);
        const unsigned lfMask = static_cast<unsigned>(_mm_movemask_epi8(lf));
        if (lfMask != 0) {
            const unsigned badMask = LfsToRewriteSse2(p, lf, lfOnly);
            if (badMask != 0) {
                const unsigned bit = static_cast<unsigned>(__builtin_ctz(badMask));
                // The line starts after the last LF before it, in this block
                // or an earlier one.
                const unsigned earlier = lfMask & ((1u << bit) - 1u);
                *lineStart = earlier != 0 ? p + (31 - __builtin_clz(earlier)) + 1 : start;
                return p + bit;
            }
            start = p + (31 - __builtin_clz(lfMask)) + 1;
        }
        p += 16;
    }
#endif
    for (; p < end; ++p) {
        if (*p != '\n')
            continue;
        if (LineNeedsRewrite(floor, p, lfOnly)) {
            *lineStart = start;
            return p;
        }
        start = p + 1;
    }
    return nullptr;
}

}  // namespace

size_t SourceRewriter::CarryLines(size_t from, size_t to)
{
    if (!open || to <= from)
        return from;
    const char* const text = file.buffer;
    const char* const end = file.textEnd;
    // Whole lines: the stretch ends where the line holding its last byte ends.
    const char* limit = text + std::min(to, static_cast<size_t>(end - text));
    if (limit > text + from && limit[-1] != '\n') {
        const char* lf = static_cast<const char*>(std::memchr(limit, '\n', static_cast<size_t>(end - limit)));
        limit = lf ? lf + 1 : end;
    }
    const bool lfOnly = LfOnly();
    const char* p = text + from;
    const char* run = p;  // lines from here on go over unchanged
    // Lines that need no change are only looked at a block at a time (or
    // not at all where the index lists the ones that do); each one that
    // does is found by its LF.
    for (;;) {
        const char* lineStart = p;
        bool known = false;
        const size_t listed = file.index.NextRewriteLf(static_cast<size_t>(p - text),
                                                       static_cast<size_t>(limit - text), &known, lfOnly);
        const char* lf = nullptr;
        if (!known) {
            lf = lfOnly ? FindLineToRewrite<true>(text + from, p, limit, &lineStart)
                        : FindLineToRewrite<false>(text + from, p, limit, &lineStart);
        } else if (listed != SIZE_MAX) {
            lf = text + listed;
            const char* before = FindLastByte(p, static_cast<size_t>(lf - p), '\n');
            lineStart = before ? before + 1 : p;
        }
        if (!lf)
            break;
        output.Borrow(std::string_view(run, static_cast<size_t>(lineStart - run)));
        CarryLine(LineContent(lineStart, lf, true), true);
        run = p = lf + 1;
    }
    // Only the text's last line can lack an LF: it gains a line end (but
    // for the one CarryLine keeps as it stood).
    if (limit == end && run < end && end[-1] != '\n') {
        const char* lf = FindLastByte(run, static_cast<size_t>(end - run), '\n');
        const char* lastStart = lf ? lf + 1 : run;
        output.Borrow(std::string_view(run, static_cast<size_t>(lastStart - run)));
        CarryLine(LineContent(lastStart, end, false), false);
        run = end;
    }
    output.Borrow(std::string_view(run, static_cast<size_t>(limit - run)));
    return static_cast<size_t>(limit - text);
}

void SourceRewriter::Close()
{
    // The block goes back to the pool (and is cleared): nothing may point
    // into it any more.
    if (file.buffer)
        output.MakeOwned();
    file.Close();
    open = false;
}
