// The `generate` command, run as the real executable on copies of the
// example library.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

const std::string kExample = std::string(RAVEL_SOURCE_DIR) + "/examples/driver";

std::string Replace(std::string text, const std::string& from, const std::string& to, bool all = false)
{
    size_t at = text.find(from);
    while (at != std::string::npos) {
        text.replace(at, from.size(), to);
        if (!all)
            break;
        at = text.find(from, at + to.size());
    }
    return text;
}

class GenerateCommand : public ::testing::Test {
protected:
    // The first-run configuration in <dir>/cfg, its Path naming cfg/driver,
    // which holds a copy of the example library.
    void SetUp() override
    {
        WriteFileOrDie(m_config, TestData("first_run.ini"));
        CopyTree(kExample, m_library);
    }

    ProcessResult Run(std::vector<std::string> args, const std::string& workDir = std::string())
    {
        return RunProcess(RAVEL_TOOL_EXE, args, workDir);
    }

    ScratchDir m_dir;
    const std::string m_config = m_dir / "cfg/ravel_tool.ini";
    const std::string m_library = m_dir / "cfg/driver";
    const std::string m_source = m_dir / "cfg/driver/drv.c";
    const std::string m_header = m_dir / "cfg/driver/inc/drv.h";
};

TEST_F(GenerateCommand, RewritesOnceThenReportsNothingChanged)
{
    const std::string configBefore = ReadFileOrDie(m_config);

    // --config works after the subcommand's name as well.
    ProcessResult check = Run({"generate", "--config", m_config, "--check"});
    EXPECT_EQ(check.exitCode, 1) << check.err;
    EXPECT_EQ(check.out, "would change: " + m_source + "\nwould change: " + m_header + "\n");
    EXPECT_EQ(ReadFileOrDie(m_source), ReadFileOrDie(kExample + "/drv.c"));

    ProcessResult first = Run({"--config", m_config, "generate"});
    EXPECT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(first.out, "changed: " + m_source + "\nchanged: " + m_header + "\n");
    EXPECT_EQ(first.err, "");
    // The first series leaves out COMP, CRS, DIV, OPAMP and SQRT.
    const std::string header = ReadFileOrDie(m_header);
    EXPECT_NE(header.find("//  emIP_COMP,                      ///< \r\n"), std::string::npos);
    EXPECT_NE(header.find("    emIP_COUNT                      ///< 22\r\n"), std::string::npos);

    const FileState source = StateOf(m_source);
    const FileState headerStamp = StateOf(m_header);
    ProcessResult second = Run({"generate", "--config", m_config});
    EXPECT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(second.out, "nothing changed: " + m_source + " and " + m_header + " are up to date\n");
    EXPECT_TRUE(StateOf(m_source) == source);
    EXPECT_TRUE(StateOf(m_header) == headerStamp);

    check = Run({"generate", "--check", "--config", m_config});
    EXPECT_EQ(check.exitCode, 0) << check.err;
    EXPECT_EQ(check.out, "up to date: " + m_source + " and " + m_header + "\n");

    EXPECT_EQ(ReadFileOrDie(m_config), configBefore);
}

TEST_F(GenerateCommand, CheckWithDiffShowsTheChangeAndWritesNothing)
{
    const FileState source = StateOf(m_source);
    const FileState header = StateOf(m_header);
    ProcessResult run = Run({"generate", "--config", m_config, "--check", "--diff", "--mcu", "zr5c1"});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_EQ(run.out.rfind("--- a/drv.c\n+++ b/drv.c\n@@ ", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("\n--- a/inc/drv.h\n+++ b/inc/drv.h\n@@ "), std::string::npos);
    EXPECT_NE(run.out.find("\n-    AES_CreateFile,                 // 3\r\n"), std::string::npos);
    EXPECT_NE(run.out.find("\n+//  AES_CreateFile,                 // \r\n"), std::string::npos);
    EXPECT_NE(run.out.find("\nwould change: " + m_header + "\n"), std::string::npos);
    EXPECT_TRUE(StateOf(m_source) == source);
    EXPECT_TRUE(StateOf(m_header) == header);
}

TEST_F(GenerateCommand, FolderAndSeriesApplyToThisRunOnly)
{
    CopyTree(kExample, m_dir / "work/other/driver");
    const std::string configBefore = ReadFileOrDie(m_config);
    const FileState ownLibrary = StateOf(m_source);

    ProcessResult run = Run({"generate", "--config", m_config, "--folder", "other", "--mcu", "ZR5C1"}, m_dir / "work");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::string other = m_dir / "work/other/driver";
    EXPECT_EQ(run.out, "changed: " + CombinePath(other, "drv.c") + "\nchanged: " + CombinePath(other, "inc/drv.h") + "\n");
    // ZR5C1 leaves out AES, BKP, CAN, CRS, DAC, OPAMP, RTC and SQRT: 19 selected.
    EXPECT_NE(ReadFileOrDie(CombinePath(other, "inc/drv.h")).find("    emIP_COUNT                      ///< 19\r\n"),
              std::string::npos);
    EXPECT_TRUE(StateOf(m_source) == ownLibrary);
    EXPECT_EQ(ReadFileOrDie(m_config), configBefore);
}

TEST_F(GenerateCommand, CheckWritesNoFirstRunConfiguration)
{
    const std::string folder = m_dir / "fresh";
    const std::string exe = CombinePath(folder, FileNameOf(RAVEL_TOOL_EXE));
    CopyTree(kExample, CombinePath(folder, "driver"));
    fs::copy_file(FsPath(RAVEL_TOOL_EXE), FsPath(exe));

    ProcessResult check = RunProcess(exe, {"generate", "--check"});
    EXPECT_EQ(check.exitCode, 1) << check.err;
    EXPECT_FALSE(fs::exists(FsPath(CombinePath(folder, "ravel_tool.ini"))));
    EXPECT_EQ(ReadFileOrDie(CombinePath(folder, "driver/drv.c")), ReadFileOrDie(kExample + "/drv.c"));

    // A real run loads the configuration as every command does: first run included.
    ProcessResult run = RunProcess(exe, {"generate"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(fs::exists(FsPath(CombinePath(folder, "ravel_tool.ini"))));
}

TEST_F(GenerateCommand, ErrorsExitTwoWithOneLineAndChangeNothing)
{
    ASSERT_EQ(chmod(m_header.c_str(), 0444), 0);
    fs::create_directories(m_dir / "empty");
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"generate", "--config", m_config}, "ravel_tool: " + m_header + ": file is read-only\n"},
        {{"generate", "--config", m_config, "--mcu", "ZR9"},
         "ravel_tool: ZR9: unknown MCU series (known: ZR7A1, ZR5A1, ZR5B1, ZR5C1, ZR7B1, ALL)\n"},
        {{"generate", "--config", m_config, "--folder", m_dir / "empty"},
         "ravel_tool: " + (m_dir / "empty") +
             ": no driver library here (neither this folder nor its \"driver\" sub-folder holds both drv.c and " +
             ToHostSeparators("inc/drv.h") + ")\n"},
        {{"generate", "--config", m_dir / "none.ini"},
         "ravel_tool: " + (m_dir / "none.ini") + ": " + NoSuchFileText() + "\n"},
    };
    const FileState source = StateOf(m_source);
    const FileState header = StateOf(m_header);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        ProcessResult run = Run(c.args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(StateOf(m_source) == source);
        EXPECT_TRUE(StateOf(m_header) == header);
    }
}

// A region that cannot be generated leaves the library incomplete: its table
// and enumeration may number the IPs differently. The files are written, but
// neither generate nor --check may pass it as fine.
TEST_F(GenerateCommand, IncompleteLibraryIsNeitherDoneNorUpToDate)
{
    std::string header = ReadFileOrDie(m_header);
    const size_t at = header.find("typedef enum {");
    ASSERT_NE(at, std::string::npos);
    header.replace(at, 14, "enum {");
    WriteFileOrDie(m_header, header);
    const std::string cause = "EM_IP enumeration not generated: no \"typedef enum\" line found";
    const std::string warning = m_header + ":1: warning: " + cause + "\n";
    const std::string incomplete = "incomplete: " + m_header + ":1: " + cause + "\n";

    ProcessResult run = Run({"generate", "--config", m_config});
    EXPECT_EQ(run.exitCode, 3) << run.err;
    EXPECT_EQ(run.err, warning);
    EXPECT_EQ(run.out, "changed: " + m_source + "\nchanged: " + m_header + "\n" + incomplete);

    ProcessResult check = Run({"generate", "--config", m_config, "--check"});
    EXPECT_EQ(check.exitCode, 1) << check.err;
    EXPECT_EQ(check.err, warning);
    EXPECT_EQ(check.out, incomplete);

    ProcessResult again = Run({"generate", "--config", m_config});
    EXPECT_EQ(again.exitCode, 3) << again.err;
    EXPECT_EQ(again.out, "nothing changed: " + m_source + " and " + m_header + "\n" + incomplete);
}

// 1-based number of the line holding `what`.
int LineOf(const std::string& text, const std::string& what)
{
    const size_t at = text.find(what);
    EXPECT_NE(at, std::string::npos) << what;
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n'));
}

// Warnings about a driver file name the marker's line as compilers do, so
// that editors and CI annotate it.
TEST_F(GenerateCommand, WarningsPointAtTheMarkerLine)
{
    const std::string source = ReadFileOrDie(m_source);
    const std::string header = ReadFileOrDie(m_header);
    const std::string group = "/// @defgroup Function_Point\r\n";
    const std::string opened = "/// @{\r\n";
    const size_t tableOpen = source.find(opened, source.find(group)) + opened.size();
    const struct {
        const char* what;
        std::string file;
        std::string text;
        int line;
        std::string cause;
    } cases[] = {
        {"no enumeration closes with EM_IP", m_header, Replace(header, "} EM_IP;", "} IP_ID;"),
         LineOf(header, "typedef enum {"),
         "EM_IP enumeration not generated: no \"typedef enum\" body closes with a \"}\" line naming \"EM_IP\""},
        {"table group never closed", m_source, source.substr(0, tableOpen) + "int x;\r\n", LineOf(source, group),
         "create-file table not generated: the \"Function_Point\" group has no closing \"/// @}\" line"},
        {"no table group", m_source, "/* no table */\r\n", 1,
         "create-file table not generated: no \"/// @defgroup Function_Point\" line found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFileOrDie(m_source, source);
        WriteFileOrDie(m_header, header);
        WriteFileOrDie(c.file, c.text);
        const std::string where = c.file + ":" + std::to_string(c.line) + ": ";
        ProcessResult run = Run({"generate", "--config", m_config, "--check"});
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_EQ(run.err, where + "warning: " + c.cause + "\n");
        EXPECT_NE(run.out.find("incomplete: " + where + c.cause + "\n"), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("up to date"), std::string::npos) << run.out;
    }
}

TEST_F(GenerateCommand, SelectedIpNamedAsNoIdentifierIsRefused)
{
    const std::string config = ReadFileOrDie(m_config);
    ASSERT_NE(config.find("GPIO=true"), std::string::npos);
    WriteFileOrDie(m_config, Replace(config, "GPIO=true", "my-ip=true"));
    const FileState source = StateOf(m_source);
    const FileState header = StateOf(m_header);

    ProcessResult run = Run({"generate", "--config", m_config});
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_NE(run.err.find("ravel_tool: IP \"my-ip\": not a C identifier; the generated \"emIP_MY-IP\" and "
                           "\"MY-IP_CreateFile\" cannot compile, so nothing was written (rename the IP or leave it "
                           "unselected)\n"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(StateOf(m_source) == source);
    EXPECT_TRUE(StateOf(m_header) == header);

    // Unselected, it only goes into commented-out lines: a warning, no more.
    WriteFileOrDie(m_config, Replace(config, "GPIO=true", "my-ip=false"));
    run = Run({"generate", "--config", m_config});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("ravel_tool: warning: IP \"my-ip\": not a C identifier"), std::string::npos) << run.err;
    EXPECT_NE(ReadFileOrDie(m_header).find("//void MY-IP_CreateFile(HANDLE handle);\r\n"), std::string::npos);
}

// A library checked out with LF: the diff says so once per file instead of
// showing every line twice, and still shows the real changes.
TEST_F(GenerateCommand, DiffSumsUpNewLineEnds)
{
    ProcessResult first = Run({"generate", "--config", m_config});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const std::string source = Replace(ReadFileOrDie(m_source), "\r\n", "\n", true);
    const std::string header = Replace(ReadFileOrDie(m_header), "\r\n", "\n", true);
    WriteFileOrDie(m_source, source);
    WriteFileOrDie(m_header, header);
    auto lines = [](const std::string& text) { return std::to_string(std::count(text.begin(), text.end(), '\n')); };

    ProcessResult same = Run({"generate", "--config", m_config, "--check", "--diff"});
    EXPECT_EQ(same.exitCode, 1) << same.err;
    EXPECT_EQ(same.out, "line ends: " + lines(source) + " lines LF -> CR LF\n--- a/drv.c\n+++ b/drv.c\n" +
                            "line ends: " + lines(header) + " lines LF -> CR LF\n--- a/inc/drv.h\n+++ b/inc/drv.h\n" +
                            "would change: " + m_source + "\nwould change: " + m_header + "\n");

    // Another series: the lines that change are shown, old as they were and
    // new as they will be.
    ProcessResult other = Run({"generate", "--config", m_config, "--check", "--diff", "--mcu", "ZR5C1"});
    EXPECT_EQ(other.exitCode, 1) << other.err;
    EXPECT_EQ(other.out.rfind("line ends: ", 0), 0u) << other.out;
    EXPECT_NE(other.out.find(" lines LF -> CR LF\n--- a/drv.c\n+++ b/drv.c\n@@ "), std::string::npos) << other.out;
    EXPECT_NE(other.out.find("\n-    AES_CreateFile,                 // 3\n"), std::string::npos) << other.out;
    EXPECT_NE(other.out.find("\n+//  AES_CreateFile,                 // \r\n"), std::string::npos) << other.out;
    EXPECT_NE(other.out.find(" lines LF -> CR LF\n--- a/inc/drv.h\n+++ b/inc/drv.h\n@@ "), std::string::npos);
}

// Lists generated without an IP the configuration names would number the
// others differently: a series whose list holds IPs beyond what can be held
// is refused, naming each; another series still generates.
TEST_F(GenerateCommand, SeriesWithIpsThatCannotBeHeldIsRefused)
{
    const std::string longName = "A_VERY_LONG_PERIPHERAL_DRIVER_NAME_THAT_NEEDS_MORE_THAN_63_CHARACTERS";
    std::string config = ReadFileOrDie(m_config);
    // After the 27 IPs of the list (lines 18 to 44).
    std::string extra = longName + "=true,\"ZR7A1\"\r\n";
    for (int i = 0; i < 240; ++i)
        extra += "EXTRA" + std::to_string(i) + "=false,\"ZR7A1\"\r\n";
    config.insert(config.find("\r\n[IP_list_ZR5A1]"), extra);
    WriteFileOrDie(m_config, config);
    const FileState source = StateOf(m_source);
    const FileState header = StateOf(m_header);

    // 27 + 241 IPs: the long name and the last 11 are left out.
    ProcessResult run = Run({"generate", "--config", m_config});
    EXPECT_EQ(run.exitCode, 2) << run.err;
    const std::string refusal = "ravel_tool: " + m_config +
                                ": the IP list of series ZR7A1 holds 12 IPs that ravel_tool cannot hold (" + longName +
                                ", EXTRA229, EXTRA230, EXTRA231, EXTRA232, EXTRA233, EXTRA234, EXTRA235, EXTRA236, "
                                "EXTRA237, EXTRA238, EXTRA239); the generated lists would leave them out and number "
                                "the others differently, so nothing was generated\n";
    ASSERT_GE(run.err.size(), refusal.size());
    EXPECT_EQ(run.err.substr(run.err.size() - refusal.size()), refusal);
    EXPECT_NE(run.err.find(m_config + ":45: warning: IP \"" + longName + "\""), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(m_config + ":285: warning: IP \"EXTRA239\" in [IP_list_ZR7A1] is beyond the 256 IPs a "
                                      "series can hold; it is left out, and kept in the file as it stands\n"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(StateOf(m_source) == source);
    EXPECT_TRUE(StateOf(m_header) == header);
    EXPECT_EQ(Run({"generate", "--check", "--config", m_config}).exitCode, 2);

    // Another series' list is whole.
    run = Run({"generate", "--mcu", "zr5a1", "--config", m_config});
    EXPECT_EQ(run.exitCode, 0) << run.err;
}

}  // namespace
