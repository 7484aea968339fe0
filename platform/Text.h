// UTF-8 as the program's texts hold it: where a character is whole, and how a
// message shows bytes of a file that are no UTF-8 (every message is UTF-8,
// whatever the file holds). Pure text work, the same on every host.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The offset of the first byte that is no part of a well-formed UTF-8
// character (overlong forms, surrogates and codes beyond Unicode are not),
// or npos.
size_t FirstNotUtf8(std::string_view bytes);

// The length of the text without the start of a character at its end whose
// remaining bytes are still to come (a lead byte and fewer continuation
// bytes than it announces): where a text handed on in pieces can be cut
// without splitting a character. Bytes that are no UTF-8 are no such start.
size_t WholeCharactersLength(std::string_view bytes);

// A file's text as a message quotes it on one line: UTF-8 characters as
// they are; "\n" and "\r" for line breaks; "\xNN" for control bytes other
// than tabs (with keepTabs false, tabs too) and for each byte that is no
// part of a well-formed UTF-8 character ("\xB0"). The result is UTF-8.
std::string ShownText(std::string_view text, bool keepTabs = true);
