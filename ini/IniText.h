// INI text: how a file's bytes become the text the parser reads, and the
// character rules that the parser and the value codec share.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Makes a file's bytes the text the parser reads, in place: a UTF-8
// byte-order mark is dropped and UTF-16 that starts with a byte-order mark is
// converted to UTF-8 (*convertedFrom, when not null, names it). Bytes
// without a byte-order mark that are not UTF-8 were written in the ANSI code
// page of a Windows system: on Windows they are converted from the system's
// (*convertedFrom names it, *codePage, when not null, receives its number,
// in which the text converts back to these bytes), unless they are no text
// in it; elsewhere, and then, they are taken as they are and *notUtf8Line,
// when not null, receives the first line that is not UTF-8.
// Returns empty when the bytes are text the reader takes; otherwise the
// cause, and the bytes hold what could be taken. Not taken: UTF-32, UTF-16
// without a byte-order mark or with a broken character, control bytes other
// than tab, CR, LF, VT and FF, and lines that end in CR alone.
std::string IniTakeText(std::string& bytes, std::string* convertedFrom = nullptr, int* notUtf8Line = nullptr,
                        unsigned* codePage = nullptr);

// The offset of the first byte that is no part of a well-formed UTF-8
// character, or npos.
size_t IniFirstNotUtf8(std::string_view bytes);

namespace ini_text {

// The whitespace that value texts lose at both ends.
inline bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

inline char FoldAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

// Names compare byte by byte with ASCII letters folded.
inline bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i]))
            return false;
    }
    return true;
}

}  // namespace ini_text
