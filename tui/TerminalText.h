// Texts on a character screen: the program's UTF-8 as the wide characters
// the terminal library takes, their widths in columns, and lines wrapped to
// a width.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The characters of a UTF-8 text; a byte that starts no well-formed
// character becomes U+FFFD.
std::wstring WideFromUtf8(std::string_view text);
// One character in UTF-8.
std::string Utf8FromWide(wchar_t c);

// Columns a character takes on the terminal (a control character or one the
// locale does not know takes one, as the terminal library shows it).
int CharColumns(wchar_t c);
int TextColumns(std::wstring_view text);

// The longest start of text that fits in `columns` columns.
std::wstring FitColumns(std::wstring_view text, int columns);

// The text cut into lines of at most `columns` columns: at its line ends,
// and at blanks where a line would be longer (a word longer than a line is
// cut where it must be).
std::vector<std::wstring> WrapText(std::string_view text, int columns);

// Where the UTF-8 characters of text start: the byte offset of the
// character before / after the one at `at` (clamped to the text).
size_t PreviousCharacter(const std::string& text, size_t at);
size_t NextCharacter(const std::string& text, size_t at);

// Case-insensitive search of ASCII letters: whether `needle` occurs in `text`.
bool ContainsNoCase(std::string_view text, std::string_view needle);
