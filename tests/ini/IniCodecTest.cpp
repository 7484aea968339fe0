// Typed values: conversions both ways, bounded destinations, the typed access
// operations and tables.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <ctime>
#include <string>

#include "ini/IniCodec.h"
#include "ini/IniFile.h"
#include "ini/IniOps.h"

namespace {

// Checks the conversions between text and typed values in memory, first TextToValue and
// ValueToText alone, then the same conversions behind the value and table functions of a CIniFile
// document. A type word from IniType names the kind, the format and the size, while a separate
// buffer size bounds what may be read or written. The two parameterized suites take their rows
// from ReadCase and WriteCase, which hold values as little-endian images so that single bytes can
// be compared. The later tests each build their own documents, and several pass them through text
// and read them back.
struct ReadCase {
    uint32_t type;
    const char* text;
    uint64_t value;  // expected little-endian image of the bytes written
    size_t bytes;    // how many bytes are written
};

class TextToValueCases : public ::testing::TestWithParam<ReadCase> {};

TEST_P(TextToValueCases, WritesExactlyTheValueBytes)
{
    const ReadCase& c = GetParam();
    unsigned char buffer[8];
    // The fill shows which bytes were touched. For kInt8 and "300", which is 0x12C, buffer[0] must
    // be 0x2C and the other seven bytes must still be 0xAA.
    std::memset(buffer, 0xAA, sizeof buffer);
    // Text that holds no value, such as "abc" or "", is no failure: the result is still 1 and zero
    // is written.
    ASSERT_EQ(TextToValue(c.text, buffer, sizeof buffer, c.type), 1);
    for (size_t i = 0; i < sizeof buffer; ++i) {
        const unsigned char expected = i < c.bytes ? static_cast<unsigned char>(c.value >> (8 * i)) : 0xAA;
        EXPECT_EQ(buffer[i], expected) << "text \"" << c.text << "\", byte " << i;
    }
}

// Where the size is left out or 0, these kinds take four bytes, as the cases below expect.
constexpr uint32_t kBool = IniType(INI_BOOL);
constexpr uint32_t kHex = IniType(INI_INTEGER, INI_HEX);
constexpr uint32_t kInt8 = IniType(INI_INTEGER, 0, 1);
constexpr uint32_t kInt32 = IniType(INI_INTEGER);
constexpr uint32_t kInt64 = IniType(INI_INTEGER, 0, 8);

// A bool is true only for "t" or "true" in any case, so "1" and "yes" give 0. Numbers skip leading
// blanks and stop at the first character that does not fit. Decimal values too wide for their size
// keep the low bytes, but hexadecimal ones stop at 0xFFFFFFFF, even with eight bytes to fill:
// "fffffffff" gives 0xFFFFFFFF. A kind that is not known writes four zero bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextToValueCases,
    ::testing::Values(ReadCase{kBool, "true", 1, 4}, ReadCase{kBool, "TRUE", 1, 4}, ReadCase{kBool, "t", 1, 4},
                      ReadCase{kBool, "True", 1, 4}, ReadCase{kBool, "1", 0, 4}, ReadCase{kBool, "yes", 0, 4},
                      ReadCase{kBool, "", 0, 4}, ReadCase{kBool, "tru", 0, 4}, ReadCase{kBool, "false", 0, 4},
                      ReadCase{IniType(INI_BOOL, 0, 1), "T", 1, 1},
                      ReadCase{kHex, "0xff", 255, 4}, ReadCase{kHex, "ff", 255, 4}, ReadCase{kHex, " 0XFFg", 255, 4},
                      ReadCase{kHex, "0x", 0, 4}, ReadCase{kHex, "zz", 0, 4},
                      ReadCase{kHex, "123456789", 0xFFFFFFFFu, 4}, ReadCase{kHex, "-1", 0xFFFFFFFFu, 4},
                      ReadCase{IniType(INI_INTEGER, INI_HEX, 8), "fffffffff", 0xFFFFFFFFu, 8},
                      ReadCase{kInt64, "-1", ~0ull, 8}, ReadCase{kInt64, "18446744073709551615", ~0ull, 8},
                      ReadCase{kInt64, "  +42abc", 42, 8}, ReadCase{kInt64, "abc", 0, 8},
                      ReadCase{kInt32, "-1", 0xFFFFFFFFu, 4}, ReadCase{kInt32, "2147483648", 0x80000000u, 4},
                      ReadCase{kInt8, "200", 200, 1}, ReadCase{kInt8, "300", 0x2C, 1},
                      ReadCase{IniType(INI_CHAR), "xyz", 'x', 1}, ReadCase{IniType(INI_CHAR), "", 0, 1},
                      ReadCase{IniType(9), "anything", 0, 4}));

struct WriteCase {
    uint32_t type;
    uint64_t value;  // little-endian image of the source
    const char* text;
};

class ValueToTextCases : public ::testing::TestWithParam<WriteCase> {};

TEST_P(ValueToTextCases, GivesText)
{
    const WriteCase& c = GetParam();
    // All eight bytes are filled, even for narrower types, so reading too many would show: kInt8
    // with 0xFFFF must give "255", not "65535".
    unsigned char source[8];
    for (size_t i = 0; i < sizeof source; ++i)
        source[i] = static_cast<unsigned char>(c.value >> (8 * i));
    // Old text that must be replaced, also where the result is empty, as for a zero character or
    // an unknown kind.
    std::string text = "stale";
    ASSERT_EQ(ValueToText(text, source, sizeof source, c.type), 1);
    EXPECT_EQ(text, c.text);
}

// Of the decimal integers, those of four bytes are written signed, so 0xFFFFFFFF gives "-1", while
// those of one, two and eight bytes are unsigned. Hexadecimal output keeps the low 32 bits, so
// 0x1000000FF gives "0xff". A bool looks at all the bytes of its size: 0x100 is true in four bytes
// and false in one.
INSTANTIATE_TEST_SUITE_P(
    Cases, ValueToTextCases,
    ::testing::Values(WriteCase{kHex, 255, "0xff"}, WriteCase{IniType(INI_INTEGER, INI_HEX, 8), 0x1000000FFull, "0xff"},
                      WriteCase{kInt64, ~0ull, "18446744073709551615"}, WriteCase{kInt8, 200, "200"},
                      WriteCase{kInt8, 0xFFFF, "255"}, WriteCase{IniType(INI_INTEGER, 0, 2), 0xFFFFFFFF, "65535"},
                      WriteCase{kInt32, 0xFFFFFFFF, "-1"}, WriteCase{kInt32, 0x7FFFFFFF00000007ull, "7"},
                      WriteCase{IniType(INI_CHAR), 'Q' | 0xFF00, "Q"}, WriteCase{IniType(INI_CHAR), 0, ""},
                      WriteCase{kBool, 0, "false"}, WriteCase{kBool, 0x100, "true"},
                      WriteCase{IniType(INI_BOOL, 0, 1), 0x100, "false"}, WriteCase{IniType(7), 12345, ""}));

TEST(IniReal, FixedSixDigitsBothWays)
{
    std::string text;
    const float tenth = 0.1f;
    ValueToText(text, &tenth, sizeof tenth, IniType(INI_REAL));
    EXPECT_EQ(text, "0.100000");
    // Six digits after the point are all that is kept, so a value this small is written as zero
    // and cannot be read back.
    const double tiny = 0.0000004;
    ValueToText(text, &tiny, sizeof tiny, IniType(INI_REAL, 0, 8));
    EXPECT_EQ(text, "0.000000");
    const double big = -12345678.5;
    ValueToText(text, &big, sizeof big, IniType(INI_REAL, 0, 8));
    EXPECT_EQ(text, "-12345678.500000");

    float f = 9;
    TextToValue("0.1", &f, sizeof f, IniType(INI_REAL));
    EXPECT_EQ(f, 0.1f);
    double d = 9;
    TextToValue(" -2.5x", &d, sizeof d, IniType(INI_REAL, 0, 8));
    EXPECT_EQ(d, -2.5);
    TextToValue("abc", &d, sizeof d, IniType(INI_REAL, 0, 8));
    EXPECT_EQ(d, 0.0);
    // A number out of range is still stored: too large gives infinity, too small gives zero.
    TextToValue("1e999", &d, sizeof d, IniType(INI_REAL, 0, 8));
    EXPECT_TRUE(std::isinf(d));
    TextToValue("1e-999", &d, sizeof d, IniType(INI_REAL, 0, 8));
    EXPECT_EQ(d, 0.0);
}

TEST(IniTime, LocalCalendarTimeRoundTrip)
{
    std::tm tm{};
    // tm_year counts from 1900 and tm_mon from 0, so 121 and 2 come out as "202103" in the text.
    tm.tm_year = 2021 - 1900;
    tm.tm_mon = 2;
    tm.tm_mday = 3;
    tm.tm_hour = 4;
    tm.tm_min = 5;
    tm.tm_sec = 6;
    // Lets mktime work out whether daylight saving time applies, so the test does not depend on
    // the time zone's rules for that day.
    tm.tm_isdst = -1;
    const int32_t seconds = static_cast<int32_t>(std::mktime(&tm));

    std::string text;
    ValueToText(text, &seconds, sizeof seconds, IniType(INI_TIME));
    EXPECT_EQ(text, "20210303040506");
    int32_t back = 0;
    TextToValue(text, &back, sizeof back, IniType(INI_TIME));
    EXPECT_EQ(back, seconds);

    // Texts without all six fields have no time.
    TextToValue("2021", &back, sizeof back, IniType(INI_TIME));
    EXPECT_EQ(back, -1);
    TextToValue("", &back, sizeof back, IniType(INI_TIME));
    EXPECT_EQ(back, -1);
}

TEST(IniStrings, CutToTheSmallerOfSizeAndDestination)
{
    char field[8];
    std::memset(field, 'Z', sizeof field);
    // The limit counts the terminating zero: size 4 leaves three characters although the field has
    // room for eight.
    TextToValue("abcdef", field, sizeof field, IniType(INI_STRING, 0, 4));
    EXPECT_STREQ(field, "abc");
    EXPECT_EQ(field[4], 'Z');  // nothing beyond the terminating zero
    // A plain INI_STRING names no size, so the destination alone sets the limit: 3 bytes hold "ab"
    // and the zero.
    TextToValue("abcdefghijk", field, 3, INI_STRING);
    EXPECT_STREQ(field, "ab");
    TextToValue("abcdefghijk", field, sizeof field, INI_STRING);
    EXPECT_STREQ(field, "abcdefg");

    std::string text;
    // No terminating zero, so the reading has to stop at the given size of 3.
    const char unterminated[3] = {'x', 'y', 'z'};
    ValueToText(text, unterminated, sizeof unterminated, INI_STRING);
    EXPECT_EQ(text, "xyz");
}

TEST(IniBounds, NoConversionRunsPastItsBuffer)
{
    unsigned char small[4] = {1, 2, 3, 4};
    // Eight bytes do not fit into four: the call fails and writes nothing, not even the part that
    // would fit.
    EXPECT_EQ(TextToValue("5", small, sizeof small, kInt64), 0);
    EXPECT_EQ(small[0], 1);
    // With no bytes at all there is no room even for the terminating zero.
    EXPECT_EQ(TextToValue("5", small, 0, INI_STRING), 0);

    std::string text = "stale";
    EXPECT_EQ(ValueToText(text, small, sizeof small, kInt64), 0);
    // A failed conversion empties the text, so the caller is not left with the old one.
    EXPECT_EQ(text, "");
    // A character needs one byte, whatever size the type word names.
    const char c = 'k';
    EXPECT_EQ(ValueToText(text, &c, 1, IniType(INI_CHAR)), 1);
    EXPECT_EQ(text, "k");

    CIniFile doc;
    EXPECT_EQ(IniSetValue(doc, "S", "k", 0, small, sizeof small, kInt64), 0);
    // The failed set has already created section "S", but no key is added to it.
    EXPECT_EQ(doc.Section(0)->KeyCount(), 0);
}

// Every kind written through the access operations, saved as text, parsed
// again and read back.
TEST(IniRoundTrip, EveryKind)
{
    struct Values {
        // The bits of -100 are 0x9C, so the text holds 156, and reading that into one byte gives
        // -100 again.
        int8_t i8 = -100;
        uint16_t u16 = 65000;
        int32_t i32 = -2000000000;
        int64_t i64 = -9000000000000000000LL;
        uint32_t hex = 0xDEADBEEF;
        float f = 1.5f;
        // Real values are saved with six digits after the point. This one needs four and f needs
        // one, so both come back exactly equal.
        double d = -1234.0625;
        char c = '#';
        int32_t b = 1;
        int32_t t = 1700000000;
        // A comma separates the values of a key and a line break ends its line, so both must be
        // escaped in the saved text to come back as part of one value.
        char s[16] = "a, b\r\nc ";
    } in, out;
    // The member defaults above have filled out as well. Without this, a field that is never read
    // back would still equal the one in in.
    std::memset(static_cast<void*>(&out), 0, sizeof out);

    // Each row drives both the writing and the reading loop. A new member of Values needs a row
    // here and a comparison at the end.
    const struct {
        const char* key;
        size_t offset;
        size_t size;
        uint32_t type;
    } fields[] = {
        {"i8", offsetof(Values, i8), 1, IniType(INI_INTEGER, 0, 1)},
        {"u16", offsetof(Values, u16), 2, IniType(INI_INTEGER, 0, 2)},
        {"i32", offsetof(Values, i32), 4, IniType(INI_INTEGER)},
        {"i64", offsetof(Values, i64), 8, IniType(INI_INTEGER, 0, 8)},
        {"hex", offsetof(Values, hex), 4, IniType(INI_INTEGER, INI_HEX)},
        {"f", offsetof(Values, f), 4, IniType(INI_REAL)},
        {"d", offsetof(Values, d), 8, IniType(INI_REAL, 0, 8)},
        {"c", offsetof(Values, c), 1, IniType(INI_CHAR)},
        {"b", offsetof(Values, b), 4, IniType(INI_BOOL)},
        {"t", offsetof(Values, t), 4, IniType(INI_TIME)},
        {"s", offsetof(Values, s), 16, IniType(INI_STRING, 0, 16)},
    };

    CIniFile doc;
    for (const auto& f : fields) {
        ASSERT_EQ(IniSetValue(doc, "Kinds", f.key, 0, reinterpret_cast<const char*>(&in) + f.offset, f.size, f.type), 1)
            << f.key;
    }
    CIniFile back;
    back.Parse(doc.ToText());
    for (const auto& f : fields) {
        // The section was written as "Kinds": names are found whatever their case.
        ASSERT_EQ(IniGetValue(back, "KINDS", f.key, 0, reinterpret_cast<char*>(&out) + f.offset, f.size, f.type), 1)
            << f.key;
    }
    // An 8-bit value is written zero-extended and reads back to the same bits.
    EXPECT_EQ(out.i8, in.i8);
    EXPECT_EQ(out.u16, in.u16);
    EXPECT_EQ(out.i32, in.i32);
    EXPECT_EQ(out.i64, in.i64);
    EXPECT_EQ(out.hex, in.hex);
    EXPECT_EQ(out.f, in.f);
    EXPECT_EQ(out.d, in.d);
    EXPECT_EQ(out.c, in.c);
    EXPECT_EQ(out.b, in.b);
    EXPECT_EQ(out.t, in.t);
    // The trailing blank is trimmed away unless the text is quoted.
    EXPECT_STREQ(out.s, "a, b\r\nc");
}

TEST(IniValues, MissingItemsLeaveTheDestinationAndSetsFillGaps)
{
    CIniFile doc;
    doc.Parse("[S]\nk=1\n");
    int32_t value = 77;
    // Values are counted from 0, so "k=1" has no value 1. A missing value, key or section gives 0
    // and leaves the destination alone.
    EXPECT_EQ(IniGetValue(doc, "S", "k", 1, &value, sizeof value, kInt32), 0);
    EXPECT_EQ(IniGetValue(doc, "S", "x", 0, &value, sizeof value, kInt32), 0);
    EXPECT_EQ(IniGetValue(doc, "T", "k", 0, &value, sizeof value, kInt32), 0);
    EXPECT_EQ(value, 77);

    // An empty key name creates the section and nothing else.
    EXPECT_EQ(IniSetValue(doc, "New", "", 0, &value, sizeof value, kInt32), 1);
    EXPECT_EQ(doc.ToText(), "[S]\r\nk=1\r\n\r\n[New]\r\n");

    const char v[] = "v";
    // The key has one value, so setting number 3 fills 1 and 2 with empty ones. sizeof v counts
    // the terminating zero, which does not become part of the value.
    EXPECT_EQ(IniSetValue(doc, "S", "k", 3, v, sizeof v, INI_STRING), 1);
    EXPECT_EQ(doc.Section(0)->Key(0)->m_values, (std::vector<std::string>{"1", "", "", "v"}));
}

TEST(IniQuoted, QuotesKeepBlanksAndOnePairIsRemoved)
{
    CIniFile doc;
    doc.SetQuotedString("S", "padded", 0, "  two blanks each side  ");
    doc.SetQuotedString("S", "comma", 0, "a,b");
    doc.SetQuotedString("Only", "", 0, "ignored");
    // The quotes keep the outer blanks from being trimmed when the text is parsed. They do not
    // protect a comma, which is written as %44 even inside them.
    EXPECT_EQ(doc.ToText(), "[S]\r\npadded=\"  two blanks each side  \"\r\ncomma=\"a%44b\"\r\n\r\n[Only]\r\n");

    CIniFile back;
    // Quotes are removed only as a pair and only once: a single opening quote stays, and two pairs
    // leave one.
    back.Parse(doc.ToText() + "[More]\nempty=\"\"\none=\"x\nplain=text\ninner=\"\"a\"\"\n");
    std::string text;
    back.GetQuotedString("s", "PADDED", 0, text);
    EXPECT_EQ(text, "  two blanks each side  ");
    back.GetQuotedString("S", "comma", 0, text);
    EXPECT_EQ(text, "a,b");
    back.GetQuotedString("More", "empty", 0, text);
    EXPECT_EQ(text, "");
    back.GetQuotedString("More", "one", 0, text);
    EXPECT_EQ(text, "\"x");
    back.GetQuotedString("More", "plain", 0, text);
    EXPECT_EQ(text, "text");
    back.GetQuotedString("More", "inner", 0, text);
    EXPECT_EQ(text, "\"a\"");
    text = "stale";
    back.GetQuotedString("More", "missing", 0, text);
    // Unlike IniGetValue, which leaves its destination alone, this empties the text when the key
    // is missing.
    EXPECT_EQ(text, "");
}

// The members must keep the order and widths of the field list in the test below: 8, 4 and 4
// bytes. name has room for three letters and the zero.
struct Row {
    double ratio;
    int32_t id;
    char name[4];
};
static_assert(sizeof(Row) == 16, "rows lie back to back without padding");

TEST(IniTables, WrittenRowsReadBackInOrder)
{
    // The fields give widths and no offsets, so each begins where the one before ends: at 0, 8 and
    // 12. The width also sets the size of the value, which is why a plain INI_REAL is handled as a
    // double here. The entry of zeros ends the list.
    const IniField fields[] = {{8, IniType(INI_REAL)}, {4, IniType(INI_INTEGER)}, {4, INI_STRING}, {0, 0}};
    const Row rows[3] = {{0.5, 1, "one"}, {1.5, -2, "two"}, {2.5, 3, "six"}};

    CIniFile doc;
    // The result for written rows is 0, not their number. The keys are numbered from 1 with four
    // digits.
    EXPECT_EQ(IniSetTable(doc, "T", "Row", rows, sizeof rows, 3, fields), 0);
    EXPECT_EQ(doc.ToText(), "[T]\r\nRow0001=0.500000,1,one\r\nRow0002=1.500000,-2,two\r\nRow0003=2.500000,3,six\r\n");

    Row back[5];
    std::memset(back, 0, sizeof back);
    // The result is the number of rows read: three, although there is room for five.
    EXPECT_EQ(IniGetTable(doc, "T", back, sizeof back, 5, fields), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(back[i].ratio, rows[i].ratio);
        EXPECT_EQ(back[i].id, rows[i].id);
        EXPECT_STREQ(back[i].name, rows[i].name);
    }
    EXPECT_EQ(IniGetTable(doc, "missing", back, sizeof back, 5, fields), 0);
    // A destination with room for two rows gets two.
    EXPECT_EQ(IniGetTable(doc, "T", back, 2 * sizeof(Row), 5, fields), 2);
    // Nothing is written for no rows, and a source is not read beyond its size.
    CIniFile other;
    EXPECT_EQ(IniSetTable(other, "U", "Row", rows, sizeof rows, 0, fields), 0);
    // The source covers one row of 16 bytes, so one of the three is written, and the result is 0
    // as before.
    EXPECT_EQ(IniSetTable(other, "U", "Row", rows, sizeof(Row), 3, fields), 0);
    EXPECT_EQ(other.ToText(), "[U]\r\nRow0001=0.500000,1,one\r\n");
}

TEST(IniTables, MissingValuesLeaveFieldsUntouched)
{
    const IniField fields[] = {{4, IniType(INI_INTEGER)}, {4, IniType(INI_INTEGER)}, {0, 0}};
    CIniFile doc;
    // Rows are taken in the order of the keys, whatever their names. The first lacks its second
    // value.
    doc.Parse("[T]\na=1\nb=2,3\n");
    // The fill shows what was not written: cells[1] keeps -7, and the second row still begins at
    // cells[2], since the short row takes its full width.
    int32_t cells[4] = {-7, -7, -7, -7};
    EXPECT_EQ(IniGetTable(doc, "T", cells, sizeof cells, 2, fields), 2);
    EXPECT_EQ(cells[0], 1);
    EXPECT_EQ(cells[1], -7);
    EXPECT_EQ(cells[2], 2);
    EXPECT_EQ(cells[3], 3);
}

}  // namespace
