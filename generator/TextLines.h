// Lines of a loaded text, looked at in place by position: nothing is copied.
// A line runs to its LF; exactly one CR before the LF belongs to the
// terminator. Positions are offsets into the text.
#pragma once

#include <cstddef>
#include <string_view>

#include "generator/TextIndex.h"

// The line buffer the marker rules were written against: a marker test
// looks at no more than a line's first LINE_BUFFER_SIZE - 1 characters.
constexpr int LINE_BUFFER_SIZE = 4096;

// The text without its trailing blanks and tabs.
std::string_view TrimRight(std::string_view text);

// The line from `start` up to `stop` (its LF, or the end of a text without
// one), without the terminator. Exactly one CR before an LF belongs to the
// terminator, so a run of CRs keeps all but one and is written back unchanged.
inline std::string_view LineContent(const char* start, const char* stop, bool stopIsLf)
{
    const char* end = (stopIsLf && stop > start && stop[-1] == '\r') ? stop - 1 : stop;
    return std::string_view(start, static_cast<size_t>(end - start));
}

// What the marker tests look at, as the line buffer holds it: at most the
// first 4095 characters, trailing blanks and tabs removed.
inline std::string_view MarkedPart(std::string_view line)
{
    return TrimRight(line.substr(0, static_cast<size_t>(LINE_BUFFER_SIZE - 1)));
}

struct TextLine {
    size_t position = 0;     // offset of the line's first byte
    size_t next = 0;         // offset of the line after it; the text's length after the last
    std::string_view whole;  // the whole line, terminator excluded
    // What the marker tests look at: MarkedPart(whole).
    std::string_view marked;
};

class TextLines {
public:
    // With the index made when `text` was read, searches for needles it
    // covers look there instead of reading the text.
    explicit TextLines(std::string_view text, const TextIndex* index = nullptr) : text_(text), index_(index) {}

    // The line that starts at `position`; false at or past the end.
    bool At(size_t position, TextLine* line) const;

    // The first line starting at or after `from` (a line's position) whose
    // marked text holds `needle`, which spans no line break. The text between
    // is skipped with a substring search instead of line by line. False when
    // no line holds it.
    bool FindWith(size_t from, std::string_view needle, TextLine* line) const;

private:
    // Where `needle` first starts at or after `from`, or null.
    const char* Find(size_t from, std::string_view needle) const;

    std::string_view text_;
    const TextIndex* index_;
};

// The 1-based number of the line that starts at `position`, as compilers and
// editors count: one more than the LFs before it. Walks the text up to there,
// so it is for messages, not for the locating passes.
size_t LineNumberAt(std::string_view text, size_t position);
