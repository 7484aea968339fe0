/*
 * Converts single values between their INI text and their bytes in memory, as a type word of kind,
 * flags and size directs. Apart from strings, which are copied straight across, both directions
 * pass through an eight-byte little-endian scratch image: TextToValue parses into it and then
 * copies out as many bytes as the size asks for, while ValueToText copies the bytes in and then
 * formats them. Sizes are settled and checked before the caller's memory is touched, so a refused
 * conversion leaves the destination as it was. The parsers do not report bad text; they fall back
 * to a value such as 0 or -1.
 */
#include "ini/IniCodec.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "ini/IniText.h"

namespace {

// Eight bytes hold a 64-bit integer or a double, the widest values the converters produce.
constexpr size_t kScratchSize = 8;

// The scratch value is a little-endian byte image whatever the host's order.
void StoreLittleEndian(unsigned char* scratch, uint64_t value)
{
    for (size_t i = 0; i < kScratchSize; ++i)
        scratch[i] = static_cast<unsigned char>(value >> (8 * i));
}

uint64_t LoadLittleEndian(const unsigned char* scratch)
{
    uint64_t value = 0;
    for (size_t i = 0; i < kScratchSize; ++i)
        value |= static_cast<uint64_t>(scratch[i]) << (8 * i);
    return value;
}

size_t SkipSpaces(std::string_view text, size_t i)
{
    while (i < text.size() && ini_text::IsSpace(text[i]))
        ++i;
    return i;
}

// A non-digit gives -1, so the callers use a test for 0 or more both to read a digit and to find
// the end of the number.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A signed decimal after optional blanks and sign; stops at the first
// non-digit. Overflow wraps (modulo 2^64) instead of being undefined.
uint64_t ParseDecimal64(std::string_view text)
{
    size_t i = SkipSpaces(text, 0);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    uint64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10 + static_cast<uint64_t>(text[i] - '0');
    // Negation in two's complement: "-5" becomes 2^64 - 5, whose low 1, 2, 4 or 8 bytes are each
    // -5 at that width, so the caller can cut it to size.
    return negative ? ~value + 1 : value;
}

// Hexadecimal as a 32-bit unsigned reading gives it: optional blanks, sign and
// "0x"; a magnitude beyond 32 bits saturates; a minus sign negates.
uint32_t ParseHex32(std::string_view text)
{
    size_t i = SkipSpaces(text, 0);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // "0x" counts as a prefix only when a digit follows, as strtoul takes it.
    if (i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') && HexDigit(text[i + 2]) >= 0)
        i += 2;
    uint64_t value = 0;
    bool overflow = false;
    for (; i < text.size() && HexDigit(text[i]) >= 0; ++i) {
        value = value * 16 + static_cast<uint64_t>(HexDigit(text[i]));
        // Clamping here keeps the next round's value * 16 + 15 within 64 bits, however many digits
        // follow.
        if (value > 0xFFFFFFFFull) {
            overflow = true;
            value = 0xFFFFFFFFull;
        }
    }
    // The sign no longer matters after an overflow: "0x1FFFFFFFF" and "-0x1FFFFFFFF" both give
    // 0xFFFFFFFF.
    if (overflow)
        return 0xFFFFFFFFu;
    uint32_t result = static_cast<uint32_t>(value);
    return negative ? ~result + 1 : result;
}

// Like atof, but independent of the process's locale (the window sets one), so
// a file reads the same everywhere.
double ParseReal(std::string_view text)
{
    size_t i = SkipSpaces(text, 0);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // from_chars takes no sign of its own after ours.
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        return 0.0;
    double value = 0.0;
    const char* first = text.data() + i;
    const char* last = text.data() + text.size();
    // Reads the longest number at the start and ignores what follows, so "2.5mm" gives 2.5.
    auto result = std::from_chars(first, last, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        // Too small rounds to zero, too large to infinity, as strtod does.
        std::string_view number(first, static_cast<size_t>(result.ptr - first));
        size_t e = number.find_first_of("eE");
        // from_chars reports one error for both ends of the range and leaves value alone, so the
        // exponent's sign decides: "1e-999" gives 0, "1e999" gives HUGE_VAL.
        bool tiny = e != std::string_view::npos && e + 1 < number.size() && number[e + 1] == '-';
        value = tiny ? 0.0 : HUGE_VAL;
    } else if (result.ec != std::errc()) {
        value = 0.0;
    }
    return negative ? -value : value;
}

std::string FormatFixed6(double value)
{
    // The largest double has 309 digits before the point; with sign, point and six decimals that
    // makes 317 characters.
    char buf[400];
    auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 6);
    if (result.ec != std::errc())
        return std::string();
    return std::string(buf, static_cast<size_t>(result.ptr - buf));
}

int32_t ParseTime(std::string_view text)
{
    // sscanf needs a terminating zero, which a string_view does not promise.
    std::string copy(text);
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // The widths cut the digits apart: "20240131083000" gives 2024, 1, 31, 8, 30 and 0.
    if (std::sscanf(copy.c_str(), "%4d%2d%2d%2d%2d%2d", &year, &month, &day, &hour, &minute, &second) != 6)
        return -1;
    std::tm tm{};
    // std::tm counts years from 1900 and months from 0; FormatTime adds both back.
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // A negative value makes mktime work out whether daylight saving time applies on that date.
    tm.tm_isdst = -1;
    std::time_t t = std::mktime(&tm);
    // Seconds must fit 32 bits, so times beyond January 2038 also read as -1.
    if (t == static_cast<std::time_t>(-1) || t < INT32_MIN || t > INT32_MAX)
        return -1;
    return static_cast<int32_t>(t);
}

std::string FormatTime(int32_t seconds)
{
    std::time_t t = seconds;
    const std::tm* tm = std::localtime(&t);
    if (!tm)
        return std::string();
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d%02d%02d%02d", tm->tm_year + 1900, tm->tm_mon + 1, tm->tm_mday,
                  tm->tm_hour, tm->tm_min, tm->tm_sec);
    return buf;
}

}  // namespace

int TextToValue(std::string_view text, void* dest, size_t destSize, uint32_t type)
{
    const uint32_t kind = IniKind(type);
    size_t size = IniSize(type);
    if (!dest)
        return 0;

    if (kind == INI_STRING) {
        if (destSize == 0)
            return 0;
        // One byte stays free for the terminator. A size of 8 with a 32-byte destination leaves
        // room for 7 characters.
        size_t room = destSize - 1;
        if (size != 0 && size - 1 < room)
            room = size - 1;
        const size_t n = text.size() < room ? text.size() : room;
        char* out = static_cast<char*>(dest);
        std::memcpy(out, text.data(), n);
        out[n] = '\0';
        return 1;
    }

    if (size == 0)
        size = 4;
    // Must come before the fit check, or a one-byte destination would be refused when the type
    // word has no size.
    if (kind == INI_CHAR)
        size = 1;
    if (size > destSize)
        return 0;

    unsigned char scratch[kScratchSize] = {};
    switch (kind) {
    case INI_INTEGER:
        if (IniFlags(type) == INI_HEX)
            StoreLittleEndian(scratch, ParseHex32(text));
        else
            StoreLittleEndian(scratch, ParseDecimal64(text));
        break;
    case INI_REAL: {
        const double value = ParseReal(text);
        if (size == 4) {
            const float f = static_cast<float>(value);
            std::memcpy(scratch, &f, sizeof f);
        } else {
            std::memcpy(scratch, &value, sizeof value);
        }
        break;
    }
    case INI_CHAR:
        scratch[0] = text.empty() ? 0 : static_cast<unsigned char>(text[0]);
        break;
    case INI_BOOL:
        // Whatever else the text holds reads as 0, "1" and "yes" included.
        StoreLittleEndian(scratch, (ini_text::EqualsNoCase(text, "True") || ini_text::EqualsNoCase(text, "T")) ? 1 : 0);
        break;
    case INI_TIME:
        // The cast to 32 unsigned bits stops sign extension: with size 8, a time of -1 is stored
        // as 0x00000000FFFFFFFF.
        StoreLittleEndian(scratch, static_cast<uint32_t>(ParseTime(text)));
        break;
    default:
        break;
    }
    unsigned char* out = static_cast<unsigned char*>(dest);
    // The low bytes come first, so a small size keeps the low part of the value: 300 with size 1
    // is stored as 44.
    const size_t fromScratch = size < kScratchSize ? size : kScratchSize;
    std::memcpy(out, scratch, fromScratch);
    if (size > fromScratch)
        std::memset(out + fromScratch, 0, size - fromScratch);
    return 1;
}

int ValueToText(std::string& text, const void* src, size_t srcSize, uint32_t type)
{
    text.clear();
    const uint32_t kind = IniKind(type);
    size_t size = IniSize(type);
    if (!src)
        return 0;

    if (kind == INI_STRING) {
        const char* s = static_cast<const char*>(src);
        // The search is bounded by srcSize, so the source needs no terminator. The size in the
        // type word plays no part here.
        const void* zero = std::memchr(s, '\0', srcSize);
        text.assign(s, zero ? static_cast<size_t>(static_cast<const char*>(zero) - s) : srcSize);
        return 1;
    }

    if (size == 0)
        size = 4;
    // Only the first byte of a character is used; reading more could run past it.
    if (kind == INI_CHAR)
        size = 1;
    if (size > srcSize)
        return 0;

    // The zeroed upper bytes make short integers unsigned: one byte 0xFF is written as 255, four
    // such bytes as -1.
    unsigned char scratch[kScratchSize] = {};
    if (size <= kScratchSize)
        std::memcpy(scratch, src, size);
    const uint64_t value = LoadLittleEndian(scratch);
    const uint32_t low = static_cast<uint32_t>(value);

    switch (kind) {
    case INI_INTEGER: {
        char buf[32];
        if (IniFlags(type) == INI_HEX)
            std::snprintf(buf, sizeof buf, "0x%x", static_cast<unsigned>(low));
        else if (size == 8)
            std::snprintf(buf, sizeof buf, "%llu", static_cast<unsigned long long>(value));
        else
            std::snprintf(buf, sizeof buf, "%d", static_cast<int>(static_cast<int32_t>(low)));
        text = buf;
        break;
    }
    case INI_REAL:
        if (size == 4) {
            float f;
            std::memcpy(&f, scratch, sizeof f);
            text = FormatFixed6(f);
        } else {
            double d;
            std::memcpy(&d, scratch, sizeof d);
            text = FormatFixed6(d);
        }
        break;
    case INI_CHAR:
        // A zero character gives an empty text, which TextToValue turns back into zero.
        if (scratch[0] != 0)
            text.assign(1, static_cast<char>(scratch[0]));
        break;
    case INI_BOOL:
        text = value != 0 ? "true" : "false";
        break;
    case INI_TIME:
        text = FormatTime(static_cast<int32_t>(low));
        break;
    default:
        break;
    }
    return 1;
}
