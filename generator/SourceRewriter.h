// The rewriter every rule writes through, for drv.c and inc/drv.h alike: the
// old text of a file, loaded whole, and its new text being built in memory.
// Nothing is written to disk here: the caller replaces the file once every
// new text it needs exists.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "generator/LoadedFile.h"
#include "generator/PieceText.h"

struct SourceRewriter {
    LoadedFile file;
    // The new text. Unchanged stretches are borrowed from the file's block:
    // it stays valid while the block is held (see LoadedFile::TakeText), and
    // Close turns it into a text of its own when the block goes back.
    PieceText output;
    bool open = false;
    // The line end of every line written: CR LF, or LF for a file that holds
    // no CR LF at all (set by Open).
    std::string_view lineEnd = "\r\n";
    bool LfOnly() const { return lineEnd.size() == 1; }

    // Loads the file, with the index's probes as file.index.probes holds
    // them. Refuses, with "<path>: <cause>" in *error, a file that cannot be
    // read whole, that is not a regular file, or that holds a zero byte (it
    // could not be carried over faithfully).
    int Open(const std::string& path, std::string* error = nullptr);
    // The loaded text, up to (not including) its terminating zero.
    std::string_view Text() const { return file.Text(); }
    // Appends `count` bytes of `text` (all of it when count is 0), then the
    // line end when appendLineBreak is set. Does nothing while not open.
    void WriteText(std::string_view text, int appendLineBreak = 1, size_t count = 0);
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
    void Close();
};
