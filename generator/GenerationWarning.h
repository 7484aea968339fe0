// What a generation tells the user besides writing the files.
#pragma once

#include <string>

struct GenerationWarning {
    // The driver file it is about, and the 1-based line of the marker it is
    // about (1 when the file has no such marker at all); an empty path and
    // line 0 when it is about no line of a file (an IP name, or a fact of a
    // replaced file that it could not keep, whose text names the file).
    std::string path;
    int line = 0;
    // The same line once the new text is written, when regions above it
    // change their length; 0 when it stays `line`.
    int lineAfter = 0;
    std::string text;  // the cause, without path or line
    // A region of the file could not be generated: the table, the
    // enumeration and the prototypes may no longer agree.
    bool regionMissing = false;
    // The library, though generated, is not as a generation leaves a clean
    // one (a prototype of a listed IP outside the prototype list): a check
    // does not call it up to date.
    bool notUpToDate = false;
};

// "<path>:<line>: <text>", or the text alone when it is about no file.
inline std::string WarningText(const GenerationWarning& warning)
{
    if (warning.path.empty())
        return warning.text;
    return warning.path + ":" + std::to_string(warning.line) + ": " + warning.text;
}

// A line inside a generated region that replacing the region drops without
// writing it back: a line the tool would not write for any selection of the
// current IP table (a hand edit, a note, an IP the configuration does not
// list), or one more copy of a line it writes only once there (a second
// table inside "#if ... #else", a pasted entry). Refused unless the user
// says otherwise.
struct ForeignLine {
    std::string path;
    int line = 0;          // 1-based, in the file as read
    std::string text;      // the line as it stands, trailing blanks and tabs removed
    std::string region;    // "create-file table", "EM_IP enumeration" or "create-file prototypes"
    std::string unlistedIp;  // an IP the line names that the current IP table lacks; empty when none
    // For a copy of a line the tool writes: the 1-based line of the copy it
    // writes back in its place; 0 for a line the tool does not write at all.
    int copyOf = 0;
};
