#include "platform/Text.h"

#include <cstdint>
#include <cstdio>

namespace {

// The number of bytes of the well-formed UTF-8 character at i (1 for ASCII),
// 0 when none starts there. *incomplete, when not null, is set when what
// starts there is a character cut short by the end of the bytes.
size_t CharacterAt(std::string_view bytes, size_t i, bool* incomplete = nullptr)
{
    if (incomplete)
        *incomplete = false;
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x80)
        return 1;
    size_t width = 0;
    uint32_t code = 0;
    if ((c & 0xE0) == 0xC0)
        width = 2, code = c & 0x1F;
    else if ((c & 0xF0) == 0xE0)
        width = 3, code = c & 0x0F;
    else if ((c & 0xF8) == 0xF0)
        width = 4, code = c & 0x07;
    else
        return 0;
    const size_t available = bytes.size() - i;
    for (size_t k = 1; k < width; ++k) {
        if (k == available) {
            // Cut short: a start only when what is there can still become a character.
            if (incomplete) {
                const uint32_t least = width == 2 ? 0x80 : width == 3 ? 0x800 : 0x10000;
                const uint32_t shift = static_cast<uint32_t>(6 * (width - k));
                const uint32_t low = code << shift;
                const uint32_t high = low | ((1u << shift) - 1);
                *incomplete = high >= least && low <= 0x10FFFF && !(low >= 0xD800 && high <= 0xDFFF);
            }
            return 0;
        }
        const unsigned char t = static_cast<unsigned char>(bytes[i + k]);
        if ((t & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (t & 0x3F);
    }
    const uint32_t least = width == 2 ? 0x80 : width == 3 ? 0x800 : 0x10000;
    if (code < least || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
        return 0;
    return width;
}

void AppendEscaped(std::string& out, unsigned char byte)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\x%02X", byte);
    out += buf;
}

}  // namespace

size_t FirstNotUtf8(std::string_view bytes)
{
    for (size_t i = 0; i < bytes.size();) {
        const size_t width = CharacterAt(bytes, i);
        if (width == 0)
            return i;
        i += width;
    }
    return std::string_view::npos;
}

size_t WholeCharactersLength(std::string_view bytes)
{
    // A character is at most four bytes: only the last three can start a cut one.
    const size_t from = bytes.size() > 3 ? bytes.size() - 3 : 0;
    for (size_t i = from; i < bytes.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if ((c & 0xC0) != 0xC0)
            continue;  // ASCII or a continuation byte
        bool incomplete = false;
        if (CharacterAt(bytes, i, &incomplete) == 0 && incomplete)
            return i;
    }
    return bytes.size();
}

std::string ShownText(std::string_view text, bool keepTabs)
{
    std::string shown;
    shown.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const unsigned char u = static_cast<unsigned char>(text[i]);
        if (u >= 0x80) {
            const size_t width = CharacterAt(text, i);
            if (width == 0) {
                AppendEscaped(shown, u);
                ++i;
            } else {
                shown.append(text.substr(i, width));
                i += width;
            }
            continue;
        }
        if (u == '\n')
            shown += "\\n";
        else if (u == '\r')
            shown += "\\r";
        else if ((u < 0x20 && !(keepTabs && u == '\t')) || u == 0x7F)
            AppendEscaped(shown, u);
        else
            shown.push_back(static_cast<char>(u));
        ++i;
    }
    return shown;
}
