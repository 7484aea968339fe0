// Places in a file's text that the locating passes and the carrying over of
// lines look for, noted while the file is read, piece by piece, while each
// piece is still in the processor's cache. A pass that asks the index does
// not read the whole text again from memory.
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

struct TextIndex {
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
    // Offsets of every '@' before `atsEnd`.
    std::vector<size_t> ats;
    size_t atsEnd = 0;
    // Where kEnumOpener may start: every offset whose second and last bytes
    // match the opener's, for the places that end before `enumOpenersEnd`.
    // Found from the last byte, looking back, so that no piece needs the
    // one after it.
    static constexpr std::string_view kEnumOpener = "typedef enum";
    std::vector<size_t> enumOpeners;
    size_t enumOpenersEnd = 0;
    // Offsets of every "eF" before `fileMarksEnd`: the places a needle
    // holding it, such as "_CreateFile", may be found. Listed only when
    // asked for before the scan (the header's passes search the whole text
    // for it; other files would pay for the list and never use it).
    static constexpr std::string_view kFileMark = "eF";
    bool listFileMarks = false;
    std::vector<size_t> fileMarks;
    size_t fileMarksEnd = 0;

    // Past this many entries a list is no longer kept (a file of LF-only
    // lines would list every line): from there on the passes read the text.
    static constexpr size_t kMaxEntries = size_t{1} << 16;

    // Forgets everything noted; whether to list kFileMark places stays.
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
    // when a list covers the text and the needle: one that holds an '@' or
    // kFileMark, or kEnumOpener. *known says whether it could answer.
    // SIZE_MAX when there is none.
    size_t Find(std::string_view text, size_t from, std::string_view needle, bool* known) const;

private:
    void NoteRewriteLf(size_t at);
    void NoteRewriteLfLfOnly(size_t at);
    void NoteAt(size_t at);
    void NoteEnumOpener(size_t at);
    void NoteFileMark(size_t at);
    void ScanScalar(const char* text, size_t from, size_t to);
    bool keepRewriteLfs_ = true;
    bool keepRewriteLfsLfOnly_ = true;
    bool keepAts_ = true;
    bool keepEnumOpeners_ = true;
    bool keepFileMarks_ = true;
};
