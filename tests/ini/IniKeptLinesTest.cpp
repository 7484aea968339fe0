// A parsed document gives its text back: lines it does not read stay as they
// stood and in their place, changed keys are rewritten where they are.
#include <gtest/gtest.h>

#include <string>

#include "ini/IniFile.h"

namespace {

const char kFile[] =
    "; notes before the first section\r\n"
    "[Alpha]   ; trailing text after the header\r\n"
    "  spaced = 1 , two \r\n"
    "; a team note\r\n"
    "no assignment here\r\n"
    "dup=first\r\n"
    "dup=second\r\n"
    "\r\n"
    "[Beta]\r\n"
    "k=v\r\n"
    "\r\n"
    "[alpha]\r\n"
    "late=x\r\n"
    "# last words\r\n";

std::string Parsed(const std::string& text)
{
    CIniFile doc;
    doc.Parse(text);
    return doc.ToText();
}

TEST(IniKeptLines, UnchangedDocumentComesBackByteForByte)
{
    EXPECT_EQ(Parsed(kFile), kFile);
    // Line ends become CR LF and a last line gets its line break; nothing else changes.
    EXPECT_EQ(Parsed("[A]\nk = 1\n;c"), "[A]\r\nk = 1\r\n;c\r\n");
    EXPECT_EQ(Parsed(""), "");
}

TEST(IniKeptLines, ChangedKeysAreRewrittenInPlaceAndNewOnesFollowTheirSection)
{
    CIniFile doc;
    doc.Parse(kFile);
    CIniSection& alpha = *doc.Section(doc.FindSection("Alpha"));
    // A value that reads the same keeps the line; another value rewrites it.
    alpha.Key(alpha.FindKey("spaced"))->SetValueText(1, "two");
    alpha.Key(alpha.FindKey("dup"))->SetValueText(0, "third");
    alpha.Key(alpha.AddKey("added"))->SetValueText(0, "new");
    CIniSection& beta = *doc.Section(doc.FindSection("Beta"));
    beta.RemoveKey(beta.FindKey("k"));
    beta.Key(beta.AddKey("fresh"))->SetValueText(0, "1");
    CIniSection& gamma = *doc.Section(doc.FindOrAddSection("Gamma"));
    gamma.Key(gamma.AddKey("g"))->SetValueText(0, "2");

    EXPECT_EQ(doc.ToText(),
              "; notes before the first section\r\n"
              "[Alpha]   ; trailing text after the header\r\n"
              "  spaced = 1 , two \r\n"
              "; a team note\r\n"
              "no assignment here\r\n"
              "dup=first\r\n"     // overridden when read, so kept as it stood
              "dup=third\r\n"
              "\r\n"
              "[Beta]\r\n"
              "fresh=1\r\n"
              "\r\n"
              "[alpha]\r\n"
              "late=x\r\n"
              "added=new\r\n"     // after the section's last key
              "# last words\r\n"
              "\r\n"
              "[Gamma]\r\n"
              "g=2\r\n");

    // And it reads back as it was left.
    CIniFile back;
    back.Parse(doc.ToText());
    const CIniSection& again = *back.Section(back.FindSection("alpha"));
    EXPECT_EQ(again.Key(again.FindKey("dup"))->m_values.at(0), "third");
    EXPECT_EQ(again.FindKey("added"), again.KeyCount() - 1);
    EXPECT_EQ(back.Section(back.FindSection("Beta"))->FindKey("k"), -1);
}

TEST(IniKeptLines, DocumentBuiltBeforeParsingIsWrittenAsBuilt)
{
    CIniFile doc;
    doc.FindOrAddSection("First");
    doc.Parse("; dropped, since the document was not empty\r\n[Second]\r\nk=1\r\n");
    EXPECT_EQ(doc.ToText(), "[First]\r\n\r\n[Second]\r\nk=1\r\n");
}

}  // namespace

// A removed section takes its headers (also a later one continuing it), its
// key lines and the earlier line of a repeated key, each of which would be
// read into the section before it; notes and other lines no reader takes
// stay, and so do the other sections. A renamed key keeps its line's place.
TEST(IniKeptLines, RemovedSectionLeavesOnlyWhatNoReaderTakes)
{
    CIniFile doc;
    doc.Parse(kFile);
    ASSERT_EQ(doc.RemoveSection(doc.FindSection("ALPHA")), 1);
    EXPECT_EQ(doc.ToText(),
              "; notes before the first section\r\n"
              "; a team note\r\n"
              "no assignment here\r\n"
              "\r\n"
              "[Beta]\r\n"
              "k=v\r\n"
              "# last words\r\n");
    EXPECT_EQ(doc.FindSection("Alpha"), -1);
    EXPECT_EQ(doc.RemoveSection(doc.FindSection("Alpha")), 0);
    // Read back, the kept lines give the same document.
    CIniFile again;
    again.Parse(doc.ToText());
    EXPECT_EQ(again.SectionCount(), 1);
    EXPECT_EQ(again.Section(0)->KeyCount(), 1);

    CIniFile renamed;
    renamed.Parse(kFile);
    CIniSection& beta = *renamed.Section(renamed.FindSection("Beta"));
    beta.m_keyNames[static_cast<size_t>(beta.FindKey("k"))] = "K2";
    const std::string text = renamed.ToText();
    EXPECT_NE(text.find("[Beta]\r\nK2=v\r\n\r\n[alpha]"), std::string::npos) << text;
}

// A key put among the others goes after the line of the key before it (the
// header when none is), a key put at the end after the section's last key.
TEST(IniKeptLines, InsertedKeysStandAfterTheKeyBeforeThem)
{
    const struct {
        int position;
        const char* expected;
    } cases[] = {
        {0, "[A]\r\nnew=1\r\n; note\r\nb=2\r\nc=3\r\n\r\n[B]\r\nx=9\r\n"},
        {1, "[A]\r\n; note\r\nb=2\r\nnew=1\r\nc=3\r\n\r\n[B]\r\nx=9\r\n"},
        {2, "[A]\r\n; note\r\nb=2\r\nc=3\r\nnew=1\r\n\r\n[B]\r\nx=9\r\n"},
        {99, "[A]\r\n; note\r\nb=2\r\nc=3\r\nnew=1\r\n\r\n[B]\r\nx=9\r\n"},
    };
    for (const auto& c : cases) {
        CIniFile doc;
        doc.Parse("[A]\r\n; note\r\nb=2\r\nc=3\r\n\r\n[B]\r\nx=9\r\n");
        CIniSection& section = *doc.Section(doc.FindSection("A"));
        const int at = section.InsertKey(c.position, "new");
        section.Key(at)->SetValueText(0, "1");
        EXPECT_EQ(doc.ToText(), c.expected) << "position " << c.position;
    }
}
