// Places in a file's text that the locating passes and the carrying over of
// lines look for, noted while the file is read, piece by piece, while each
// piece is still in the processor's cache. A pass that asks the index does
// not read the whole text again from memory.
//
// The index knows no marker of its own: which bytes it looks for is set by
// the rules before the scan (IndexProbes), and it answers for the needles
// that hold them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// Whether the line ending with the LF at `lf` must change when carried
// over: it must end in CR LF, with no blank or tab before the CR; in a file
// that holds no CR LF at all (lfOnly) it keeps its LF and must only have no
// blank or tab before it. Bytes before `floor` (a line's start) are not
// looked at.
inline bool LineNeedsRewrite(const char* floor, const char* lf, bool lfOnly = false)
{
    if (lfOnly)
        return lf != floor && (lf[-1] == ' ' || lf[-1] == '\t');
    if (lf == floor || lf[-1] != '\r')
        return true;
    return lf - 1 > floor && (lf[-2] == ' ' || lf[-2] == '\t');
}

// What the scan is to list besides line ends: every place of one byte, and
// the places where two bytes stand a fixed distance apart. A needle that
// holds the byte, or the two bytes that far apart, is then found from the
// list. A rarer byte makes a shorter list; a pair tells a needle made of
// common letters by two of them.
struct IndexProbes {
    static constexpr size_t kMaxPairs = 2;
    // The scan looks back at most this far from a pair's second byte.
    static constexpr size_t kMaxDistance = 16;

    struct BytePair {
        char first = 0;
        char second = 0;      // `distance` bytes after `first`
        size_t distance = 0;  // 1 to kMaxDistance
    };

    bool listsByte = false;
    char byte = 0;
    BytePair pairs[kMaxPairs];
    size_t pairCount = 0;

    // Lists the places of `needle`'s byte at `at`.
    IndexProbes& Byte(std::string_view needle, size_t at);
    // Lists the places where `needle`'s bytes at `first` and `second`
    // (first < second) stand as they do in it. A pair beyond kMaxPairs or
    // kMaxDistance is not listed: its needles are then found in the text.
    IndexProbes& Pair(std::string_view needle, size_t first, size_t second);
};

struct TextIndex {
    // What is listed besides line ends: set before the scan, kept by Clear.
    IndexProbes probes;

    // Offset of the first zero byte; SIZE_MAX while none was seen.
    size_t firstZero = SIZE_MAX;
    // Offsets of the LFs ending lines that must change when carried over:
    // an LF with no CR before it, or a CR LF with a blank or tab before the
    // CR. Every such LF before `rewriteLfsEnd` is listed.
    std::vector<size_t> rewriteLfs;
    size_t rewriteLfsEnd = 0;
    // The same for a file that holds no CR LF at all, whose lines keep
    // their LF: the LFs with a blank or tab right before them. Dropped (and
    // no longer kept) once a CR LF is seen.
    std::vector<size_t> rewriteLfsLfOnly;
    size_t rewriteLfsLfOnlyEnd = 0;
    // Some LF has a CR right before it (in what was scanned so far).
    bool holdsCrLf = false;

    // Offsets of the probes' places, every one that lies before `end`: of
    // probes.byte, and of each pair's first byte (a pair is found from its
    // second byte, looking back, so that no piece needs the one after it).
    struct Places {
        std::vector<size_t> at;
        size_t end = 0;
        bool kept = true;
    };
    Places bytePlaces;
    Places pairPlaces[IndexProbes::kMaxPairs];

    // Past this many entries a list is no longer kept (a file of LF-only
    // lines would list every line): from there on the passes read the text.
    static constexpr size_t kMaxEntries = size_t{1} << 16;

    // Forgets everything noted; the probes stay.
    void Clear();
    // Notes what [from, from + n) of `text` holds. The pieces come in order
    // from the start, each right after the one before, and the bytes before
    // `from` are still there to look back at.
    void Scan(const char* text, size_t from, size_t n);

    // The first listed LF at or after `from` and before `to` (of the list
    // for a file without CR LF when lfOnly), when the list covers that
    // stretch: *known says whether it does (when it does not, the caller
    // reads the text). SIZE_MAX when there is none.
    size_t NextRewriteLf(size_t from, size_t to, bool* known, bool lfOnly = false) const;
    // The first place at or after `from` in `text` where `needle` starts,
    // when a list covers the text and the needle (one that holds a probe's
    // byte or pair). *known says whether it could answer. SIZE_MAX when
    // there is none.
    size_t Find(std::string_view text, size_t from, std::string_view needle, bool* known) const;

private:
    void NoteRewriteLf(size_t at);
    void NoteRewriteLfLfOnly(size_t at);
    void ScanScalar(const char* text, size_t from, size_t to);
    bool keepRewriteLfs_ = true;
    bool keepRewriteLfsLfOnly_ = true;
};
