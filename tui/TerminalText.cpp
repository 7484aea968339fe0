/*
 * Turns UTF-8 into wide characters and back, and measures and cuts text by the columns it takes on
 * a terminal. WrapText decodes its text first, then measures it with TextColumns and cuts it with
 * FitColumns; both count through CharColumns, so wrapping and cutting agree on widths. The
 * functions that step from character to character work on byte offsets in the UTF-8 text instead.
 * Nothing is kept between calls.
 */
#include "tui/TerminalText.h"

#include <wchar.h>

#include <algorithm>
#include <cctype>

namespace {

constexpr wchar_t REPLACEMENT = 0xFFFD;

bool IsContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

}  // namespace

std::wstring WideFromUtf8(std::string_view text)
{
    std::wstring out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length, and 0 marks a byte that can start no character. For E2
        // 82 AC the length is 3 and the code grows from 0x2 to 0x82 to 0x20AC.
        int length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        unsigned long code = length == 1 ? c : length == 2 ? (c & 0x1F) : length == 3 ? (c & 0x0F) : (c & 0x07);
        bool good = length > 0 && i + length <= text.size();
        for (int k = 1; good && k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            good = IsContinuation(next);
            code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past Unicode are no characters.
        static const unsigned long least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (good && (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)))
            good = false;
        // Going on by one byte, not by the length, lets the next byte start a character of its
        // own: E2 41 becomes U+FFFD and 'A'.
        if (!good) {
            out.push_back(REPLACEMENT);
            ++i;
            continue;
        }
        out.push_back(static_cast<wchar_t>(code));
        i += static_cast<size_t>(length);
    }
    return out;
}

std::string Utf8FromWide(wchar_t c)
{
    const unsigned long code = static_cast<unsigned long>(c);
    std::string out;
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
    return out;
}

int CharColumns(wchar_t c)
{
    const int width = wcwidth(c);
    return width < 0 ? 1 : width;
}

int TextColumns(std::wstring_view text)
{
    int columns = 0;
    for (wchar_t c : text)
        columns += CharColumns(c);
    return columns;
}

std::wstring FitColumns(std::wstring_view text, int columns)
{
    std::wstring out;
    int used = 0;
    for (wchar_t c : text) {
        const int width = CharColumns(c);
        // A two-column character that would cross the edge is left out, so three of them in 5
        // columns give two.
        if (used + width > columns)
            break;
        used += width;
        out.push_back(c);
    }
    return out;
}

std::vector<std::wstring> WrapText(std::string_view text, int columns)
{
    std::vector<std::wstring> lines;
    columns = std::max(columns, 1);
    const std::wstring wide = WideFromUtf8(text);
    size_t start = 0;
    while (start <= wide.size()) {
        size_t end = wide.find(L'\n', start);
        if (end == std::wstring::npos)
            end = wide.size();
        std::wstring line = wide.substr(start, end - start);
        if (!line.empty() && line.back() == L'\r')
            line.pop_back();
        while (TextColumns(line) > columns) {
            const std::wstring fits = FitColumns(line, columns);
            size_t cut = fits.size();
            // The search begins one past what fits, so a blank right after the edge counts: "one
            // two three" in 7 columns gives "one two" and "three", in 6 columns "one", "two" and
            // "three".
            const size_t blank = line.rfind(L' ', cut);
            if (blank != std::wstring::npos && blank > 0 && blank <= cut)
                cut = blank;
            // A two-column character does not fit a line of one column; without this step nothing
            // would be cut off and the loop would not end.
            if (cut == 0)
                cut = 1;
            lines.push_back(line.substr(0, cut));
            size_t rest = cut;
            while (rest < line.size() && line[rest] == L' ')
                ++rest;
            line.erase(0, rest);
        }
        lines.push_back(line);
        if (end == wide.size())
            break;
        // A text that ends with a line end gets an empty last line, as an empty text gives one
        // empty line.
        start = end + 1;
    }
    return lines;
}

size_t PreviousCharacter(const std::string& text, size_t at)
{
    at = std::min(at, text.size());
    if (at == 0)
        return 0;
    // Steps back over continuation bytes to the lead byte: in 61 C3 A9, from 3 over 2 to 1.
    --at;
    while (at > 0 && IsContinuation(static_cast<unsigned char>(text[at])))
        --at;
    return at;
}

size_t NextCharacter(const std::string& text, size_t at)
{
    if (at >= text.size())
        return text.size();
    ++at;
    while (at < text.size() && IsContinuation(static_cast<unsigned char>(text[at])))
        ++at;
    return at;
}

bool ContainsNoCase(std::string_view text, std::string_view needle)
{
    const auto same = [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    };
    // An empty needle is found in a text that is not empty.
    return std::search(text.begin(), text.end(), needle.begin(), needle.end(), same) != text.end();
}
