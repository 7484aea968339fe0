// How a file's bytes become the text the parser reads: encodings that are
// converted, and bytes that are no text the reader takes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ini/IniFile.h"
#include "ini/IniOps.h"
#include "ini/IniText.h"
#include "platform/Platform.h"
#include "support/TestSupport.h"

namespace {

// The code units as UTF-16 bytes, without a byte-order mark unless given.
std::string Utf16(const std::vector<uint16_t>& units, bool bigEndian)
{
    // The bytes are split off with shifts, so the result does not depend on the byte order of the
    // machine running the tests: 0x00E9 gives E9 00 little-endian and 00 E9 big-endian.
    std::string out;
    for (uint16_t u : units) {
        const char high = static_cast<char>(u >> 8);
        const char low = static_cast<char>(u & 0xFF);
        out += bigEndian ? high : low;
        out += bigEndian ? low : high;
    }
    return out;
}

// Widens one char to one unit, which is right for ASCII alone. Where char is signed, '\xE9' is
// negative and would become 0xFFE9, so the tests append other characters as numbers.
std::vector<uint16_t> Units(const std::string& ascii)
{
    return std::vector<uint16_t>(ascii.begin(), ascii.end());
}

// Puts three zero bytes after each character, so 'A' becomes 41 00 00 00. Like Units() it holds
// for ASCII only.
std::string Utf32Le(const std::string& ascii)
{
    std::string out;
    for (char c : ascii)
        out += std::string(1, c) + std::string(3, '\0');
    return out;
}

// One input for IniTakeText and what must come of it. A cause does not rule out a conversion:
// UTF-16 with a broken character expects converted text, a cause and an encoding name together.
struct TakeCase {
    const char* what;
    // A std::string, since many inputs hold NUL bytes; a literal with one inside needs its length
    // spelled out.
    std::string bytes;
    std::string text;        // what the parser reads
    std::string cause;       // empty when taken; otherwise its start
    // Stays empty where the bytes are kept as they stand, also when they are refused.
    std::string convertedFrom;
};

std::vector<TakeCase> TakeCases()
{
    const std::string ini = "[Config]\r\nMCU=\"ZR7A1\"\r\n";
    std::vector<uint16_t> accented = Units("[Config]\nPath=\"caf");
    accented.push_back(0x00E9);                  // é
    // The pair stands for 0x10000 + 0x3D * 0x400 + 0x200 = U+1F600, which is F0 9F 98 80 in UTF-8.
    // Converting each half by itself would give other bytes.
    accented.insert(accented.end(), {0xD83D, 0xDE00});  // an emoji, a surrogate pair
    accented.push_back('"');
    std::vector<uint16_t> broken = Units("[A]\nk=");
    broken.push_back(0xD83D);  // a high surrogate without its low half
    broken.push_back('x');
    // The mark is an ordinary first unit here: Utf16() writes it as FF FE or FE FF, so this one
    // vector serves both byte orders.
    std::vector<uint16_t> leBom{0xFEFF};
    leBom.insert(leBom.end(), accented.begin(), accented.end());
    std::vector<uint16_t> brokenBom{0xFEFF};
    brokenBom.insert(brokenBom.end(), broken.begin(), broken.end());
    const std::string accentedUtf8 = "[Config]\nPath=\"caf\xC3\xA9\xF0\x9F\x98\x80\"";

    // Refused input is expected back unchanged, except for UTF-16 with a mark, whose readable part
    // is still converted. The UTF-32LE mark begins with the two bytes of the UTF-16LE mark, so the
    // longer one has to be recognised first.
    return {
        {"plain text stays as it is", ini, ini, "", ""},
        {"UTF-8 is text as it stands", "[A]\r\nk=\xC2\xB5\xE4\xB8\xAD\xF0\x9F\x98\x80\r\n",
         "[A]\r\nk=\xC2\xB5\xE4\xB8\xAD\xF0\x9F\x98\x80\r\n", "", ""},
#ifdef _WIN32
        // The tests run where the ANSI code page is 1252.
        {"bytes that are not UTF-8 are the system's ANSI code page", "[A]\r\nk=\xB5\xC4\xE9\r\n",
         "[A]\r\nk=\xC2\xB5\xC3\x84\xC3\xA9\r\n", "", "ANSI code page 1252"},
#else
        {"bytes that are not UTF-8 stay as they are", "[A]\r\nk=\xB5\xC4\xE9\r\n", "[A]\r\nk=\xB5\xC4\xE9\r\n", "",
         ""},
#endif
        {"tab, VT and FF are text", "[A]\tx\r\nk=\v\f\r\n", "[A]\tx\r\nk=\v\f\r\n", "", ""},
        {"one CR at the very end is a last line's end", "[A]\r", "[A]\r", "", ""},
        {"a UTF-8 byte-order mark is dropped", "\xEF\xBB\xBF" + ini, ini, "", ""},
        {"UTF-16LE with its mark is converted", Utf16(leBom, false), accentedUtf8, "", "UTF-16LE"},
        {"UTF-16BE with its mark is converted", Utf16(leBom, true), accentedUtf8, "", "UTF-16BE"},
        {"UTF-16 with a broken character", Utf16(brokenBom, false), "[A]\nk=\xEF\xBF\xBDx",
         "is UTF-16 with a broken character on line 2", "UTF-16LE"},
        {"UTF-16 cut in the middle of a character", Utf16({0xFEFF, 'a'}, false) + "b", "a",
         "is UTF-16 but ends in the middle of a character", "UTF-16LE"},
        {"UTF-16LE without a mark", Utf16(Units(ini), false), Utf16(Units(ini), false),
         "looks like UTF-16 text without a byte-order mark, which the reader cannot take", ""},
        {"UTF-16BE without a mark", Utf16(Units(ini), true), Utf16(Units(ini), true),
         "looks like UTF-16 text without a byte-order mark, which the reader cannot take", ""},
        {"UTF-32LE with its mark", std::string("\xFF\xFE\0\0", 4) + Utf32Le(ini),
         std::string("\xFF\xFE\0\0", 4) + Utf32Le(ini), "is UTF-32 text, which the reader cannot take", ""},
        {"UTF-32LE without a mark", Utf32Le(ini), Utf32Le(ini),
         "looks like UTF-32 text without a byte-order mark, which the reader cannot take", ""},
        {"a NUL byte", std::string("[A]\nk=1\nj=\0\n", 12), std::string("[A]\nk=1\nj=\0\n", 12),
         "holds bytes that are not text: a NUL byte on line 3", ""},
        {"a control byte", "[A]\nk=\x1B[0m\n", "[A]\nk=\x1B[0m\n",
         "holds bytes that are not text: the control byte 0x1B on line 2", ""},
        {"DEL", "\x7F[A]\n", "\x7F[A]\n", "holds bytes that are not text: the control byte 0x7F on line 1", ""},
        {"lines that end in CR alone", "[Config]\rMCU=\"ZR7A1\"\r", "[Config]\rMCU=\"ZR7A1\"\r",
         "its lines end in CR alone; the format takes CR LF or LF", ""},
    };
}

// Bytes that are not UTF-8 are no reason to refuse a text: the cause stays empty, and the line
// number or the conversion reports them.
TEST(IniTakeText, NamesTheFirstLineThatIsNotUtf8WhereItIsNotConverted)
{
    // Overlong forms, surrogates, stray continuation bytes and cut characters are no UTF-8.
    const struct {
        std::string bytes;
        int line;  // 0: UTF-8
    } cases[] = {
        {"[A]\nk=\xE4\xB8\xAD\n", 0},
        {"[A]\nk=ok\nv=\xC0\xAF\n", 3},
        {"[A]\r\nk=\xED\xA0\x80\r\n", 2},
        {"\x80[A]\n", 1},
        {"[A]\nk=\xE4\xB8", 2},
        {"[A]\nk=\xF4\x90\x80\x80\n", 2},
    };
    for (const auto& c : cases) {
        std::string bytes = c.bytes;
        std::string convertedFrom;
        // No valid answer is -1, so a call that leaves the line unset fails on either platform.
        int line = -1;
        EXPECT_EQ(IniTakeText(bytes, &convertedFrom, &line), "");
        // Looks at c.bytes, because the call above may have converted its own copy to UTF-8.
        EXPECT_EQ(IniFirstNotUtf8(c.bytes) == std::string::npos, c.line == 0);
#ifdef _WIN32
        // After a conversion no line is left to name, so only the encoding's name tells the cases
        // apart.
        EXPECT_EQ(line, 0);
        EXPECT_EQ(convertedFrom.empty(), c.line == 0);
#else
        EXPECT_EQ(line, c.line);
        EXPECT_EQ(bytes, c.bytes);
#endif
    }
}

TEST(IniTakeText, ConvertsWhatAnnouncesItselfAndNamesWhatItCannotTake)
{
    for (const TakeCase& c : TakeCases()) {
        std::string bytes = c.bytes;
        // Cases that expect an empty name pass only if the call clears what was there.
        std::string convertedFrom = "stale";
        const std::string cause = IniTakeText(bytes, &convertedFrom);
        EXPECT_EQ(bytes, c.text) << c.what;
        EXPECT_EQ(convertedFrom, c.convertedFrom) << c.what;
        // An empty cause is compared whole: as a prefix of length 0 it would match any message.
        if (c.cause.empty())
            EXPECT_EQ(cause, "") << c.what;
        else
            EXPECT_EQ(cause.substr(0, c.cause.size()), c.cause) << c.what << ": " << cause;
    }
}

TEST(IniTakeText, LoadingSaysWhyAndStillParsesWhatItCan)
{
    ScratchDir dir;
    const std::string path = dir / "wide.ini";
    std::vector<uint16_t> units{0xFEFF};
    const std::vector<uint16_t> text = Units("[Alpha]\r\nk=1\r\n[Beta]\r\nx=2\r\n");
    units.insert(units.end(), text.begin(), text.end());
    WriteFileOrDie(path, Utf16(units, true));

    CIniFile doc;
    std::string error = "stale";
    IniLoadInfo info;
    EXPECT_TRUE(doc.Load(path, &error, &info)) << error;
    EXPECT_EQ(info.problem, "");
    EXPECT_EQ(info.convertedFrom, "UTF-16BE");
    // The stamp is that of the UTF-16 bytes on disk, not of the converted text, so it can be
    // compared with the file later.
    EXPECT_EQ(info.stamp, StampFile(path));
    ASSERT_EQ(doc.SectionCount(), 2);
    EXPECT_EQ(doc.Section(1)->Key(0)->m_values[0], "2");
    // Lines are counted through the whole text, across sections: [Alpha] 1, k 2, [Beta] 3, x 4.
    EXPECT_EQ(doc.Section(1)->Key(0)->m_line, 4);

    // The length 13 is 8 bytes for the header line, 4 for the key line and the NUL. Without it the
    // string would end before the NUL.
    WriteFileOrDie(path, std::string("[Alpha]\nk=1\n\0", 13));
    CIniFile binary;
    EXPECT_FALSE(binary.Load(path, &error, &info));
    // The error for the user carries the path, while info.problem holds the bare cause.
    EXPECT_EQ(error, path + ": holds bytes that are not text: a NUL byte on line 3");
    EXPECT_EQ(info.problem, "holds bytes that are not text: a NUL byte on line 3");
    // Load returns false, yet the section before the NUL is there to be looked at.
    EXPECT_EQ(binary.SectionCount(), 1);

    // Rewriting such a file from its parsed content would drop what was not understood.
    std::string unchanged = ReadFileOrDie(path);
    // A result of 0 is the refusal; StampsWhatItWrote gets 1 for the same call on a file it can
    // save.
    EXPECT_EQ(SaveIniFile(path, 1, nullptr, nullptr, &error), 0);
    EXPECT_EQ(ReadFileOrDie(path), unchanged);
}

// A file whose bytes are taken as they stand is warned about for the lines a
// reader takes; a comment that is not UTF-8 changes nothing that is read, and
// comes back byte for byte.
TEST(IniLoad, NamesTheFirstLineReadThatIsNotUtf8)
{
    const struct {
        const char* what;
        std::string bytes;
        int line;  // where the bytes are taken as they stand; 0: none
    } cases[] = {
        {"a comment", "; caf\xE9\r\n[A]\r\nk=1\r\n", 0},
        {"a comment inside a section", "[A]\r\n; caf\xE9\r\nk=1\r\n", 0},
        {"a line without =", "[A]\r\nk=1\r\ncaf\xE9\r\n", 0},
        {"a value", "; caf\xE9\r\n[A]\r\nk=caf\xE9\r\n", 3},
        {"a key name", "[A]\r\ncaf\xE9=1\r\n", 2},
        {"a header", "; caf\xE9\r\n[caf\xE9]\r\n", 2},
        {"a key line of an unknown section", "[A]\r\nk=1\r\n[B]\r\n; caf\xE9\r\nn=\xB5\xC4\r\n", 5},
    };
    ScratchDir dir;
    const std::string path = dir / "c.ini";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFileOrDie(path, c.bytes);
        CIniFile doc;
        std::string error;
        IniLoadInfo info;
        ASSERT_TRUE(doc.Load(path, &error, &info)) << error;
#ifdef _WIN32
        // Taken in the system's ANSI code page.
        EXPECT_EQ(info.notUtf8Line, 0);
        EXPECT_NE(info.convertedFrom, "");
#else
        EXPECT_EQ(info.notUtf8Line, c.line);
        // Whatever was warned about, the text must come back byte for byte, comments and lines
        // without = included.
        EXPECT_EQ(doc.ToText(), c.bytes);
#endif
    }
}

// A UTF-8 byte-order mark is set aside for reading and written back.
TEST(IniLoad, KeepsAUtf8ByteOrderMark)
{
    ScratchDir dir;
    const std::string path = dir / "m.ini";
    const std::string text = "; note\r\n[A]\r\nk=1\r\n";
    WriteFileOrDie(path, "\xEF\xBB\xBF" + text);
    CIniFile doc;
    std::string error;
    ASSERT_TRUE(doc.Load(path, &error)) << error;
    // The mark takes up no line and is no part of the first one: note 1, [A] 2, k 3.
    EXPECT_EQ(doc.Section(0)->Key(0)->m_line, 3);
    doc.SetQuotedString("A", "k", 0, "2");
    FileStamp written;
    ASSERT_TRUE(doc.Save(path, &error, &written)) << error;
    EXPECT_EQ(ReadFileOrDie(path), "\xEF\xBB\xBF; note\r\n[A]\r\nk=\"2\"\r\n");
    // The stamp covers the mark as well, since it must match the file and not just the text.
    EXPECT_EQ(written, StampFile(path));

    // Not from a text without one, nor in place of another encoding's mark.
    const std::vector<uint16_t> wide = [] {
        std::vector<uint16_t> units{0xFEFF};
        for (char c : std::string("[A]\r\nk=1\r\n"))
            units.push_back(static_cast<uint16_t>(c));
        return units;
    }();
    // The second text does start with a mark, but a UTF-16 one: it is used up by the conversion
    // and must not turn into a UTF-8 mark.
    for (const std::string& bytes : {text, Utf16(wide, false)}) {
        WriteFileOrDie(path, bytes);
        CIniFile other;
        ASSERT_TRUE(other.Load(path, &error)) << error;
        // Searching backwards from position 0 tests the start alone, so npos means the text does
        // not begin with the mark.
        EXPECT_EQ(other.ToText().rfind("\xEF\xBB\xBF", 0), std::string::npos);
    }
    // Parse() gets its text without a file, and ToText() must add nothing to it.
    CIniFile parsed;
    parsed.Parse(text);
    EXPECT_EQ(parsed.ToText(), text);
}

TEST(IniSave, StampsWhatItWrote)
{
    ScratchDir dir;
    const std::string path = dir / "s.ini";
    CIniFile doc;
    // The document is empty, so this call also has to make the section and the key.
    doc.SetQuotedString("A", "k", 0, "v");
    FileStamp written;
    std::string error;
    ASSERT_TRUE(doc.Save(path, &error, &written)) << error;
    EXPECT_TRUE(written.exists && written.readable);
    EXPECT_EQ(written, StampFile(path));
    // Pins the exact bytes: CR LF line ends and no byte-order mark in a new document.
    EXPECT_EQ(written, StampOfBytes("[A]\r\nk=\"v\"\r\n"));

    // The driver hands on the stamp of what it wrote: here the same text again.
    FileStamp again;
    ASSERT_EQ(SaveIniFile(path, 1, nullptr, nullptr, &error, &again), 1) << error;
    EXPECT_EQ(again, written);
}

}  // namespace
