#include "generator/TextIndex.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "generator/Simd.h"

IndexProbes& IndexProbes::Byte(std::string_view needle, size_t at)
{
    if (at < needle.size()) {
        listsByte = true;
        byte = needle[at];
    }
    return *this;
}

IndexProbes& IndexProbes::Pair(std::string_view needle, size_t first, size_t second)
{
    if (pairCount < kMaxPairs && first < second && second < needle.size() && second - first <= kMaxDistance)
        pairs[pairCount++] = BytePair{needle[first], needle[second], second - first};
    return *this;
}

namespace {

// The bytes before a block that the block's tests look back at.
constexpr size_t kLookBack = IndexProbes::kMaxDistance;
static_assert(kLookBack >= 2, "the LF test looks two bytes back");
static_assert(IndexProbes::kMaxPairs == 2, "the block loops test two pairs at most");

// What one block holds of note, one bit per byte: LFs of lines to rewrite
// (in a file with CR LF, and in one without), zero bytes, places of the
// probes' byte, and second bytes of each probe pair.
struct BlockMarks {
    unsigned toRewrite;
    unsigned toRewriteLfOnly;
    unsigned zeros;
    unsigned bytes;
    unsigned pairs[IndexProbes::kMaxPairs];
};

#if defined(RAVEL_AVX2_PATH)
// The bytes of the block at p that are a pair's second byte with its first
// `distance` bytes before them.
RAVEL_TARGET_AVX2 inline unsigned PairsAvx2(const char* p, __m256i here, __m256i first, __m256i second,
                                            size_t distance)
{
    const __m256i back = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p - distance));
    return static_cast<unsigned>(
        _mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(here, second), _mm256_cmpeq_epi8(back, first))));
}

// Blocks of 32 bytes from i (at least kLookBack, so that the bytes before a
// block can be looked at) while a whole block fits before end; each block
// holding anything of note goes to note(offset, marks). The probes' byte is
// looked for when kByte is set, and their first kPairs pairs. *crLf is set
// once a CR LF is seen; from then on the list for files without CR LF is
// of no use, and its bits are no longer worked out. Returns where it
// stopped.
template <bool kByte, size_t kPairs, bool crLfSeen, typename Note>
RAVEL_TARGET_AVX2 size_t ScanBlocksAvx2(const char* text, size_t i, size_t end, const IndexProbes& probes, Note& note,
                                        bool* crLf)
{
    const __m256i lfs = _mm256_set1_epi8('\n');
    const __m256i zeros = _mm256_setzero_si256();
    const __m256i bytes = _mm256_set1_epi8(probes.byte);
    const __m256i firsts0 = _mm256_set1_epi8(probes.pairs[0].first);
    const __m256i seconds0 = _mm256_set1_epi8(probes.pairs[0].second);
    const size_t distance0 = probes.pairs[0].distance;
    const __m256i firsts1 = _mm256_set1_epi8(probes.pairs[1].first);
    const __m256i seconds1 = _mm256_set1_epi8(probes.pairs[1].second);
    const size_t distance1 = probes.pairs[1].distance;
    for (; i + 32 <= end; i += 32) {
        const char* p = text + i;
        const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i lf = _mm256_cmpeq_epi8(here, lfs);
        const unsigned lfMask = static_cast<unsigned>(_mm256_movemask_epi8(lf));
        BlockMarks marks{};
        marks.zeros = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(here, zeros)));
        if constexpr (kByte)
            marks.bytes = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(here, bytes)));
        if constexpr (kPairs >= 1)
            marks.pairs[0] = PairsAvx2(p, here, firsts0, seconds0, distance0);
        if constexpr (kPairs >= 2)
            marks.pairs[1] = PairsAvx2(p, here, firsts1, seconds1, distance1);
        if ((lfMask | marks.zeros | marks.bytes | marks.pairs[0] | marks.pairs[1]) == 0)
            continue;
        if (lfMask != 0) {
            if (crLfSeen) {
                marks.toRewrite = LfsToRewriteAvx2(p, lf, false);
            } else {
                const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p - 1));
                const LineEndBits bits = LineEndsAvx2(p, lf, before);
                marks.toRewrite = bits.toRewrite;
                marks.toRewriteLfOnly = bits.toRewriteLfOnly;
                if (bits.crLf != 0) {
                    note(i, marks);
                    *crLf = true;
                    return ScanBlocksAvx2<kByte, kPairs, true>(text, i + 32, end, probes, note, crLf);
                }
            }
        }
        if ((marks.toRewrite | marks.toRewriteLfOnly | marks.zeros | marks.bytes | marks.pairs[0] | marks.pairs[1]) !=
            0)
            note(i, marks);
    }
    return i;
}
#endif

#if defined(__SSE2__)
inline unsigned PairsSse2(const char* p, __m128i here, __m128i first, __m128i second, size_t distance)
{
    const __m128i back = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p - distance));
    return static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(here, second), _mm_cmpeq_epi8(back, first))));
}

// The same with blocks of 16.
template <bool kByte, size_t kPairs, bool crLfSeen, typename Note>
size_t ScanBlocksSse2(const char* text, size_t i, size_t end, const IndexProbes& probes, Note& note, bool* crLf)
{
    const __m128i lfs = _mm_set1_epi8('\n');
    const __m128i zeros = _mm_setzero_si128();
    const __m128i bytes = _mm_set1_epi8(probes.byte);
    const __m128i firsts0 = _mm_set1_epi8(probes.pairs[0].first);
    const __m128i seconds0 = _mm_set1_epi8(probes.pairs[0].second);
    const size_t distance0 = probes.pairs[0].distance;
    const __m128i firsts1 = _mm_set1_epi8(probes.pairs[1].first);
    const __m128i seconds1 = _mm_set1_epi8(probes.pairs[1].second);
    const size_t distance1 = probes.pairs[1].distance;
    for (; i + 16 <= end; i += 16) {
        const char* p = text + i;
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i lf = _mm_cmpeq_epi8(here, lfs);
        const unsigned lfMask = static_cast<unsigned>(_mm_movemask_epi8(lf));
        BlockMarks marks{};
        marks.zeros = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(here, zeros)));
        if constexpr (kByte)
            marks.bytes = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(here, bytes)));
        if constexpr (kPairs >= 1)
            marks.pairs[0] = PairsSse2(p, here, firsts0, seconds0, distance0);
        if constexpr (kPairs >= 2)
            marks.pairs[1] = PairsSse2(p, here, firsts1, seconds1, distance1);
        if ((lfMask | marks.zeros | marks.bytes | marks.pairs[0] | marks.pairs[1]) == 0)
            continue;
        if (lfMask != 0) {
            if (crLfSeen) {
                marks.toRewrite = LfsToRewriteSse2(p, lf, false);
            } else {
                const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p - 1));
                const LineEndBits bits = LineEndsSse2(p, lf, before);
                marks.toRewrite = bits.toRewrite;
                marks.toRewriteLfOnly = bits.toRewriteLfOnly;
                if (bits.crLf != 0) {
                    note(i, marks);
                    *crLf = true;
                    return ScanBlocksSse2<kByte, kPairs, true>(text, i + 16, end, probes, note, crLf);
                }
            }
        }
        if ((marks.toRewrite | marks.toRewriteLfOnly | marks.zeros | marks.bytes | marks.pairs[0] | marks.pairs[1]) !=
            0)
            note(i, marks);
    }
    return i;
}
#endif

// The widest block loop the processor has, for these probes; returns where
// it stopped (i itself without SSE2).
template <bool kByte, size_t kPairs, typename Note>
size_t ScanBlocks([[maybe_unused]] const char* text, size_t i, [[maybe_unused]] size_t end,
                  [[maybe_unused]] const IndexProbes& probes, [[maybe_unused]] Note& note, [[maybe_unused]] bool* crLf)
{
#if defined(RAVEL_AVX2_PATH)
    if (CpuHasAvx2()) {
        i = *crLf ? ScanBlocksAvx2<kByte, kPairs, true>(text, i, end, probes, note, crLf)
                  : ScanBlocksAvx2<kByte, kPairs, false>(text, i, end, probes, note, crLf);
    }
#endif
#if defined(__SSE2__)
    i = *crLf ? ScanBlocksSse2<kByte, kPairs, true>(text, i, end, probes, note, crLf)
              : ScanBlocksSse2<kByte, kPairs, false>(text, i, end, probes, note, crLf);
#endif
    return i;
}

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

// The same for a probe's places. A pair's place is its first byte, noted
// once its second byte is seen: the list covers what lies before the place
// where it was found full.
void NoteIn(TextIndex::Places& places, size_t at)
{
    NoteIn(places.at, places.kept, places.end, at);
}

// Where `needle` holds the pair, or npos.
size_t PairIn(std::string_view needle, const IndexProbes::BytePair& pair)
{
    for (size_t at = needle.find(pair.first); at != std::string_view::npos && at + pair.distance < needle.size();
         at = needle.find(pair.first, at + 1)) {
        if (needle[at + pair.distance] == pair.second)
            return at;
    }
    return std::string_view::npos;
}

}  // namespace

void TextIndex::Clear()
{
    const IndexProbes kept = probes;
    *this = TextIndex();
    probes = kept;
}

void TextIndex::NoteRewriteLf(size_t at)
{
    NoteIn(rewriteLfs, keepRewriteLfs_, rewriteLfsEnd, at);
}

void TextIndex::NoteRewriteLfLfOnly(size_t at)
{
    NoteIn(rewriteLfsLfOnly, keepRewriteLfsLfOnly_, rewriteLfsLfOnlyEnd, at);
}

void TextIndex::ScanScalar(const char* text, size_t from, size_t to)
{
    for (size_t i = from; i < to; ++i) {
        const char c = text[i];
        if (probes.listsByte && c == probes.byte)
            NoteIn(bytePlaces, i);
        for (size_t k = 0; k < probes.pairCount; ++k) {
            const IndexProbes::BytePair& pair = probes.pairs[k];
            if (c == pair.second && i >= pair.distance && text[i - pair.distance] == pair.first)
                NoteIn(pairPlaces[k], i - pair.distance);
        }
        if (c == '\n') {
            if (LineNeedsRewrite(text, text + i))
                NoteRewriteLf(i);
            if (LineNeedsRewrite(text, text + i, true))
                NoteRewriteLfLfOnly(i);
            if (i > 0 && text[i - 1] == '\r')
                holdsCrLf = true;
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
        for (unsigned bytes = marks.bytes; bytes != 0; bytes &= bytes - 1)
            NoteIn(bytePlaces, at + static_cast<size_t>(__builtin_ctz(bytes)));
        // The blocks start kLookBack bytes in at least: every first byte is in the text.
        for (size_t k = 0; k < IndexProbes::kMaxPairs; ++k) {
            for (unsigned seconds = marks.pairs[k]; seconds != 0; seconds &= seconds - 1)
                NoteIn(pairPlaces[k], at + static_cast<size_t>(__builtin_ctz(seconds)) - probes.pairs[k].distance);
        }
    };
    const size_t pairs = std::min(probes.pairCount, IndexProbes::kMaxPairs);
    if (probes.listsByte) {
        i = pairs == 0   ? ScanBlocks<true, 0>(text, i, end, probes, note, &holdsCrLf)
            : pairs == 1 ? ScanBlocks<true, 1>(text, i, end, probes, note, &holdsCrLf)
                         : ScanBlocks<true, 2>(text, i, end, probes, note, &holdsCrLf);
    } else {
        i = pairs == 0   ? ScanBlocks<false, 0>(text, i, end, probes, note, &holdsCrLf)
            : pairs == 1 ? ScanBlocks<false, 1>(text, i, end, probes, note, &holdsCrLf)
                         : ScanBlocks<false, 2>(text, i, end, probes, note, &holdsCrLf);
    }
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
    if (probes.listsByte && bytePlaces.kept)
        bytePlaces.end = end;
    for (size_t k = 0; k < pairs; ++k) {
        if (pairPlaces[k].kept)
            pairPlaces[k].end = end;
    }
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
    // before the entry: the first list that covers the needle and the
    // whole text answers.
    const Places* places = nullptr;
    size_t back = 0;
    if (probes.listsByte && bytePlaces.end >= text.size()) {
        back = needle.find(probes.byte);
        if (back != std::string_view::npos)
            places = &bytePlaces;
    }
    for (size_t k = 0; !places && k < std::min(probes.pairCount, IndexProbes::kMaxPairs); ++k) {
        if (pairPlaces[k].end < text.size())
            continue;
        back = PairIn(needle, probes.pairs[k]);
        if (back != std::string_view::npos)
            places = &pairPlaces[k];
    }
    *known = places != nullptr;
    if (!places)
        return SIZE_MAX;
    for (auto it = std::lower_bound(places->at.begin(), places->at.end(), from + back); it != places->at.end(); ++it) {
        const size_t start = *it - back;
        if (start + needle.size() > text.size())
            break;
        if (text.compare(start, needle.size(), needle) == 0)
            return start;
    }
    return SIZE_MAX;
}
