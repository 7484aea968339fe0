// A file that is not UTF-8, as an older tool wrote it in a Windows system's
// ANSI code page, is written back in the encoding it was read in: a line
// that does not change keeps its bytes.
#include <gtest/gtest.h>

#include <string>

#include "ini/IniFile.h"
#include "platform/Platform.h"
#include "support/TestSupport.h"

namespace {

// Windows-1252 (the tests' system code page); elsewhere bytes as they stand.
const std::string kLatin1File = "[Config]\r\n"
                                "Path=\"./Pr\xFC" "fung\"\r\n"
                                "; Notiz: gepr\xFC" "ft\r\n"
                                "[MCU]\r\n"
                                "ZR7A1=\"KQ4410\"\r\n";

TEST(IniCodePage, AFileNotInUtf8IsWrittenBackAsItWasRead)
{
    ScratchDir dir;
    const std::string path = dir / "old.ini";
    WriteFileOrDie(path, kLatin1File);
    CIniFile doc;
    IniLoadInfo info;
    std::string error;
    ASSERT_TRUE(doc.Load(path, &error, &info)) << error;
#ifdef _WIN32
    EXPECT_EQ(info.codePage, 1252u);
    EXPECT_EQ(doc.m_codePage, 1252u);
    std::string folder;
    doc.GetQuotedString("Config", "Path", 0, folder);
    EXPECT_EQ(folder, "./Pr\xC3\xBC" "fung");
#else
    EXPECT_EQ(info.codePage, 0u);
    EXPECT_EQ(doc.m_codePage, 0u);
#endif
    // Unchanged: byte for byte.
    ASSERT_TRUE(doc.Save(path, &error)) << error;
    EXPECT_EQ(ReadFileOrDie(path), kLatin1File);

    // Changed: the changed line alone, in the file's encoding where it has one.
    doc.SetQuotedString("MCU", "ZR7A1", 0, "KQ44\xC3\xBC");
    ASSERT_TRUE(doc.Save(path, &error)) << error;
#ifdef _WIN32
    const std::string changed = "ZR7A1=\"KQ44\xFC\"\r\n";
#else
    const std::string changed = "ZR7A1=\"KQ44\xC3\xBC\"\r\n";
#endif
    EXPECT_EQ(ReadFileOrDie(path), kLatin1File.substr(0, kLatin1File.find("ZR7A1")) + changed);
}

#ifdef _WIN32
// The Chinese system's case: read in GBK, the document writes GBK, and
// refuses a text that GBK cannot hold rather than write something else.
TEST(IniCodePage, GbkTextIsWrittenInGbk)
{
    // ; 团队说明 / Path="./驱动" / 设置
    const std::string utf8 = "[Config]\r\n; \xE5\x9B\xA2\xE9\x98\x9F\xE8\xAF\xB4\xE6\x98\x8E\r\n"
                             "Path=\"./\xE9\xA9\xB1\xE5\x8A\xA8\"\r\n";
    const std::string gbk = "[Config]\r\n; \xCD\xC5\xB6\xD3\xCB\xB5\xC3\xF7\r\nPath=\"./\xC7\xFD\xB6\xAF\"\r\n";
    CIniFile doc;
    doc.Parse(utf8);
    doc.m_codePage = 936;
    std::string bytes;
    ASSERT_TRUE(doc.ToFileBytes(bytes));
    EXPECT_EQ(bytes, gbk);
    doc.SetQuotedString("Config", "MCU", 0, "\xE8\xAE\xBE\xE7\xBD\xAE");
    ASSERT_TRUE(doc.ToFileBytes(bytes));
    EXPECT_EQ(bytes, gbk + "MCU=\"\xC9\xE8\xD6\xC3\"\r\n");

    ScratchDir dir;
    const std::string path = dir / "gbk.ini";
    WriteFileOrDie(path, gbk);
    doc.SetQuotedString("Config", "MCU", 0, "\xF0\x9F\x98\x80");
    EXPECT_FALSE(doc.ToFileBytes(bytes));
    std::string error;
    EXPECT_FALSE(doc.Save(path, &error));
    EXPECT_EQ(error, path + ": the text holds characters that ANSI code page 936, which the file is in, cannot hold");
    EXPECT_EQ(ReadFileOrDie(path), gbk);
}
#endif

}  // namespace
