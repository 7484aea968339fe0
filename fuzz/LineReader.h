// A text read one copied line at a time into a fixed line buffer, trimmed or
// with tabs expanded as asked: the plain way the marker rules were first
// written. The library's passes look at lines in place and jump between
// candidates instead; this reader is what the fuzz targets and the tests
// hold them to.
#pragma once

#include <cstddef>
#include <string_view>

#include "generator/SourceRewriter.h"
#include "generator/TextLines.h"

// Every line has a position: the offset of its first byte in the text, the
// same on every pass.
struct LineReader {
    // The text must outlive the reader (a loaded file's Text(), say).
    explicit LineReader(std::string_view text)
        : begin(text.data()), end(text.data() + text.size()), cursor(begin), lineStart(begin)
    {
    }

    const char* begin;
    const char* end;
    const char* cursor;                // start of the next line
    const char* lineStart;             // first byte of the line last read, in the text
    char line[LINE_BUFFER_SIZE] = {};  // the line last read, at most 4095 characters
    int lineNumber = 0;
    size_t lineLength = 0;  // the line's length before any cutting, terminator excluded
    int truncated = 0;      // set once a line had to be cut

    // Reads the next line into `line`. Returns 0 at the end of the text.
    int ReadLine(int expandTabs, int tabWidth, int trimRight);
    // Moves past the next line without copying it: lineStart and lineLength
    // describe it, `line` keeps what it held. Returns 0 at the end of the text.
    int NextLine();
    // Back to the first line; lineNumber and truncated keep their values.
    void Rewind() { cursor = begin; }

    // Offset of the next line to be read.
    size_t Position() const { return static_cast<size_t>(cursor - begin); }
    // The whole line last read, however long, terminator excluded, untrimmed.
    std::string_view WholeLine() const { return std::string_view(lineStart, lineLength); }
    // The line last read ended with an LF (every line but a text's last).
    bool EndedByLf() const { return cursor > lineStart && cursor[-1] == '\n'; }
    // True when the line last read has no characters once trailing blanks
    // and tabs are removed, judged on the whole line.
    bool CurrentLineIsEmpty() const { return TrimRight(WholeLine()).empty(); }
};

// Appends the line last read to the rewriter's new text as CarryLine does; a
// line too long for the line buffer is carried over whole. Does nothing while
// the rewriter is not open.
void WriteCurrentLine(SourceRewriter& rewriter, const LineReader& reader);
