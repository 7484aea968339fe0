/*
 * Turns the raw bytes of an INI file into UTF-8 text in place, or says why they cannot be taken.
 * IniTakeText looks for a byte-order mark first, then for NUL bytes, then for malformed UTF-8, and
 * follows at most one of these branches. Whatever text that leaves is then scanned for control
 * bytes and for lines that end in CR alone. The local helpers encode single characters, convert
 * UTF-16, and recognise wide encodings by where their NUL bytes fall.
 */
#include "ini/IniText.h"

#include <cstdint>
#include <cstdio>

#include "platform/Files.h"
#include "platform/Text.h"

namespace {

// Nothing is checked here: the caller passes a code point up to 0x10FFFF that is no surrogate. For
// example, 0x20AC takes the three-byte form and gives E2 82 AC.
void AppendUtf8(std::string& out, uint32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The number of the line that holds the byte at offset.
size_t LineAt(std::string_view text, size_t offset)
{
    // Lines count from 1. The loop stops before offset, so a newline byte belongs to the line it
    // ends.
    size_t line = 1;
    for (size_t i = 0; i < offset && i < text.size(); ++i)
        line += text[i] == '\n' ? 1 : 0;
    return line;
}

// UTF-16 code units (after the byte-order mark) as UTF-8. Returns the cause
// when a character is broken; it becomes U+FFFD so the rest still reads.
std::string Utf16ToUtf8(std::string_view units, bool bigEndian, std::string& out)
{
    std::string cause;
    auto unitAt = [&](size_t i) -> uint32_t {
        const uint32_t a = static_cast<unsigned char>(units[i]);
        const uint32_t b = static_cast<unsigned char>(units[i + 1]);
        return bigEndian ? (a << 8) | b : (b << 8) | a;
    };
    // An odd last byte is left out, because unitAt reads two bytes: 5 bytes give an end of 4. The
    // remainder is reported after the loop.
    const size_t end = units.size() & ~size_t{1};
    for (size_t i = 0; i < end;) {
        const uint32_t unit = unitAt(i);
        i += 2;
        // A high surrogate counts only together with a low one right after it. D83D DE00 gives
        // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (unit >= 0xD800 && unit <= 0xDBFF && i < end) {
            const uint32_t low = unitAt(i);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                i += 2;
                AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                continue;
            }
        }
        // A surrogate without its partner ends up here. The unit after a lone high surrogate has
        // not been consumed, so the next round reads it as a character of its own.
        if (unit >= 0xD800 && unit <= 0xDFFF) {
            // Only the first broken character is named. out holds just the text before it, so
            // counting its newlines gives the line.
            if (cause.empty())
                cause = "is UTF-16 with a broken character on line " + std::to_string(LineAt(out, out.size()));
            AppendUtf8(out, 0xFFFD);
            continue;
        }
        AppendUtf8(out, unit);
    }
    if (end != units.size() && cause.empty())
        cause = "is UTF-16 but ends in the middle of a character";
    return cause;
}

// "UTF-32" or "UTF-16" when the NUL bytes at the start fall as they do in
// text of that encoding without a byte-order mark; null otherwise.
const char* WideEncodingWithoutMark(std::string_view bytes)
{
    // The first 4096 bytes decide, however long the file is.
    const size_t n = bytes.size() < 4096 ? bytes.size() : 4096;
    auto zero = [&](size_t i) { return bytes[i] == '\0'; };
    size_t quads = 0, little = 0, big = 0;
    for (size_t i = 0; i + 4 <= n; i += 4, ++quads) {
        little += !zero(i) && zero(i + 1) && zero(i + 2) && zero(i + 3);
        big += zero(i) && zero(i + 1) && zero(i + 2) && !zero(i + 3);
    }
    // More than half of the groups must fit one byte order, so a few stray NUL bytes do not make a
    // text count as wide: of 10 groups, 6 have to fit.
    if (quads > 0 && 2 * (little > big ? little : big) > quads)
        return "UTF-32";
    size_t pairs = 0;
    little = big = 0;
    for (size_t i = 0; i + 2 <= n; i += 2, ++pairs) {
        little += !zero(i) && zero(i + 1);
        big += zero(i) && !zero(i + 1);
    }
    if (pairs > 0 && 2 * (little > big ? little : big) > pairs)
        return "UTF-16";
    return nullptr;
}

bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

size_t IniFirstNotUtf8(std::string_view bytes)
{
    return FirstNotUtf8(bytes);
}

std::string IniTakeText(std::string& bytes, std::string* convertedFrom, int* notUtf8Line, unsigned* codePage)
{
    // The outputs are reset before the first return, so a caller never sees values from an earlier
    // file.
    if (convertedFrom)
        convertedFrom->clear();
    if (notUtf8Line)
        *notUtf8Line = 0;
    if (codePage)
        *codePage = 0;
    // This test must come before the UTF-16 one, since FF FE 00 00 also starts with the UTF-16
    // mark FF FE. The explicit length 4 keeps the NUL bytes in the prefix; without it the second
    // prefix would be empty and match every file.
    if (StartsWith(bytes, std::string_view("\xFF\xFE\0\0", 4)) || StartsWith(bytes, std::string_view("\0\0\xFE\xFF", 4)))
        return "is UTF-32 text, which the reader cannot take (save it as UTF-8)";
    if (StartsWith(bytes, "\xEF\xBB\xBF")) {
        bytes.erase(0, 3);
    } else if (StartsWith(bytes, "\xFF\xFE") || StartsWith(bytes, "\xFE\xFF")) {
        const bool bigEndian = bytes[0] == '\xFE';
        std::string text;
        const std::string cause = Utf16ToUtf8(std::string_view(bytes).substr(2), bigEndian, text);
        // Swapped in before the cause is checked, so that bytes holds the converted text even when
        // a character was broken.
        bytes.swap(text);
        if (convertedFrom)
            *convertedFrom = bigEndian ? "UTF-16BE" : "UTF-16LE";
        if (!cause.empty())
            return cause;
    } else if (bytes.find('\0') != std::string::npos) {
        // When the NUL bytes fit no wide encoding, control goes on to the scan below, which
        // reports the first control byte and its line.
        if (const char* wide = WideEncodingWithoutMark(bytes))
            return std::string("looks like ") + wide + " text without a byte-order mark, which the reader cannot take " +
                   "(save it as UTF-8)";
    } else if (const size_t bad = IniFirstNotUtf8(bytes); bad != std::string::npos) {
        // The file says nothing of its encoding: what is not UTF-8 was
        // written in a Windows system's ANSI code page.
        std::string text;
        std::string name;
        const unsigned page = SystemAnsiCodePage();
        // A failed conversion is no error here: bytes stays as it was, the line is noted, and the
        // function can still return empty.
        if (page != 0 && AnsiToUtf8(bytes, text, page, &name)) {
            bytes.swap(text);
            if (convertedFrom)
                *convertedFrom = name;
            if (codePage)
                *codePage = page;
        } else if (notUtf8Line) {
            *notUtf8Line = static_cast<int>(LineAt(bytes, bad));
        }
    }
    // Runs on the converted text, so line numbers refer to that. The range from tab to CR covers
    // LF, VT and FF too; bytes from 0x80 up pass.
    for (size_t i = 0; i < bytes.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if ((c < 0x20 && !(c >= '\t' && c <= '\r')) || c == 0x7F) {
            char code[8];
            std::snprintf(code, sizeof code, "0x%02X", c);
            return std::string("holds bytes that are not text: ") +
                   (c == 0 ? std::string("a NUL byte") : "the control byte " + std::string(code)) + " on line " +
                   std::to_string(LineAt(bytes, i));
        }
    }
    // One LF anywhere is enough to pass, and so is a single CR as the very last byte: "a=1\r" is
    // taken, "a=1\rb=2" is not.
    const size_t cr = bytes.find('\r');
    if (bytes.find('\n') == std::string::npos && cr != std::string::npos && cr + 1 < bytes.size())
        return "its lines end in CR alone; the format takes CR LF or LF";
    return std::string();
}
