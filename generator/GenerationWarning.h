// What a generation tells the user besides writing the files.
#pragma once

#include <string>

struct GenerationWarning {
    // The driver file it is about, and the 1-based line of the marker it is
    // about (1 when the file has no such marker at all); an empty path and
    // line 0 when it is about no file (an IP name, say).
    std::string path;
    int line = 0;
    std::string text;  // the cause, without path or line
    // A region of the file could not be generated: the table, the
    // enumeration and the prototypes may no longer agree.
    bool regionMissing = false;
};

// "<path>:<line>: <text>", or the text alone when it is about no file.
inline std::string WarningText(const GenerationWarning& warning)
{
    if (warning.path.empty())
        return warning.text;
    return warning.path + ":" + std::to_string(warning.line) + ": " + warning.text;
}
