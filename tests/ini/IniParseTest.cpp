// Parsing, layout and escaping of INI documents.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ini/IniFile.h"
#include "ini/IniOps.h"

namespace {

// The document as one text: "[name]" per section and "key=v1|v2" per key,
// each on its own line; CR and LF inside values shown as \r and \n.
std::string Dump(const CIniFile& doc)
{
    std::string out;
    for (int s = 0; s < doc.SectionCount(); ++s) {
        // Names are kept in the document rather than in the section, so index s has to pick the
        // matching entry from m_sectionNames and from Section(s).
        out += "[" + doc.m_sectionNames[s] + "]\n";
        const CIniSection& section = *doc.Section(s);
        for (int k = 0; k < section.KeyCount(); ++k) {
            out += section.m_keyNames[k] + "=";
            // A key without values and a key holding one empty value both come out as "key=", so
            // this form cannot tell them apart. A "|" inside a value would look like a boundary
            // between two values.
            const auto& values = section.Key(k)->m_values;
            for (size_t i = 0; i < values.size(); ++i) {
                if (i > 0)
                    out += "|";
                // Raw line breaks in a value would read as the dump's own line ends, so they are
                // spelled out here.
                for (char c : values[i]) {
                    if (c == '\r')
                        out += "\\r";
                    else if (c == '\n')
                        out += "\\n";
                    else
                        out += c;
                }
            }
            out += "\n";
        }
    }
    return out;
}

// input is a C string, so no case here can hold a NUL byte; expected is written in the form Dump
// gives.
struct ParseCase {
    const char* what;
    const char* input;
    const char* expected;
};

class IniParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(IniParse, GivesDocument)
{
    CIniFile doc;
    doc.Parse(GetParam().input);
    EXPECT_EQ(Dump(doc), GetParam().expected) << GetParam().what;
}

// Values are cut at commas before blanks are trimmed: "a ,  b  ,,c,  " gives a, b, an empty piece,
// c and a last empty piece, hence "k=a|b||c|". A line that starts with ";" but holds "=" is still
// a key, here named ";note". Among the header forms, "[]" opens nothing, so section C goes on; the
// blank before "[D]=4" makes that line a key of C named "[D]" instead of a header.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniParse,
    ::testing::Values(
        ParseCase{"sections, several values, escaped comma, empty value",
                  "[Alpha]\r\nk1=a,b%44c\r\nk2=\r\n\r\n[Beta]\r\nk=1\r\n", "[Alpha]\nk1=a|b,c\nk2=\n[Beta]\nk=1\n"},
        ParseCase{"a later header continues the section in its first spelling",
                  "[Config]\na=1\n[Other]\nx=0\n[CONFIG]\nb=2\n", "[Config]\na=1\nb=2\n[Other]\nx=0\n"},
        ParseCase{"a later line for a key replaces its values and takes its case",
                  "[S]\nkey=1,2\nother=x\nKEY=3\n", "[S]\nKEY=3\nother=x\n"},
        ParseCase{"blanks around = and values are dropped; empty pieces stay",
                  "[S]\n  k  =  a ,  b  ,,c,  \n", "[S]\nk=a|b||c|\n"},
        ParseCase{"the key is the first word before =; later = belong to the value",
                  "[S]\n  alpha beta = x=y\n;note=1\n", "[S]\nalpha=x=y\n;note=1\n"},
        ParseCase{"ignored: lines before the first header, lines without =, empty key names",
                  "k0=before\nnoise\n[S]\n\nplain text\n=x\n   = y\nk=1\n", "[S]\nk=1\n"},
        ParseCase{"header forms: text after ], blanks inside, no closing bracket, [] and a leading blank",
                  "[A] trailing\na=1\n[ B ]\nb=2\n[C\nc=3\n[]\n [D]=4\n", "[A]\na=1\n[ B ]\nb=2\n[C]\nc=3\n[D]=4\n"},
        ParseCase{"CR LF, bare LF and a last line without a line break",
                  "[S]\r\na=1\nb=2\r\nc=3", "[S]\na=1\nb=2\nc=3\n"},
        ParseCase{"escapes: %13 and %10 become CR and LF; % alone stays",
                  "[S]\nk=one%13%10two,100%,%4\n", "[S]\nk=one\\r\\ntwo|100%|%4\n"},
        ParseCase{"an empty text gives no sections", "", ""},
        ParseCase{"a header without keys", "[Only]\n", "[Only]\n"}));

TEST(IniParse, EachKeyRemembersItsLine)
{
    CIniFile doc;
    // Lines of every kind count: CR LF and LF ends, empty lines, ignored
    // lines, headers; a repeated key takes the line that set it last.
    doc.Parse("k0=before\r\n[S]\r\n\r\nnoise\na=1\n[T]\nx=1\n[s]\nb=2\r\nA=3\r\nlast=4");
    // The reference s is used again after section U is added below, so the test relies on a
    // section staying at its address while the document grows.
    const CIniSection& s = *doc.Section(doc.FindSection("S"));
    EXPECT_EQ(s.Key(s.FindKey("a"))->m_line, 10);
    EXPECT_EQ(s.Key(s.FindKey("b"))->m_line, 9);
    EXPECT_EQ(s.Key(s.FindKey("last"))->m_line, 11);
    const CIniSection& t = *doc.Section(doc.FindSection("T"));
    EXPECT_EQ(t.Key(0)->m_line, 7);

    // Keys that no parsed line set have none.
    CIniSection& u = *doc.Section(doc.FindOrAddSection("U"));
    // The value is passed as data and length; the 1 is the length of "v".
    u.SetValue("new", 0, "v", 1, INI_STRING);
    EXPECT_EQ(u.Key(0)->m_line, 0);
    // Setting a key through a line drops the number it got from parsing: a goes from 10 to 0,
    // since its value no longer comes from the parsed text.
    EXPECT_EQ(IniSetKeyLine(doc, "S", -1, "a=5"), 1);
    EXPECT_EQ(s.Key(s.FindKey("a"))->m_line, 0);
}

TEST(IniLayout, WritesSectionsKeysAndOneEmptyLineBetweenSections)
{
    CIniFile doc;
    EXPECT_EQ(doc.ToText(), "");

    CIniSection& alpha = *doc.Section(doc.FindOrAddSection("Alpha"));
    // This key gets no value at all, yet it is written as "empty=" and not left out.
    alpha.AddKey("empty");
    int k = alpha.AddKey("list");
    alpha.Key(k)->SetValueText(0, "a");
    alpha.Key(k)->SetValueText(1, "b,c");
    // The escapes use decimal codes, 13 for CR and 10 for LF. Unescaped, the break would end the
    // line and "line2" would be lost as a line without "=".
    alpha.Key(k)->SetValueText(2, "line1\r\nline2");
    doc.FindOrAddSection("Bare");
    CIniSection& gamma = *doc.Section(doc.FindOrAddSection("Gamma"));
    gamma.Key(gamma.AddKey("k"))->SetValueText(0, "1");

    // The empty line belongs in front of a section that follows another one, so the text neither
    // starts nor ends with it. A section without keys still gets its header.
    EXPECT_EQ(doc.ToText(), "[Alpha]\r\nempty=\r\nlist=a,b%44c,line1%13%10line2\r\n"
                            "\r\n[Bare]\r\n"
                            "\r\n[Gamma]\r\nk=1\r\n");
}

TEST(IniLayout, WrittenTextReadsBackWithTheSameValues)
{
    // These are texts that could be mistaken for syntax. "x=y" survives because the first "=" on
    // the line is the one that splits, and "[not a header]" because it stands after "k8=" and not
    // at the line's start. The last value is two three-byte UTF-8 characters.
    const std::vector<std::string> values = {"", "plain", " blanks inside the text ", "a,b,,c", "cr\rlf\ncrlf\r\n",
                                             "100%", "\"quoted\"", "x=y", "[not a header]", "\xe4\xb8\xad\xe6\x96\x87"};
    CIniFile doc;
    CIniSection& s = *doc.Section(doc.FindOrAddSection("S"));
    for (size_t i = 0; i < values.size(); ++i)
        s.Key(s.AddKey("k" + std::to_string(i)))->SetValueText(0, values[i]);

    CIniFile back;
    back.Parse(doc.ToText());
    ASSERT_EQ(back.SectionCount(), 1);
    const CIniSection& r = *back.Section(0);
    // The loop below indexes keys by position, so the count has to be right first; an unescaped
    // line break in a value could add or lose keys.
    ASSERT_EQ(r.KeyCount(), static_cast<int>(values.size()));
    for (size_t i = 0; i < values.size(); ++i) {
        std::string expected = values[i];
        // Blanks at a value's ends are not part of it; quoting keeps them.
        if (i == 2)
            expected = "blanks inside the text";
        // Comparing just value 0 also checks the comma escaping: if "a,b,,c" were written raw,
        // value 0 would read back as "a".
        EXPECT_EQ(r.Key(static_cast<int>(i))->m_values.at(0), expected) << "value " << i;
    }
}

TEST(IniEscaping, EscapeTextsAndTheirLimits)
{
    // An escape is "%" and the decimal code, padded to at least two digits: tab is 9 and gives
    // "%09". The code of 0xFF is -1, which fills two places already.
    EXPECT_EQ(CIniKey::EscapeCode(','), "%44");
    EXPECT_EQ(CIniKey::EscapeCode('\r'), "%13");
    EXPECT_EQ(CIniKey::EscapeCode('\n'), "%10");
    EXPECT_EQ(CIniKey::EscapeCode('\t'), "%09");
    EXPECT_EQ(CIniKey::EscapeCode('\xff'), "%-1");  // the code is a signed byte

    CIniKey key;
    EXPECT_EQ(key.EscapedSeparator(), "%44");
    // "%" is not escaped, so a value holding an escape text does not survive.
    EXPECT_EQ(key.UnescapeValue(key.EscapeValue("50%44 off")), "50, off");
    // The separator and both line-break characters are escaped together: the stored form is
    // "a%44b%13%10c".
    EXPECT_EQ(key.UnescapeValue(key.EscapeValue("a,b\r\nc")), "a,b\r\nc");

    // With a longer separator the escape is built character by character: ";" is 59 and "|" is
    // 124, so a code may also take three digits.
    key.m_separator = ";|";
    EXPECT_EQ(key.EscapedSeparator(), "%59%124");
    EXPECT_EQ(key.EscapeValue("x;|y"), "x%59%124y");
}

TEST(IniSplit, PiecesAreTrimmedAndEmptyPiecesKept)
{
    std::vector<std::string> pieces{"stale"};
    CIniKey::SplitValues("", ",", pieces);
    EXPECT_EQ(pieces, std::vector<std::string>{""});
    CIniKey::SplitValues(" a , b ", ",", pieces);
    EXPECT_EQ(pieces, (std::vector<std::string>{"a", "b"}));
    CIniKey::SplitValues("a,,b,", ",", pieces);
    EXPECT_EQ(pieces, (std::vector<std::string>{"a", "", "b", ""}));
    CIniKey::SplitValues("a::b", "::", pieces);
    EXPECT_EQ(pieces, (std::vector<std::string>{"a", "b"}));
}

TEST(IniKeyLines, PositionalWritesAndTheirLines)
{
    CIniFile doc;
    // A line without "=" adds nothing but its section.
    EXPECT_EQ(IniSetKeyLine(doc, "S", -1, "no assignment"), 0);
    EXPECT_EQ(doc.FindSection("S"), 0);
    EXPECT_EQ(doc.Section(0)->KeyCount(), 0);

    // Position -1 appends, so a lands at 0 and b at 1.
    EXPECT_EQ(IniSetKeyLine(doc, "S", -1, "a=1,2"), 1);
    EXPECT_EQ(IniSetKeyLine(doc, "S", -1, "b=x%44y"), 1);
    // An existing name keeps its own position, whatever position is asked.
    EXPECT_EQ(IniSetKeyLine(doc, "S", 1, "A=3"), 1);
    // Beyond the end: keys with empty names fill the gap.
    EXPECT_EQ(IniSetKeyLine(doc, "S", 4, "e=5"), 1);
    // Inside the list under a new name: that key is overwritten.
    EXPECT_EQ(IniSetKeyLine(doc, "S", 2, "c=4"), 1);
    // "A=3" asked for position 1 but went to a's position 0 and changed its spelling. "e=5" at 4
    // created nameless keys at 2 and 3; "c=4" then took over 2, which leaves the one at 3 as "=".
    EXPECT_EQ(Dump(doc), "[S]\nA=3\nb=x,y\nc=4\n=\ne=5\n");

    std::string line;
    EXPECT_EQ(IniGetKeyLine(doc, "S", 1, line), 1);
    // The line comes back in escaped form, ready to be set again; the value itself is "x,y".
    EXPECT_EQ(line, "b=x%44y");
    // Neither this failing call nor the next may touch line: the copy below still needs the
    // "b=x%44y" from the successful call.
    EXPECT_EQ(IniGetKeyLine(doc, "S", 5, line), 0);
    EXPECT_EQ(IniGetKeyLine(doc, "missing", 0, line), 0);

    // A line taken out and put back reproduces the key.
    CIniFile copy;
    EXPECT_EQ(IniSetKeyLine(copy, "T", -1, line), 1);
    std::string name;
    EXPECT_EQ(IniGetKeyName(copy, "T", 0, name), 1);
    EXPECT_EQ(name, "b");
    // One value with a comma in it; two values here would mean the line was split after
    // unescaping.
    EXPECT_EQ(copy.Section(0)->Key(0)->m_values, (std::vector<std::string>{"x,y"}));
}

TEST(IniLookups, NamesIgnoreCaseAndMissingItemsGiveNothing)
{
    CIniFile doc;
    doc.Parse("[Sec]\nKey=v\n[Other]\n");
    EXPECT_EQ(doc.FindSection("sEC"), 0);
    // Case is ignored but blanks are not: a trailing blank makes it another name, and -1 means not
    // found.
    EXPECT_EQ(doc.FindSection("Sec "), -1);
    // The lookup finds "Other" at 1, so no section is added and the count stays 2.
    EXPECT_EQ(doc.FindOrAddSection("OTHER"), 1);
    EXPECT_EQ(doc.SectionCount(), 2);
    EXPECT_EQ(doc.Section(0)->FindKey("KEY"), 0);

    std::string name = "unchanged";
    EXPECT_EQ(IniGetSectionName(doc, 1, name), 1);
    EXPECT_EQ(name, "Other");
    // Indexes 0 and 1 exist here. The 0 returned just past the end lets a caller walk the sections
    // upward without asking for the count.
    EXPECT_EQ(IniGetSectionName(doc, 2, name), 0);
    EXPECT_EQ(IniGetKeyName(doc, "sec", 0, name), 1);
    EXPECT_EQ(name, "Key");
    EXPECT_EQ(IniGetKeyName(doc, "sec", 1, name), 0);
    EXPECT_EQ(IniGetKeyName(doc, "none", 0, name), 0);
}

}  // namespace
