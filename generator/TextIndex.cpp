#include "generator/TextIndex.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "generator/Simd.h"

namespace {

// kEnumOpener is told by its second and last bytes, this far apart.
constexpr char kOpenerSecond = TextIndex::kEnumOpener[1];
constexpr char kOpenerLast = TextIndex::kEnumOpener[TextIndex::kEnumOpener.size() - 1];
constexpr size_t kOpenerSpan = TextIndex::kEnumOpener.size() - 2;
// The bytes before a block that the block's tests look back at.
constexpr size_t kLookBack = kOpenerSpan;
static_assert(kLookBack >= 2, "the LF test looks two bytes back");

// What one block holds of note, one bit per byte: LFs of lines to rewrite
// (in a file with CR LF, and in one without), '@'s, zero bytes, last bytes
// of possible kEnumOpeners, the 'e' of each kFileMark.
struct BlockMarks {
    unsigned toRewrite;
    unsigned toRewriteLfOnly;
    unsigned ats;
    unsigned zeros;
    unsigned openers;
    unsigned fileMarks;
};

#if defined(RAVEL_AVX2_PATH)
// Blocks of 32 bytes from i (at least kLookBack, so that the bytes before a
// block can be looked at) while a whole block fits before end; each block
// holding anything of note goes to note(offset, marks). *crLf is set once a
// CR LF is seen; from then on the list for files without CR LF is of no
// use, and its bits are no longer worked out. Returns where it stopped.
template <bool withFileMarks, bool crLfSeen, typename Note>
RAVEL_TARGET_AVX2 size_t ScanBlocksAvx2(const char* text, size_t i, size_t end, Note& note, bool* crLf)
{
    const __m256i lfs = _mm256_set1_epi8('\n');
    const __m256i ats = _mm256_set1_epi8('@');
    const __m256i zeros = _mm256_setzero_si256();
    const __m256i seconds = _mm256_set1_epi8(kOpenerSecond);
    const __m256i lasts = _mm256_set1_epi8(kOpenerLast);
    const __m256i markFirsts = _mm256_set1_epi8(TextIndex::kFileMark[0]);
    const __m256i markSeconds = _mm256_set1_epi8(TextIndex::kFileMark[1]);
    for (; i + 32 <= end; i += 32) {
        const char* p = text + i;
        const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p - 1));
        const __m256i lf = _mm256_cmpeq_epi8(here, lfs);
        const unsigned lfMask = static_cast<unsigned>(_mm256_movemask_epi8(lf));
        BlockMarks marks{};
        marks.ats = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(here, ats)));
        marks.zeros = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(here, zeros)));
        const __m256i spanBack = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p - kOpenerSpan));
        marks.openers = static_cast<unsigned>(_mm256_movemask_epi8(
            _mm256_and_si256(_mm256_cmpeq_epi8(here, lasts), _mm256_cmpeq_epi8(spanBack, seconds))));
        if (withFileMarks) {
            marks.fileMarks = static_cast<unsigned>(_mm256_movemask_epi8(
                _mm256_and_si256(_mm256_cmpeq_epi8(here, markSeconds), _mm256_cmpeq_epi8(before, markFirsts))));
        }
        if ((lfMask | marks.ats | marks.zeros | marks.openers | marks.fileMarks) == 0)
            continue;
        if (lfMask != 0) {
            if (crLfSeen) {
                marks.toRewrite = LfsToRewriteAvx2(p, lf, false);
            } else {
                const LineEndBits bits = LineEndsAvx2(p, lf, before);
                marks.toRewrite = bits.toRewrite;
                marks.toRewriteLfOnly = bits.toRewriteLfOnly;
                if (bits.crLf != 0) {
                    note(i, marks);
                    *crLf = true;
                    return ScanBlocksAvx2<withFileMarks, true>(text, i + 32, end, note, crLf);
                }
            }
        }
        if ((marks.toRewrite | marks.toRewriteLfOnly | marks.ats | marks.zeros | marks.openers | marks.fileMarks) != 0)
            note(i, marks);
    }
    return i;
}
#endif

#if defined(__SSE2__)
// The same with blocks of 16.
template <bool withFileMarks, bool crLfSeen, typename Note>
size_t ScanBlocksSse2(const char* text, size_t i, size_t end, Note& note, bool* crLf)
{
    const __m128i lfs = _mm_set1_epi8('\n');
    const __m128i ats = _mm_set1_epi8('@');
    const __m128i zeros = _mm_setzero_si128();
    const __m128i seconds = _mm_set1_epi8(kOpenerSecond);
    const __m128i lasts = _mm_set1_epi8(kOpenerLast);
    const __m128i markFirsts = _mm_set1_epi8(TextIndex::kFileMark[0]);
    const __m128i markSeconds = _mm_set1_epi8(TextIndex::kFileMark[1]);
    for (; i + 16 <= end; i += 16) {
        const char* p = text + i;
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p - 1));
        const __m128i lf = _mm_cmpeq_epi8(here, lfs);
        const unsigned lfMask = static_cast<unsigned>(_mm_movemask_epi8(lf));
        BlockMarks marks{};
        marks.ats = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(here, ats)));
        marks.zeros = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(here, zeros)));
        const __m128i spanBack = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p - kOpenerSpan));
        marks.openers = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(here, lasts), _mm_cmpeq_epi8(spanBack, seconds))));
        if (withFileMarks) {
            marks.fileMarks = static_cast<unsigned>(_mm_movemask_epi8(
                _mm_and_si128(_mm_cmpeq_epi8(here, markSeconds), _mm_cmpeq_epi8(before, markFirsts))));
        }
        if ((lfMask | marks.ats | marks.zeros | marks.openers | marks.fileMarks) == 0)
            continue;
        if (lfMask != 0) {
            if (crLfSeen) {
                marks.toRewrite = LfsToRewriteSse2(p, lf, false);
            } else {
                const LineEndBits bits = LineEndsSse2(p, lf, before);
                marks.toRewrite = bits.toRewrite;
                marks.toRewriteLfOnly = bits.toRewriteLfOnly;
                if (bits.crLf != 0) {
                    note(i, marks);
                    *crLf = true;
                    return ScanBlocksSse2<withFileMarks, true>(text, i + 16, end, note, crLf);
                }
            }
        }
        if ((marks.toRewrite | marks.toRewriteLfOnly | marks.ats | marks.zeros | marks.openers | marks.fileMarks) != 0)
            note(i, marks);
    }
    return i;
}
#endif

}  // namespace

void TextIndex::Clear()
{
    const bool marks = listFileMarks;
    *this = TextIndex();
    listFileMarks = marks;
}

namespace {

// Adds `at` to a list that is still kept; a full list stops being kept,
// and everything before `at` is what it covers.
void NoteIn(std::vector<size_t>& list, bool& keep, size_t& end, size_t at)
{
    if (!keep)
        return;
    if (list.size() == TextIndex::kMaxEntries) {
        keep = false;
        end = at;
        return;
    }
    list.push_back(at);
}

}  // namespace

void TextIndex::NoteRewriteLf(size_t at)
{
    NoteIn(rewriteLfs, keepRewriteLfs_, rewriteLfsEnd, at);
}

void TextIndex::NoteRewriteLfLfOnly(size_t at)
{
    NoteIn(rewriteLfsLfOnly, keepRewriteLfsLfOnly_, rewriteLfsLfOnlyEnd, at);
}

void TextIndex::NoteFileMark(size_t at)
{
    NoteIn(fileMarks, keepFileMarks_, fileMarksEnd, at);
}

void TextIndex::NoteAt(size_t at)
{
    NoteIn(ats, keepAts_, atsEnd, at);
}

void TextIndex::NoteEnumOpener(size_t at)
{
    NoteIn(enumOpeners, keepEnumOpeners_, enumOpenersEnd, at);
}

void TextIndex::ScanScalar(const char* text, size_t from, size_t to)
{
    for (size_t i = from; i < to; ++i) {
        const char c = text[i];
        if (c == kOpenerLast && i > kOpenerSpan && text[i - kOpenerSpan] == kOpenerSecond)
            NoteEnumOpener(i - kOpenerSpan - 1);
        if (listFileMarks && c == kFileMark[1] && i > 0 && text[i - 1] == kFileMark[0])
            NoteFileMark(i - 1);
        if (c == '\n') {
            if (LineNeedsRewrite(text, text + i))
                NoteRewriteLf(i);
            if (LineNeedsRewrite(text, text + i, true))
                NoteRewriteLfLfOnly(i);
            if (i > 0 && text[i - 1] == '\r')
                holdsCrLf = true;
        } else if (c == '@') {
            NoteAt(i);
        } else if (c == '\0' && firstZero == SIZE_MAX) {
            firstZero = i;
        }
    }
}

void TextIndex::Scan(const char* text, size_t from, size_t n)
{
    const size_t end = from + n;
    size_t i = from;
    // The first bytes have too little before them for the blocks' tests:
    // they are looked at one by one.
    if (i < kLookBack) {
        ScanScalar(text, i, std::min(end, kLookBack));
        i = std::min(end, kLookBack);
    }
    // Inlined into every scanning loop: a call per block of a file of short
    // LF lines costs more than the block's own tests.
    auto note = [this](size_t at, BlockMarks marks) __attribute__((always_inline)) {
        if (marks.zeros != 0 && firstZero == SIZE_MAX)
            firstZero = at + static_cast<size_t>(__builtin_ctz(marks.zeros));
        for (unsigned bad = marks.toRewrite; bad != 0; bad &= bad - 1)
            NoteRewriteLf(at + static_cast<size_t>(__builtin_ctz(bad)));
        for (unsigned bad = marks.toRewriteLfOnly; bad != 0; bad &= bad - 1)
            NoteRewriteLfLfOnly(at + static_cast<size_t>(__builtin_ctz(bad)));
        for (unsigned atSigns = marks.ats; atSigns != 0; atSigns &= atSigns - 1)
            NoteAt(at + static_cast<size_t>(__builtin_ctz(atSigns)));
        // Only a last byte with room for the whole opener before it counts.
        for (unsigned openers = marks.openers; openers != 0; openers &= openers - 1) {
            const size_t last = at + static_cast<size_t>(__builtin_ctz(openers));
            if (last > kOpenerSpan)
                NoteEnumOpener(last - kOpenerSpan - 1);
        }
        for (unsigned fileMarks = marks.fileMarks; fileMarks != 0; fileMarks &= fileMarks - 1)
            NoteFileMark(at + static_cast<size_t>(__builtin_ctz(fileMarks)) - 1);
    };
#if defined(RAVEL_AVX2_PATH)
    if (CpuHasAvx2()) {
        if (listFileMarks) {
            i = holdsCrLf ? ScanBlocksAvx2<true, true>(text, i, end, note, &holdsCrLf)
                          : ScanBlocksAvx2<true, false>(text, i, end, note, &holdsCrLf);
        } else {
            i = holdsCrLf ? ScanBlocksAvx2<false, true>(text, i, end, note, &holdsCrLf)
                          : ScanBlocksAvx2<false, false>(text, i, end, note, &holdsCrLf);
        }
    }
#endif
#if defined(__SSE2__)
    if (listFileMarks) {
        i = holdsCrLf ? ScanBlocksSse2<true, true>(text, i, end, note, &holdsCrLf)
                      : ScanBlocksSse2<true, false>(text, i, end, note, &holdsCrLf);
    } else {
        i = holdsCrLf ? ScanBlocksSse2<false, true>(text, i, end, note, &holdsCrLf)
                      : ScanBlocksSse2<false, false>(text, i, end, note, &holdsCrLf);
    }
#endif
    ScanScalar(text, i, end);
    if (holdsCrLf && keepRewriteLfsLfOnly_) {
        keepRewriteLfsLfOnly_ = false;
        rewriteLfsLfOnly.clear();
        rewriteLfsLfOnlyEnd = 0;
    }
    if (keepRewriteLfs_)
        rewriteLfsEnd = end;
    if (keepRewriteLfsLfOnly_)
        rewriteLfsLfOnlyEnd = end;
    if (keepFileMarks_ && listFileMarks)
        fileMarksEnd = end;
    if (keepAts_)
        atsEnd = end;
    if (keepEnumOpeners_)
        enumOpenersEnd = end;
}

size_t TextIndex::NextRewriteLf(size_t from, size_t to, bool* known, bool lfOnly) const
{
    const std::vector<size_t>& list = lfOnly ? rewriteLfsLfOnly : rewriteLfs;
    const auto it = std::lower_bound(list.begin(), list.end(), from);
    if (it != list.end() && *it < to) {
        *known = true;
        return *it;
    }
    *known = to <= (lfOnly ? rewriteLfsLfOnlyEnd : rewriteLfsEnd);
    return SIZE_MAX;
}

size_t TextIndex::Find(std::string_view text, size_t from, std::string_view needle, bool* known) const
{
    // Each list entry marks a place the needle may start at, `back` bytes
    // before the entry.
    const std::vector<size_t>* places = nullptr;
    size_t back = 0;
    const size_t at = needle.find('@');
    const size_t mark = needle.find(kFileMark);
    if (at != std::string_view::npos && atsEnd >= text.size()) {
        places = &ats;
        back = at;
    } else if (mark != std::string_view::npos && listFileMarks && fileMarksEnd >= text.size()) {
        places = &fileMarks;
        back = mark;
    } else if (needle == kEnumOpener && enumOpenersEnd >= text.size()) {
        places = &enumOpeners;
    }
    *known = places != nullptr;
    if (!places)
        return SIZE_MAX;
    for (auto it = std::lower_bound(places->begin(), places->end(), from + back); it != places->end(); ++it) {
        const size_t start = *it - back;
        if (start + needle.size() > text.size())
            break;
        if (text.compare(start, needle.size(), needle) == 0)
            return start;
    }
    return SIZE_MAX;
}
