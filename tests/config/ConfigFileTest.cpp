// The configuration file: first run, mapping in both directions, failures,
// and where the file lives.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "config/DriverConfig.h"
#include "config/SelectionRules.h"
#include "config/ConfigFile.h"
#include "config/ConfigSession.h"
#include "platform/Platform.h"
#include "support/HostText.h"
#include "support/TestSupport.h"

namespace {

// Replaces the session's own test of a folder's permissions, so that the place of the file does
// not depend on the machine running the tests. The fixture installs it; tests of the other outcome
// replace it.
bool AlwaysWritable(const std::string&)
{
    return true;
}

#ifndef _WIN32
bool NeverWritable(const std::string&)
{
    return false;
}
#endif

// Makes saving the file fail: on POSIX by taking away write permission on its
// folder; on Windows, where that bit does not stop writes, by the file's
// read-only attribute.
void MakeUnsavable(const std::string& file, bool unsavable)
{
#ifdef _WIN32
    std::filesystem::permissions(FsPath(file), std::filesystem::perms::owner_write,
                                 unsavable ? std::filesystem::perm_options::remove : std::filesystem::perm_options::add);
#else
    // 0555 leaves the folder readable, so the file can still be compared after a save fails. The
    // assertion ends just this helper, not the test that called it.
    ASSERT_EQ(chmod(RemoveLastComponent(file).c_str(), unsavable ? 0555 : 0755), 0);
#endif
}

using Record = std::unique_ptr<DriverConfig>;

// The session has no executable until PlaceExecutable or the test itself sets one, and it works
// out the file's place from that path.
class ConfigFile : public ::testing::Test {
protected:
    void SetUp() override { m_session.SetFolderWritableCheck(AlwaysWritable); }

    // An executable at <dir>/<sub>/ravel_tool; returns its folder.
    std::string PlaceExecutable(const std::string& sub = "app")
    {
        const std::string folder = m_dir / sub;
        std::filesystem::create_directories(folder);
        // Only the folder is made. The executable itself need not exist, since the session is
        // given no more than its path.
        m_session.SetExecutable(CombinePath(folder, "ravel_tool"));
        return folder;
    }

    ScratchDir m_dir;
    ConfigSession m_session;
};

// The file does not exist yet, so the load makes the defaults, writes them and returns 1. The
// second load then goes through the parser, which proves that the written form and the memory form
// say the same.
TEST_F(ConfigFile, FirstRunBesideADriverFolderWritesTheKnownFile)
{
    const std::string app = PlaceExecutable();
    std::filesystem::create_directory(CombinePath(app, "driver"));
    const std::string path = CombinePath(app, "ravel_tool.ini");

    Record config = NewConfig();
    std::string error;
    EXPECT_EQ(m_session.LoadConfigFile(path, *config, &error), 1) << error;
    EXPECT_EQ(ReadFileOrDie(path), WithHostPathValue(TestData("first_run.ini")));
    EXPECT_STREQ(config->folder, CombinePath(app, "driver").c_str());
    EXPECT_STREQ(config->mcuName, "ZR7A1");

    // Read again, the file gives the same configuration.
    Record again = NewConfig();
    EXPECT_EQ(m_session.LoadConfigFile(path, *again, &error), 1) << error;
    EXPECT_EQ(IsConfigDirty(*config, *again), 0);
    EXPECT_STREQ(again->folder, CombinePath(app, "driver").c_str());
    EXPECT_EQ(McuRowCount(*again), 6);
    EXPECT_EQ(IpRowCount(*again, 5), 27);
}

// Without a driver folder the fallback is the executable's folder, which has three spellings: with
// a closing separator in the fresh record, "." in the file, and without the separator once read
// back.
TEST_F(ConfigFile, FirstRunWithoutDriverFolderStoresTheExecutablesFolder)
{
    const std::string app = PlaceExecutable();
    const std::string path = CombinePath(app, "ravel_tool.ini");
    Record config = NewConfig();
    std::string error;
    EXPECT_EQ(m_session.LoadConfigFile(path, *config, &error), 1) << error;
    EXPECT_STREQ(config->folder, (app + PathSeparator()).c_str());
    std::string expected = TestData("first_run.ini");
    // 15 is the length of Path="./driver" with its quotes. The sample is changed as it stands,
    // before any conversion to host separators, which "." does not need.
    expected.replace(expected.find("Path=\"./driver\""), 15, "Path=\".\"");
    EXPECT_EQ(ReadFileOrDie(path), expected);

    Record again = NewConfig();
    EXPECT_EQ(m_session.LoadConfigFile(path, *again, &error), 1) << error;
    EXPECT_STREQ(again->folder, app.c_str());
}

TEST_F(ConfigFile, FirstRunCanStayInMemory)
{
    const std::string app = PlaceExecutable();
    Record config = NewConfig();
    std::string error;
    // With ReadOnly a missing file is still a success: the record receives the defaults, but
    // nothing is created on disk.
    EXPECT_EQ(m_session.LoadConfigFile(CombinePath(app, "ravel_tool.ini"), *config, &error, ConfigLoadMode::ReadOnly), 1) << error;
    EXPECT_FALSE(PathExists(CombinePath(app, "ravel_tool.ini")));
    EXPECT_EQ(McuRowCount(*config), 6);
    EXPECT_STREQ(config->mcuName, "ZR7A1");
}

TEST_F(ConfigFile, SaveAfterEditsWritesTheKnownFile)
{
    const std::string app = PlaceExecutable();
    std::filesystem::create_directory(CombinePath(app, "driver"));
    const std::string path = CombinePath(app, "ravel_tool.ini");
    Record config = NewConfig();
    std::string error;
    ASSERT_EQ(m_session.LoadConfigFile(path, *config, &error), 1) << error;

    ASSERT_TRUE(SetConfigFolder(*config, m_dir / "libs/driver", &error));
    // ToggleIp names no series and acts on the current one, so this must come before SelectMcu. In
    // the same way everything is cleared before GPIO and UART are switched on.
    ToggleIp(*config, 3, 0);  // AES on ZR7A1
    SelectMcu(*config, FindMcuBySeries(*config, "zr5c1"));
    ApplySelectAll(*config, 0);
    ToggleIp(*config, 13, 1);  // GPIO
    ToggleIp(*config, 23, 1);  // UART
    // Row 4 is ZR7B1, not the series selected above, so the save has to write more than the
    // current series.
    CopyText(config->mcus[4].parts, "KQ4490,KQ4491");

    // The old text has to be gone afterwards: a save without anything to tell empties the notice
    // instead of leaving it.
    std::string notice = "stale";
    EXPECT_EQ(m_session.SaveConfigFile(path, *config, &error, &notice), 1) << error;
    EXPECT_EQ(notice, "");
    EXPECT_EQ(ReadFileOrDie(path), WithHostPathValue(TestData("saved_after_edits.ini")));

    Record again = NewConfig();
    EXPECT_EQ(m_session.LoadConfigFile(path, *again, &error), 1) << error;
    EXPECT_EQ(IsConfigDirty(*config, *again), 0);
}

TEST_F(ConfigFile, LoadTakesWhatTheFileSaysAndIgnoresTheRest)
{
    const std::string app = PlaceExecutable();
    const std::string path = CombinePath(app, "ravel_tool.ini");
    const std::string longSeries(40, 'S');
    // The lines end in LF here, while the texts expected after the save end in CR LF. The
    // 40-character series fits its field; the 300 characters of parts for ZR6A1 do not.
    WriteFileOrDie(path,
                   "stray=before any header\n"
                   "[Information]\nVersion=9.9\nExecution=\"other\"\n"
                   "[Config]\nPath=\".\\sub\\lib\"\nMCU=\"zr5a1\"\n"
                   "[MCU]\nZR5A1=\"KQ2260\"\n" +
                       longSeries + "=\"KQ1\"\n" + "ZR6A1=\"" + std::string(300, 'p') + "\"\n" +
                       "[IP_list_ZR5A1]\n"
                       "GPIO=True,\"ZR5A1\"\nUART=T,\"ZR5A1\"\nSPI=t,\"ZR5A1\"\nADC=TRUE,\"ZR5A1\"\n"
                       "DAC=yes,\"ZR5A1\"\nCAN=1,\"ZR5A1\"\nDMA=,\"ZR5A1\"\nRTC=true,\"ZR7A1\"\n"
                       "  =no name\n"
                       "[Extra]\nfoo=bar\n");
    m_session.SetFilePath(path);
    std::string error;
    ASSERT_EQ(m_session.LoadConfig(&error), 1) << error;

    // Saved() keeps what the file says, Live() is the copy being edited. That is why the series is
    // still spelled zr5a1 here and ZR5A1 further down.
    const DriverConfig& saved = m_session.Saved();
    // Backslashes separate folders on POSIX too, and the relative path starts at the folder of the
    // file: .\sub\lib becomes sub/lib below app.
    EXPECT_STREQ(saved.folder, CombinePath(app, "sub/lib").c_str());
    EXPECT_STREQ(saved.mcuName, "zr5a1");
    // A row is taken whole or not at all: parts that do not fit leave their series out.
    ASSERT_EQ(McuRowCount(saved), 3);
    EXPECT_EQ(std::string(saved.mcus[1].series), longSeries);
    EXPECT_STREQ(saved.mcus[1].parts, "KQ1");
    EXPECT_STREQ(saved.mcus[2].series, "ALL");

    // Eight rows for nine lines, since the one without a name makes no row.
    ASSERT_EQ(IpRowCount(saved, 0), 8);
    // True, T, t and TRUE count as checked; yes, 1 and an empty value do not. RTC says true, but
    // the series quoted after it is ZR7A1, so it is neither available nor checked in the list of
    // ZR5A1.
    const int checked[] = {1, 1, 1, 1, 0, 0, 0, 0};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(saved.ipTables[0][i].checked, checked[i]) << saved.ipTables[0][i].name;
    EXPECT_EQ(saved.ipTables[0][7].available, 0);  // RTC does not exist on ZR5A1
    // Missing sections give the catalog, checked where available.
    ASSERT_EQ(IpRowCount(saved, 1), 27);
    // Table 1 belongs to the 40-character series, for which this catalog IP is not available and
    // so not checked; table 2 belongs to ALL.
    EXPECT_EQ(saved.ipTables[1][0].checked, 0);
    ASSERT_EQ(IpRowCount(saved, 2), 27);
    EXPECT_EQ(saved.ipTables[2][26].checked, 1);

    // The saved series takes its row's spelling, which is no change.
    EXPECT_STREQ(m_session.Live().mcuName, "ZR5A1");
    EXPECT_EQ(m_session.Live().mcuIndex, 0);
    EXPECT_EQ(m_session.IsConfigDirty(), 0);

    ASSERT_EQ(m_session.SaveConfig(&error), 1) << error;
    // What the configuration does not own stays where it was; its own lines are rewritten in place.
    const std::string written = ReadFileOrDie(path);
    EXPECT_EQ(written.find("stray=before any header\r\n[Information]\r\nVersion=1.0\r\nExecution=\"ravel_tool\"\r\n"),
              0u)
        << written;
    EXPECT_NE(written.find("Path=\"" + ToHostSeparators("./sub/lib") + "\"\r\nMCU=\"ZR5A1\""), std::string::npos);
    // The row that did not fit is still in its place between the rewritten lines, at its full 300
    // characters.
    EXPECT_NE(written.find("[MCU]\r\nZR5A1=\"KQ2260\"\r\n" + longSeries + "=\"KQ1\"\r\nZR6A1=\"" +
                           std::string(300, 'p') + "\"\r\n[IP_list_ZR5A1]\r\n"),
              std::string::npos)
        << written;
    EXPECT_NE(written.find("  =no name\r\n[Extra]\r\nfoo=bar\r\n"), std::string::npos) << written;
}

TEST_F(ConfigFile, TableLimitsAndAMissingMcuSection)
{
    const std::string app = PlaceExecutable();
    const std::string path = CombinePath(app, "ravel_tool.ini");
    std::string text = "[Config]\nMCU=\"NOPE\"\n[MCU]\n";
    for (int i = 0; i < 17; ++i)
        text += "S" + std::to_string(i) + "=\"p\"\n";
    text += "[IP_list_S0]\n";
    for (int i = 0; i < 300; ++i)
        text += "IP" + std::to_string(i) + "=true,\"S0\"\n";
    WriteFileOrDie(path, text);
    m_session.SetFilePath(path);
    std::string error;
    ASSERT_EQ(m_session.LoadConfig(&error), 1) << error;
    // S0 to S15 fill the 16 rows. S16 is left out, and so is the ALL row, which needs a free one.
    EXPECT_EQ(McuRowCount(m_session.Saved()), 16);
    EXPECT_STREQ(m_session.Saved().mcus[15].series, "S15");
    EXPECT_EQ(IpRowCount(m_session.Saved(), 0), 256);
    EXPECT_STREQ(m_session.Saved().ipTables[0][255].name, "IP255");
    // A saved series that names no row: the first row is current.
    EXPECT_EQ(m_session.Live().mcuIndex, 0);
    EXPECT_STREQ(m_session.Live().mcuName, "S0");

    // The same session loads a second, much smaller file, so the rows of the first must be gone.
    // With no [MCU] section the record falls back to the single ALL row and its 27 catalog IPs.
    WriteFileOrDie(path, "[Config]\nPath=\"\"\n");
    ASSERT_EQ(m_session.LoadConfig(&error), 1) << error;
    ASSERT_EQ(McuRowCount(m_session.Saved()), 1);
    EXPECT_STREQ(m_session.Saved().mcus[0].series, "ALL");
    EXPECT_STREQ(m_session.Saved().folder, "");
    EXPECT_EQ(IpRowCount(m_session.Saved(), 0), 27);
    ASSERT_EQ(m_session.SaveConfig(&error), 1) << error;
    const std::string written = ReadFileOrDie(path);
    // The file's own section first, then the ones the record adds.
    EXPECT_EQ(written.rfind("[Config]\r\nPath=\"\"\r\nMCU=\"ALL\"\r\n\r\n[Information]\r\n", 0), 0u) << written;
    EXPECT_NE(written.find("\"\r\n\r\n[IP_list_ALL]\r\n"), std::string::npos) << written;
}

TEST_F(ConfigFile, PathTexts)
{
    const std::string app = PlaceExecutable();
    const std::string path = CombinePath(app, "ravel_tool.ini");
    Record config = NewConfig();
    std::string error;
#ifdef _WIN32
    const std::string kAbsolute = "C:\\opt\\lib";
#else
    const std::string kAbsolute = "/opt/lib";
#endif
    // Each case is followed through a load and a save: the value in the file, the folder it gives
    // in memory, and the value written back. The first two rows show that these can differ: an
    // absolute path comes back relative, and driver/ keeps its closing slash in memory but loses
    // it in the file.
    struct Case {
        std::string pathValue;
        std::string folder;
        std::string writtenBack;
    } cases[] = {
        {kAbsolute, kAbsolute, RelativePath(app, kAbsolute)},
        {"driver/", CombinePath(app, "driver/"), ToHostSeparators("./driver")},
        {"..\\shared\\.\\lib", m_dir / "shared/lib", ToHostSeparators("../shared/lib")},
        {".", app, "."},
        {"", "", ""},
    };
    // The record is reused, so a load has to replace the folder left by the row before. The last
    // row depends on it: its empty value must clear the folder that "." had set.
    for (const Case& c : cases) {
        WriteFileOrDie(path, "[Config]\nPath=\"" + c.pathValue + "\"\n");
        EXPECT_EQ(m_session.LoadConfigFile(path, *config, &error), 1) << error;
        EXPECT_EQ(std::string(config->folder), c.folder) << c.pathValue;
        ASSERT_EQ(m_session.SaveConfigFile(path, *config, &error), 1) << error;
        EXPECT_NE(ReadFileOrDie(path).find("Path=\"" + c.writtenBack + "\"\r\n"), std::string::npos) << c.pathValue;
    }

    // A path that does not fit is not cut: the folder stays empty and the load says why.
    const std::string tooLong = "/" + std::string(FOLDER_SIZE, 'x');
    const std::string text = "[Config]\r\nPath=\"" + tooLong + "\"\r\n";
    WriteFileOrDie(path, text);
    // Unlike an IP or a series that does not fit, this fails the load. The file is left alone, and
    // the record still has one series row.
    EXPECT_EQ(m_session.LoadConfigFile(path, *config, &error), 0);
    EXPECT_STREQ(config->folder, "");
    EXPECT_EQ(error.rfind(path + ": Path \"" + tooLong + "\" cannot be used: ", 0), 0u) << error;
    EXPECT_NE(error.find("too long"), std::string::npos) << error;
    EXPECT_EQ(ReadFileOrDie(path), text);
    EXPECT_EQ(McuRowCount(*config), 1);
}

TEST_F(ConfigFile, FailedSaveLeavesFileAndKeepsTheChange)
{
    const std::string app = PlaceExecutable();
    const std::string path = CombinePath(app, "ravel_tool.ini");
    m_session.SetFilePath(path);
    std::string error;
    ASSERT_EQ(m_session.LoadConfig(&error), 1) << error;
    const std::string before = ReadFileOrDie(path);

    // Row 2 is ZR5B1. The change makes the live record differ from the saved one, without which
    // the later dirty checks would prove nothing.
    SelectMcu(m_session.Live(), 2);
    ASSERT_EQ(m_session.IsConfigDirty(), 1);
    MakeUnsavable(path, true);
    EXPECT_EQ(m_session.SaveConfig(&error), 0);
    EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
    EXPECT_EQ(ReadFileOrDie(path), before);
    // A failed save must not take the live record over as the saved one, or the change would look
    // stored and could be lost.
    EXPECT_EQ(m_session.IsConfigDirty(), 1);

    MakeUnsavable(path, false);
    EXPECT_EQ(m_session.SaveConfig(&error), 1) << error;
    EXPECT_EQ(m_session.IsConfigDirty(), 0);
    EXPECT_NE(ReadFileOrDie(path).find("MCU=\"ZR5B1\""), std::string::npos);
}

TEST_F(ConfigFile, AFileNotReadWholeIsKeptAsideAtTheFirstSave)
{
    const std::string app = PlaceExecutable();
    const std::string path = CombinePath(app, "ravel_tool.ini");
    // A folder where the file should be cannot be read; what it holds must survive.
    std::filesystem::create_directory(path);
    WriteFileOrDie(path + "/inside", "user data");
    // An earlier backup already has the first name, so the original has to go to .bak.1 instead of
    // overwriting it.
    WriteFileOrDie(path + ".bak", "older backup");

    Record config = NewConfig();
    std::string error;
    ConfigLoadReport report;
    EXPECT_EQ(m_session.LoadConfigFile(path, *config, &error, ConfigLoadMode::WriteFirstRun, &report), 0);
    EXPECT_EQ(error, path + ": not understood (is a directory, not a file)");
    EXPECT_FALSE(report.understood);
    EXPECT_EQ(report.problem, "is a directory, not a file");
    EXPECT_TRUE(IsDirectory(path));  // not rewritten at load
    EXPECT_EQ(McuRowCount(*config), 1);
    EXPECT_STREQ(config->folder, "");

    std::string notice;
    ASSERT_EQ(m_session.SaveConfigFile(path, *config, &error, &notice), 1) << error;
    EXPECT_EQ(notice, path + ": was not understood when it was loaded (is a directory, not a file); saved anew, the "
                             "original kept as " +
                          path + ".bak.1");
    EXPECT_EQ(ReadFileOrDie(path + ".bak.1/inside"), "user data");
    EXPECT_EQ(ReadFileOrDie(path + ".bak"), "older backup");
    EXPECT_NE(ReadFileOrDie(path).find("[IP_list_ALL]"), std::string::npos);

    // Only the first save moves anything.
    ASSERT_EQ(m_session.SaveConfigFile(path, *config, &error, &notice), 1) << error;
    EXPECT_EQ(notice, "");
    EXPECT_FALSE(PathExists(path + ".bak.2"));
}

TEST_F(ConfigFile, TheFileBearsTheBaseNamePlusIniEvenWithADot)
{
    const std::string folder = m_dir / "bin";
    std::filesystem::create_directory(folder);
    // Only the part after the last dot is dropped, so ravel-1.2.3 gives ravel-1.2. The ini ending
    // is then appended; putting it in place of another extension would lead to ravel-1.ini.
    m_session.SetExecutable(CombinePath(folder, "ravel-1.2.3"));
    EXPECT_EQ(m_session.ModuleFolder(), folder);
    EXPECT_EQ(m_session.ModuleBaseName(), "ravel-1.2");
    EXPECT_EQ(m_session.FilePath(), CombinePath(folder, "ravel-1.2.ini"));

    std::string error;
    ASSERT_EQ(m_session.LoadConfig(&error), 1) << error;
    EXPECT_NE(ReadFileOrDie(folder + "/ravel-1.2.ini").find("Execution=\"ravel-1.2\""), std::string::npos);

    m_session.SetFilePath("relative/other.ini");
    EXPECT_EQ(m_session.FilePath(), CombinePath(std::filesystem::current_path().string(), "relative/other.ini"));
}

// The one decision of where the configuration is kept, with the folder's
// write test replaced: every combination of a writable folder, a file beside
// the executable (absent, present, read-only) and a per-user file.
TEST_F(ConfigFile, ThePlaceOfTheConfigurationIsDecidedOnceForLoadsAndSaves)
{
#ifdef _WIN32
    const char* userRootVariable = "APPDATA";
#else
    const char* userRootVariable = "XDG_CONFIG_HOME";
#endif
    // Points the per-user root into the scratch folder, so the test does not touch the real
    // configuration of whoever runs it.
    ScopedEnv userRoot(userRootVariable, (m_dir / "user").c_str());
    const std::string app = PlaceExecutable();
    std::filesystem::create_directory(FsPath(CombinePath(app, "driver")));
    const std::string beside = CombinePath(app, "ravel_tool.ini");
    const std::string user = CombinePath(CombinePath(m_dir / "user", "ravel_tool"), "ravel_tool.ini");
    enum { Absent, Present, ReadOnly };
    // The rules behind the rows: while the file beside the executable can be written or created,
    // it serves loads and saves, even if a user file exists. Otherwise saves go to the user file,
    // and loads prefer it too; they fall back to the file beside the executable where that exists
    // and the user file does not. The problem names the folder, not the file, if both are
    // read-only.
    const struct {
        bool writable;
        int beside;
        bool user;
        std::string file;      // what loads read
        std::string saveFile;  // what the next save writes
        const char* problem;   // why the file beside cannot be written, "" when it can or is absent
    } cases[] = {
        {true, Absent, false, beside, beside, ""},     {true, Absent, true, beside, beside, ""},
        {true, Present, false, beside, beside, ""},    {true, Present, true, beside, beside, ""},
        {true, ReadOnly, false, beside, user, "read-only file"},
        {true, ReadOnly, true, user, user, "read-only file"},
        {false, Absent, false, user, user, ""},        {false, Absent, true, user, user, ""},
        {false, Present, false, beside, user, "read-only folder"},
        {false, Present, true, user, user, "read-only folder"},
        {false, ReadOnly, false, beside, user, "read-only folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.writable ? "writable" : "read-only") + " folder, beside " +
                     std::to_string(c.beside) + ", user " + std::to_string(c.user));
        // A row may leave a read-only file behind, and Windows refuses to delete one, so write
        // access is given back first.
        for (const std::string& file : {beside, user}) {
            if (PathExists(file))
                MakeUnsavable(file, false);
            std::filesystem::remove(FsPath(file));
        }
        Record config = FirstRunConfig(m_session.Executable());
        std::string error;
        if (c.beside != Absent) {
            // The two files hold different series, row 3 (ZR5C1) here and row 2 (ZR5B1) in the
            // user file, so the name found after the load tells which file was read.
            SelectMcu(*config, 3);
            ASSERT_EQ(m_session.SaveConfigFile(beside, *config, &error), 1) << error;
            WriteFileOrDie(beside, "; team note\r\n" + ReadFileOrDie(beside));
        }
        if (c.user) {
            SelectMcu(*config, 2);
            ASSERT_TRUE(CreateDirectories(RemoveLastComponent(user), &error)) << error;
            ASSERT_EQ(m_session.SaveConfigFile(user, *config, &error), 1) << error;
        }
        if (c.beside == ReadOnly)
            std::filesystem::permissions(FsPath(beside), std::filesystem::perms::owner_write |
                                                             std::filesystem::perms::group_write |
                                                             std::filesystem::perms::others_write,
                                         std::filesystem::perm_options::remove);
        // A lambda without captures converts to the same function pointer type as AlwaysWritable,
        // and NeverWritable does not exist on Windows.
        m_session.SetFolderWritableCheck(c.writable ? AlwaysWritable : [](const std::string&) { return false; });
        const std::string besideBefore = ReadFileIfThere(beside);
        const bool userBefore = PathExists(user);

        const ConfigPlace place = m_session.Place();
        EXPECT_EQ(place.file, c.file);
        EXPECT_EQ(m_session.FilePath(), c.file);
        EXPECT_EQ(place.saveFile, c.saveFile);
        EXPECT_EQ(place.beside, *c.problem ? beside : "");
        EXPECT_EQ(place.besideProblem, c.problem);

        // A load never writes over or beside an existing file; the first run
        // (no file to read) writes where saves go.
        const bool firstRun = !PathExists(c.file);
        ASSERT_EQ(m_session.LoadConfig(&error, ConfigLoadMode::WriteFirstRun), 1) << error;
        EXPECT_STREQ(m_session.Live().mcuName, firstRun ? "ZR7A1" : c.file == beside ? "ZR5C1" : "ZR5B1");
        if (!(firstRun && c.file == beside))
            EXPECT_TRUE(ReadFileIfThere(beside) == besideBefore) << "the file beside the executable changed";
        EXPECT_EQ(PathExists(c.file), true);
        EXPECT_EQ(PathExists(user), userBefore || (firstRun && c.file == user));

        // A save goes to saveFile; moving there is said once, and the new file
        // is made from the one beside the executable, its own lines kept.
        SelectMcu(m_session.Live(), 4);
        std::string notice;
        ASSERT_EQ(m_session.SaveConfig(&error, &notice), 1) << error;
        // Reading beside the executable and saving to the user file is the one combination where
        // the place changes. In the other rows there is nothing to say.
        const bool moved = c.file == beside && c.saveFile == user;
        EXPECT_EQ(notice, moved ? beside + " cannot be written (" + c.problem + "); the configuration is now kept in " + user
                                : "");
        const std::string saved = ReadFileOrDie(c.saveFile);
        EXPECT_NE(saved.find("MCU=\"ZR7B1\""), std::string::npos) << saved;
        if (moved)
            EXPECT_EQ(saved.rfind("; team note\r\n", 0), 0u) << saved;
        if (c.saveFile != beside)
            EXPECT_TRUE(ReadFileIfThere(beside) == besideBefore) << "the file beside the executable changed";
        // From now on loads and saves agree, even after a move: the user file exists, and the
        // rules above then prefer it.
        EXPECT_EQ(m_session.FilePath(), c.saveFile);
        ASSERT_EQ(m_session.LoadConfig(&error, ConfigLoadMode::ReadOnly), 1) << error;
        EXPECT_STREQ(m_session.Live().mcuName, "ZR7B1");
        // Path is stored relative to the file that holds it, so after a move its text must change
        // for the folder to stay the same.
        EXPECT_EQ(NormalizePath(m_session.Live().folder), NormalizePath(config->folder));
        ASSERT_EQ(m_session.SaveConfig(&error, &notice), 1) << error;
        EXPECT_EQ(notice, "");
    }
    MakeUnsavable(beside, false);
}

// XDG_CONFIG_HOME, HOME and permission bits are POSIX's; the Windows
// counterpart (%APPDATA%, a folder that really refuses files) has its own test.
#ifndef _WIN32
TEST_F(ConfigFile, AnUnwritableExecutableFolderUsesTheUserConfigFolder)
{
    const std::string app = PlaceExecutable();
    std::filesystem::create_directory(CombinePath(app, "driver"));
    m_session.SetFolderWritableCheck(NeverWritable);
    {
        ScopedEnv xdg("XDG_CONFIG_HOME", (m_dir / "xdg").c_str());
        EXPECT_EQ(m_session.FilePath(), m_dir / "xdg/ravel_tool/ravel_tool.ini");

        // First run there: missing folders are made, and Path is relative to that folder.
        std::string error;
        ASSERT_EQ(m_session.LoadConfig(&error), 1) << error;
        const std::string written = ReadFileOrDie(m_dir / "xdg/ravel_tool/ravel_tool.ini");
        // Counted from xdg/ravel_tool, where the file is: two levels up reach the scratch folder,
        // then down to app/driver.
        EXPECT_NE(written.find("Path=\"../../app/driver\""), std::string::npos);
        ASSERT_EQ(m_session.LoadConfig(&error), 1) << error;
        EXPECT_STREQ(m_session.Saved().folder, CombinePath(app, "driver").c_str());
    }
    {
        // An empty XDG_CONFIG_HOME counts as not set, which leaves .config below HOME.
        ScopedEnv xdg("XDG_CONFIG_HOME", "");
        ScopedEnv home("HOME", (m_dir / "home").c_str());
        EXPECT_EQ(m_session.FilePath(), m_dir / "home/.config/ravel_tool/ravel_tool.ini");
    }

    // The default test: a folder without write permission, also for root.
    m_session.SetFolderWritableCheck(nullptr);
    // The user file written in the first block still exists, but with a writable folder the place
    // beside the executable wins although no file is there.
    EXPECT_EQ(m_session.FilePath(), app + "/ravel_tool.ini");
    ASSERT_EQ(chmod(app.c_str(), 0555), 0);
    ScopedEnv xdg("XDG_CONFIG_HOME", (m_dir / "xdg").c_str());
    // No reload in between: the place is worked out again when asked for, so the changed
    // permission shows at once.
    EXPECT_EQ(m_session.FilePath(), m_dir / "xdg/ravel_tool/ravel_tool.ini");
}

// A packaged copy must not write into system folders even when it could
// (root): only the executable's place decides, not the folder's permissions.
TEST_F(ConfigFile, AnExecutableUnderUsrUsesTheUserConfigFolderEvenWhenWritable)
{
    ScopedEnv xdg("XDG_CONFIG_HOME", (m_dir / "xdg").c_str());
    const std::string user = m_dir / "xdg/ravel_tool/ravel_tool.ini";
    // The fixture still reports folders as writable, so the difference comes from the path alone.
    // /usr must match as a whole first component: /usrlocal is another folder, and a usr below
    // /home is not the system's.
    const struct {
        const char* executable;
        std::string expected;
    } cases[] = {
        {"/usr/bin/ravel_tool", user},
        {"/usr/local/bin/ravel_tool", user},
        {"/usr/lib/x86_64-linux-gnu/ravel_tool/ravel_tool", user},
        {"/usr/ravel_tool", user},
        {"/usrlocal/bin/ravel_tool", "/usrlocal/bin/ravel_tool.ini"},
        {"/opt/ravel/ravel_tool", "/opt/ravel/ravel_tool.ini"},
        {"/home/dev/usr/bin/ravel_tool", "/home/dev/usr/bin/ravel_tool.ini"},
    };
    for (const auto& c : cases) {
        m_session.SetExecutable(c.executable);
        EXPECT_EQ(m_session.FilePath(), c.expected) << c.executable;
    }

    // No user folder known: neither beside a system executable nor in the
    // working folder; loading and saving say what to set.
    ScopedEnv noXdg("XDG_CONFIG_HOME", "");
    ScopedEnv noHome("HOME", "");
    m_session.SetExecutable("/usr/bin/ravel_tool");
    // An empty path means that no place was found; load and save must report that rather than
    // treat the empty path as a file name.
    EXPECT_EQ(m_session.FilePath(), "");
    std::string error;
    EXPECT_EQ(m_session.LoadConfig(&error), 0);
    EXPECT_EQ(error, NoConfigFilePlaceText());
    EXPECT_NE(error.find("set HOME"), std::string::npos) << error;
    EXPECT_EQ(m_session.SaveConfig(&error), 0);
    EXPECT_EQ(error, NoConfigFilePlaceText());
    // Joining an empty folder with the base name would have put the file here.
    EXPECT_FALSE(PathExists(AbsoluteFromWorkingFolder("ravel_tool.ini")));
}

// The program's own folder holds no library of the user's: the first run of an
// installed copy leaves the folder to be chosen, in memory and in the file.
TEST_F(ConfigFile, FirstRunOfAnInstalledCopyProposesNoFolder)
{
    ScopedEnv xdg("XDG_CONFIG_HOME", (m_dir / "xdg").c_str());
    for (const char* exe : {"/usr/bin/ravel_tool", "/usr/local/bin/ravel_tool"}) {
        m_session.SetExecutable(exe);
        std::string error;
        ASSERT_EQ(m_session.LoadConfig(&error), 1) << exe << ": " << error;
        EXPECT_STREQ(m_session.Live().folder, "") << exe;
        const std::string file = ReadFileOrDie(m_dir / "xdg/ravel_tool/ravel_tool.ini");
        EXPECT_NE(file.find("\r\nPath=\"\"\r\n"), std::string::npos) << file;
        EXPECT_EQ(file.find("usr"), std::string::npos) << file;
        // Without this the second executable would find a file and not be a first run.
        std::filesystem::remove(m_dir / "xdg/ravel_tool/ravel_tool.ini");
    }
    // Not installed: the executable's folder, as before.
    for (const char* exe : {"/opt/ravel/ravel_tool", "/home/dev/usr/bin/ravel_tool"}) {
        // Built directly in memory, as a load would try to write beside executables in folders
        // that do not belong to the test.
        Record config = NewConfig();
        MakeFirstRunConfig(*config, exe);
        EXPECT_EQ(config->folder, RemoveLastComponent(exe) + "/") << exe;
    }
}
#endif

}  // namespace
