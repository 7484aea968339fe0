// What a load tells about the configuration file: a file that was not
// understood, a file that was converted, and lines read all the same. A file
// that was not taken as it stands is kept whole by the next save.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "config/ConfigFile.h"
#include "config/DriverConfig.h"
#include "platform/Platform.h"
#include "ScratchApp.h"
#include "support/HostText.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// ASCII text as UTF-16, with or without a byte-order mark.
std::string Utf16(const std::string& ascii, bool bigEndian, bool mark)
{
    // The mark stands in the same byte order as the text behind it: FE FF for big-endian, FF FE
    // for little-endian. Neither holds a NUL, so the literal reaches the string whole.
    std::string out = mark ? (bigEndian ? "\xFE\xFF" : "\xFF\xFE") : "";
    // The braces build a string of exactly these two characters; parentheses would take the first
    // as a count. 'A' becomes 00 41 in big-endian order and 41 00 in little-endian. Each byte is
    // widened by itself, so the result is right for ASCII input only.
    for (char c : ascii)
        out += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
    return out;
}

// `from` must not be empty: an empty text is found at every position and the loop would not end.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to)
{
    // The search goes on behind the text just put in, so a replacement that contains `from` is not
    // replaced again. With CR LF turned into CR, "a\r\nb" matches at 1 and the search resumes at
    // 2, on the "b".
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

using ConfigLoadReportTest = ScratchAppTest;

TEST_F(ConfigLoadReportTest, AFileNotUnderstoodIsKeptWholeByTheNextSave)
{
    const std::string firstRun = TestData("first_run.ini");
    std::mt19937 random(7);
    std::string noise(3000, '\0');
    for (char& c : noise)
        c = static_cast<char>(random());
    const struct {
        const char* what;
        std::string bytes;
        std::string problem;  // its start
    } cases[] = {
        {"UTF-16 without a byte-order mark", Utf16(firstRun, false, false),
         "looks like UTF-16 text without a byte-order mark, which the reader cannot take"},
        {"UTF-32", std::string("\xFF\xFE\0\0", 4) + "[\0\0\0", "is UTF-32 text"},
        {"random bytes", noise, "holds bytes that are not text: "},
        {"an escape sequence in a value", ReplaceAll(firstRun, "KQ2260", "KQ\x1B[1m2260"),
         "holds bytes that are not text: the control byte 0x1B on line 12"},
        {"lines that end in CR alone", ReplaceAll(firstRun, "\r\n", "\r"), "its lines end in CR alone"},
        {"CR alone, starting with [Config]", "[Config]\rPath=\"/lib\"\rMCU=\"ZR5A1\"\r[MCU]\rZR5A1=\"KQ2260\"\r",
         "its lines end in CR alone"},
        {"no [Config] section", "[MCU]\r\nZR5A1=\"KQ2260\"\r\n\r\n[IP_list_ZR5A1]\r\nGPIO=true,\"ZR5A1\"\r\n",
         "no [Config] section found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFileOrDie(m_path, c.bytes);
        WriteFileOrDie(m_path + ".bak", "an older backup");

        auto config = NewConfig();
        std::string error;
        ConfigLoadReport report;
        EXPECT_EQ(m_session.LoadConfigFile(m_path, *config, &error, ConfigLoadMode::WriteFirstRun, &report), 0);
        EXPECT_EQ(report.file, m_path);
        EXPECT_TRUE(report.existed);
        EXPECT_FALSE(report.understood);
        EXPECT_EQ(report.problem.substr(0, c.problem.size()), c.problem) << report.problem;
        EXPECT_EQ(error, m_path + ": not understood (" + report.problem + ")");
        EXPECT_EQ(report.error, "");
        EXPECT_TRUE(report.warnings.empty());
        EXPECT_GE(McuRowCount(*config), 1);
        EXPECT_EQ(ReadFileOrDie(m_path), c.bytes);  // not touched by the load

        std::string notice;
        ASSERT_EQ(m_session.SaveConfigFile(m_path, *config, &error, &notice), 1) << error;
        EXPECT_EQ(notice, m_path + ": was not understood when it was loaded (" + report.problem +
                              "); saved anew, the original kept as " + m_path + ".bak.1");
        EXPECT_EQ(ReadFileOrDie(m_path + ".bak.1"), c.bytes);
        EXPECT_EQ(ReadFileOrDie(m_path + ".bak"), "an older backup");
        EXPECT_NE(ReadFileOrDie(m_path).find("\r\n[Config]\r\n"), std::string::npos);

        // Once: the file now is one the tool wrote.
        ASSERT_EQ(m_session.SaveConfigFile(m_path, *config, &error, &notice), 1) << error;
        EXPECT_EQ(notice, "");
        EXPECT_FALSE(PathExists(m_path + ".bak.2"));
        fs::remove(m_path + ".bak.1");
    }
}

TEST_F(ConfigLoadReportTest, UnicodeFilesReadAsTheTextTheyHold)
{
    fs::create_directories(m_dir / "libs/driver");
    // Saved again as the tool writes it on this host.
    const std::string utf8 = WithHostPathValue(TestData("saved_after_edits.ini"));
    WriteFileOrDie(m_path, utf8);
    auto expected = NewConfig();
    std::string error;
    ASSERT_EQ(m_session.LoadConfigFile(m_path, *expected, &error), 1) << error;

    const struct {
        std::string bytes;
        std::string convertedFrom;
    } cases[] = {
        {Utf16(utf8, false, true), "UTF-16LE"},
        {Utf16(utf8, true, true), "UTF-16BE"},
        {"\xEF\xBB\xBF" + utf8, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.convertedFrom.empty() ? "UTF-8 with a byte-order mark" : c.convertedFrom);
        WriteFileOrDie(m_path, c.bytes);
        auto config = NewConfig();
        ConfigLoadReport report;
        EXPECT_EQ(m_session.LoadConfigFile(m_path, *config, &error, ConfigLoadMode::WriteFirstRun, &report), 1) << error;
        EXPECT_TRUE(report.understood);
        EXPECT_EQ(report.convertedFrom, c.convertedFrom);
        EXPECT_EQ(IsConfigDirty(*config, *expected), 0);
        EXPECT_STREQ(config->folder, (m_dir / "libs/driver").c_str());

        // Written in the usual format; a converted original is kept. A UTF-8
        // file keeps its byte-order mark, and is no change on disk of another's.
        std::string notice;
        ASSERT_EQ(m_session.SaveConfigFile(m_path, *config, &error, &notice), 1) << error;
        if (c.convertedFrom.empty()) {
            EXPECT_EQ(ReadFileOrDie(m_path), c.bytes);
            EXPECT_EQ(m_session.ConfigFileChangedOnDisk(m_path), 0);
            EXPECT_EQ(notice, "");
            EXPECT_FALSE(PathExists(m_path + ".bak"));
        } else {
            EXPECT_EQ(ReadFileOrDie(m_path), utf8);
            EXPECT_EQ(notice, m_path + ": was " + c.convertedFrom +
                                  " text and is now written as UTF-8; saved anew, the original kept as " + m_path +
                                  ".bak");
            EXPECT_EQ(ReadFileOrDie(m_path + ".bak"), c.bytes);
            fs::remove(m_path + ".bak");
        }
    }
}

TEST_F(ConfigLoadReportTest, QuestionableIpLinesAreReadAsTheFormatSaysAndWarnedAbout)
{
    WriteFileOrDie(m_path,
                   "[Config]\r\n"                      // 1
                   "MCU=\"ZR7A1\"\r\n"                 // 2
                   "[MCU]\r\n"                         // 3
                   "ZR7A1=\"KQ4410\"\r\n"              // 4
                   "[IP_list_ZR7A1]\r\n"               // 5
                   "; comment = x\r\n"                 // 6
                   "# disabled = true\r\n"             // 7
                   "my-ip=true,\"ZR7A1\"\r\n"          // 8
                   "GPIO=yes,\"ZR7A1\"\r\n"            // 9
                   "UART=1,\"ZR7A1\"\r\n"              // 10
                   "SPI=TRUE,\"ZR7A1\"\r\n"            // 11
                   "ADC=t,\"ZR7A1\"\r\n"               // 12
                   "DAC=F,\"ZR7A1\"\r\n"               // 13
                   "CAN=False,\"ZR7A1\"\r\n"           // 14
                   "_ok9=true,\"ZR7A1\"\r\n"           // 15
                   "9lives=true,\"ZR7A1\"\r\n"         // 16
                   "[Other]\r\n"                       // 17
                   "; not=an IP\r\n");                 // 18
    auto config = NewConfig();
    std::string error;
    ConfigLoadReport report;
    EXPECT_EQ(m_session.LoadConfigFile(m_path, *config, &error, ConfigLoadMode::WriteFirstRun, &report), 1) << error;
    EXPECT_TRUE(report.understood);
    const std::string at = m_path + ":";
    EXPECT_EQ(report.warnings,
              (std::vector<std::string>{
                  at + "6: warning: \";\" in [IP_list_ZR7A1] is not a C identifier, yet is read as an IP "
                       "(the file format has no comment lines)",
                  at + "6: warning: \";\" in [IP_list_ZR7A1]: \"x\" is not true or false; read as false",
                  at + "7: warning: \"#\" in [IP_list_ZR7A1] is not a C identifier, yet is read as an IP "
                       "(the file format has no comment lines)",
                  at + "8: warning: \"my-ip\" in [IP_list_ZR7A1] is not a C identifier, yet is read as an IP",
                  at + "9: warning: \"GPIO\" in [IP_list_ZR7A1]: \"yes\" is not true or false; read as false",
                  at + "10: warning: \"UART\" in [IP_list_ZR7A1]: \"1\" is not true or false; read as false",
                  at + "16: warning: \"9lives\" in [IP_list_ZR7A1] is not a C identifier, yet is read as an IP",
              }));
    // Read as the format says: every key line is an IP row.
    ASSERT_EQ(IpRowCount(*config, 0), 11);
    EXPECT_STREQ(config->ipTables[0][0].name, ";");
    EXPECT_STREQ(config->ipTables[0][2].name, "my-ip");
    EXPECT_EQ(config->ipTables[0][2].checked, 1);
    EXPECT_EQ(config->ipTables[0][3].checked, 0);  // yes
    EXPECT_EQ(config->ipTables[0][6].checked, 1);  // t
}

// A warning quotes the file's text as UTF-8: on Windows the file was read in
// its code page; elsewhere bytes that are no UTF-8 are spelled out.
TEST_F(ConfigLoadReportTest, WarningsQuoteTheFileAsUtf8)
{
    WriteFileOrDie(m_path, "[Config]\r\n"
                           "MCU=\"ZR7A1\"\r\n"
                           "[MCU]\r\n"
                           "ZR7A1=\"KQ4410\"\r\n"
                           "[IP_list_ZR7A1]\r\n"
                           "Pr\xFC" "f-ip=true,\"ZR7A1\"\r\n"  // 6
                           "GPIO=ja\xA1,\"ZR7A1\"\r\n");       // 7
    auto config = NewConfig();
    std::string error;
    ConfigLoadReport report;
    EXPECT_EQ(m_session.LoadConfigFile(m_path, *config, &error, ConfigLoadMode::WriteFirstRun, &report), 1) << error;
#ifdef _WIN32
    const std::string name = "Pr\xC3\xBC" "f-ip", value = "ja\xC2\xA1";
#else
    const std::string name = "Pr\\xFCf-ip", value = "ja\\xA1";
#endif
    const std::string at = m_path + ":";
    // (Elsewhere the line that is not UTF-8 is named first.)
    ASSERT_GE(report.warnings.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(report.warnings.end() - 2, report.warnings.end()),
              (std::vector<std::string>{
                  at + "6: warning: \"" + name + "\" in [IP_list_ZR7A1] is not a C identifier, yet is read as an IP",
                  at + "7: warning: \"GPIO\" in [IP_list_ZR7A1]: \"" + value + "\" is not true or false; read as false",
              }));
    for (const std::string& warning : report.warnings)
        EXPECT_EQ(FirstNotUtf8(warning), std::string::npos) << warning;
}

// An older tool on Windows wrote the file in the system's ANSI code page.
// Windows reads it in that code page and writes it back in it, unless a new
// text does not fit, which makes it UTF-8 with the original kept aside;
// elsewhere, where nothing tells which it was, the bytes are read as they
// stand, the first such line is named, and the next save keeps the original
// aside and says so.
TEST_F(ConfigLoadReportTest, AFileThatIsNotUtf8)
{
    const std::string utf8Folder = "Pr\xc3\xbc" "fung";
    const std::string latin1Folder = "Pr\xfc" "fung";
    const std::string bytes = "[Config]\r\n"                                  // 1
                              "Path=\"" + ToHostSeparators("./") + latin1Folder + "\"\r\n"  // 2
                              "MCU=\"ZR7A1\"\r\n"                              // 3
                              "[MCU]\r\n"                                       // 4
                              "ZR7A1=\"KQ4410\"\r\n"                           // 5
                              "[Review]\r\n"                                    // 6
                              "note=\"gepr\xfc" "ft\"\r\n";                   // 7
    WriteFileOrDie(m_path, bytes);
    auto config = NewConfig();
    std::string error;
    ConfigLoadReport report;
    ASSERT_EQ(m_session.LoadConfigFile(m_path, *config, &error, ConfigLoadMode::WriteFirstRun, &report), 1) << error;
    EXPECT_TRUE(report.understood);
    std::string notice;
#ifdef _WIN32
    // The tests run where the ANSI code page is 1252.
    EXPECT_EQ(report.convertedFrom, "ANSI code page 1252");
    EXPECT_TRUE(report.warnings.empty());
    EXPECT_EQ(std::string(config->folder), CombinePath(m_dir / "app", utf8Folder));
    // Its lines keep their bytes; the series' IP list the record adds follows, in the same code page.
    ASSERT_EQ(m_session.SaveConfigFile(m_path, *config, &error, &notice), 1) << error;
    EXPECT_EQ(notice, "");
    EXPECT_FALSE(PathExists(m_path + ".bak"));
    const std::string saved = ReadFileOrDie(m_path);
    EXPECT_EQ(saved.substr(0, bytes.size()), bytes);
    std::string text;
    EXPECT_TRUE(AnsiToUtf8(saved, text, 1252));

    // A folder that code page cannot hold: the file becomes UTF-8, the original kept aside.
    const std::string chinese = "\xe4\xb8\xad\xe6\x96\x87";
    ASSERT_EQ(m_session.LoadConfigFile(m_path, *config, &error, ConfigLoadMode::WriteFirstRun, &report), 1) << error;
    ASSERT_TRUE(SetConfigFolder(*config, CombinePath(m_dir / "app", chinese), &error)) << error;
    ASSERT_EQ(m_session.SaveConfigFile(m_path, *config, &error, &notice), 1) << error;
    EXPECT_EQ(notice, m_path + ": was ANSI code page 1252 text, which cannot hold all of the new text, and is now "
                               "written as UTF-8; saved anew, the original kept as " + m_path + ".bak");
    EXPECT_EQ(ReadFileOrDie(m_path + ".bak"), saved);
    const std::string now = ReadFileOrDie(m_path);
    EXPECT_NE(now.find("Path=\"" + ToHostSeparators("./") + chinese + "\"\r\n"), std::string::npos) << now;
    EXPECT_NE(now.find("note=\"gepr\xc3\xbc" "ft\"\r\n"), std::string::npos) << now;
    ASSERT_EQ(m_session.LoadConfigFile(m_path, *config, &error, ConfigLoadMode::WriteFirstRun, &report), 1) << error;
    EXPECT_EQ(report.convertedFrom, "");
#else
    EXPECT_EQ(report.convertedFrom, "");
    EXPECT_EQ(report.warnings,
              std::vector<std::string>{m_path + ":2: warning: not UTF-8 (from this line on, the text is probably in "
                                                 "the ANSI code page of a Windows system, which is not known here); "
                                                 "its bytes are read as they stand"});
    EXPECT_EQ(std::string(config->folder), CombinePath(m_dir / "app", latin1Folder));
    ASSERT_EQ(m_session.SaveConfigFile(m_path, *config, &error, &notice), 1) << error;
    EXPECT_EQ(notice, m_path + ": was not UTF-8 text (line 2); saved anew, the original kept as " + m_path + ".bak");
    EXPECT_EQ(ReadFileOrDie(m_path + ".bak"), bytes);
    // Its other lines kept; the series' IP list the record adds follows.
    EXPECT_EQ(ReadFileOrDie(m_path).substr(0, bytes.size()), bytes);

    // Loaded and saved again, it is kept aside no more (where it still is not UTF-8, once is enough).
    ASSERT_EQ(m_session.LoadConfigFile(m_path, *config, &error, ConfigLoadMode::WriteFirstRun, &report), 1) << error;
    config->ipTables[0][0].checked = 0;
    ASSERT_EQ(m_session.SaveConfigFile(m_path, *config, &error, &notice), 1) << error;
    EXPECT_EQ(notice, "");
    EXPECT_FALSE(PathExists(m_path + ".bak.1"));
    EXPECT_EQ(ReadFileOrDie(m_path + ".bak"), bytes);
#endif
}

}  // namespace
