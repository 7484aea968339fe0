// Whole-file line reading through the buffer pool, and the rewriter that pairs
// a reader with the new text of the same file.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "generator/FileBufferPool.h"
#include "generator/PieceText.h"
#include "generator/TextIndex.h"

constexpr int LINE_BUFFER_SIZE = 4096;

// The last byte c in [begin, begin + size), or null.
inline const char* FindLastByte(const char* begin, size_t size, char c)
{
#ifdef __GLIBC__
    return static_cast<const char*>(memrchr(begin, c, size));
#else
    for (size_t i = size; i > 0; --i) {
        if (begin[i - 1] == c)
            return begin + i - 1;
    }
    return nullptr;
#endif
}

// One open file, handed out a line at a time. Every line has a position: the
// offset of its first byte in the text, the same on every pass.
struct LineReader {
    std::string path;
    size_t length = 0;
    char* buffer = nullptr;         // the loaded text; null when nothing is loaded
    const char* cursor = nullptr;   // start of the next line
    const char* textEnd = nullptr;  // the text's first zero byte
    const char* lineStart = nullptr;  // first byte of the line last read, in the text
    char line[LINE_BUFFER_SIZE] = {};  // the line last read, at most 4095 characters
    int lineNumber = 0;
    size_t lineLength = 0;          // the line's length before any cutting, terminator excluded
    int truncated = 0;              // set once a line had to be cut; kept until the next Open
    TextIndex index;                // what the text holds where, noted while it was read

    LineReader() = default;
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;
    ~LineReader() { Close(); }

    // Loads the file whole. Returns 0 with "<path>: <cause>" in *error when it
    // cannot be loaded; nothing is held then.
    int Open(const std::string& filePath, std::string* error = nullptr);
    // Reads the next line into `line`. Returns 0 at the end of the text.
    int ReadLine(int expandTabs, int tabWidth, int trimRight);
    // Moves past the next line without copying it: lineStart and lineLength
    // describe it, `line` keeps what it held. Returns 0 at the end of the text.
    int NextLine();
    // Back to the first line; lineNumber and truncated keep their values.
    void Rewind();
    void Close();
    // Hands the loaded block over to the caller and closes: the text stays
    // in the pool, in use, until the returned handle goes away.
    PooledText TakeText();

    // Offset of the next line to be read.
    size_t Position() const { return buffer ? static_cast<size_t>(cursor - buffer) : 0; }
    // The whole line last read, however long, terminator excluded, untrimmed.
    std::string_view WholeLine() const { return std::string_view(lineStart, lineLength); }
};

// The old text of a file in a reader, and its new text being built in memory.
// Nothing is written to disk here: the caller replaces the file once every new
// text it needs exists.
struct SourceRewriter {
    LineReader reader;
    // The new text. Unchanged stretches are borrowed from the reader's
    // block: it stays valid while the block is held (see TakeText), and
    // Close turns it into a text of its own when the block goes back.
    PieceText output;
    bool open = false;
    // The line end of every line written: CR LF, or LF for a file that holds
    // no CR LF at all (set by Open).
    std::string_view lineEnd = "\r\n";
    bool LfOnly() const { return lineEnd.size() == 1; }

    // Loads the file. Refuses, with "<path>: <cause>" in *error, a file that
    // cannot be read whole, that is not a regular file, or that holds a zero
    // byte (it could not be carried over faithfully).
    int Open(const std::string& path, std::string* error = nullptr);
    // The next line, trimmed on the right, no tab expansion. *text stays valid
    // until the next read.
    int ReadLine(const char** text);
    size_t Position() const { return reader.Position(); }
    // The loaded text, up to (not including) its terminating zero.
    std::string_view Text() const;
    // Appends `count` bytes of `text` (all of it when count is 0), then the
    // line end when appendLineBreak is set. Does nothing while not open.
    void WriteText(std::string_view text, int appendLineBreak = 1, size_t count = 0);
    // Appends the line last read as CarryLine does; a line too long for the
    // line buffer is carried over whole.
    void WriteCurrentLine();
    // Appends every line that starts at or after `from` and before `to`, each
    // as CarryLine does: trailing blanks and tabs removed, the line end.
    // Runs of lines that already look like that are copied in one piece.
    // `from` must be a line's position. Returns the position of the first
    // line not carried (the text's length at the end). Does nothing and
    // returns `from` while not open.
    size_t CarryLines(size_t from, size_t to);
    // Appends one carried line: its content trimmed on the right, then the
    // line end. In a file that keeps LF ends, a line whose trimmed content
    // would end in CR is appended as it stood instead: untrimmed, with an LF
    // only where it had one (endedByLf), so that no CR LF is made.
    void CarryLine(std::string_view content, bool endedByLf);
    // True when the line last read has no characters once trailing blanks and
    // tabs are removed, judged on the whole line.
    bool CurrentLineIsEmpty() const;
    void Close();
};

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
