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

// The lines of a text, without their LF (or CR LF) ends.
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    for (size_t p = 0; p < text.size();) {
        const size_t lf = std::min(text.find('\n', p), text.size());
        lines.push_back(text.substr(p, (lf > p && text[lf - 1] == '\r' ? lf - 1 : lf) - p));
        p = lf + 1;
    }
    return lines;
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

// --diff is a preview, with or without --check: the diff alone on stdout,
// nothing written, and the same diff that generating then carries out.
TEST_F(GenerateCommand, DiffAlonePreviewsAndWritesNothing)
{
    const std::string configBefore = ReadFileOrDie(m_config);
    const FileState source = StateOf(m_source);
    const FileState header = StateOf(m_header);
    ProcessResult check = Run({"generate", "--config", m_config, "--check", "--diff"});
    EXPECT_EQ(check.exitCode, 1) << check.err;

    ProcessResult diff = Run({"generate", "--config", m_config, "--diff"});
    EXPECT_EQ(diff.exitCode, 0) << diff.err;
    EXPECT_EQ(diff.err, "");
    EXPECT_EQ(diff.out + "would change: " + m_source + "\nwould change: " + m_header + "\n", check.out);
    EXPECT_NE(diff.out.find("\n+//  COMP_CreateFile,                // \r\n"), std::string::npos) << diff.out;
    EXPECT_TRUE(StateOf(m_source) == source);
    EXPECT_TRUE(StateOf(m_header) == header);

#ifndef _WIN32
    // Read only in part: the reader going away ends the preview, and still
    // nothing was written before or after.
    ProcessResult head = RunProcess("/bin/sh", {"-c", "\"$0\" generate --config \"$1\" --diff | head -n 1",
                                                RAVEL_TOOL_EXE, m_config});
    EXPECT_EQ(head.exitCode, 0) << head.err;
    EXPECT_EQ(head.out, "--- a/drv.c\n");
    EXPECT_TRUE(StateOf(m_source) == source);
    EXPECT_TRUE(StateOf(m_header) == header);
#endif

    // Lines the tool did not write are named as --check names them; the
    // preview still writes nothing, and with --force shows them replaced.
    const std::string foreign = "/* kept by hand */\r\n";
    const std::string edited = Replace(ReadFileOrDie(m_source), "    DISPLAY_CreateFile,", foreign + "    DISPLAY_CreateFile,");
    WriteFileOrDie(m_source, edited);
    diff = Run({"generate", "--config", m_config, "--diff"});
    EXPECT_EQ(diff.exitCode, 0) << diff.err;
    EXPECT_NE(diff.err.find(": error: "), std::string::npos) << diff.err;
    EXPECT_EQ(diff.out.find("would change"), std::string::npos) << diff.out;
    diff = Run({"generate", "--config", m_config, "--diff", "--force"});
    EXPECT_EQ(diff.exitCode, 0) << diff.err;
    EXPECT_NE(diff.err.find(": warning: "), std::string::npos) << diff.err;
    EXPECT_NE(diff.out.find("\n-" + foreign), std::string::npos) << diff.out;
    EXPECT_EQ(ReadFileOrDie(m_source), edited);

    // Generating writes what the preview showed; a preview then shows nothing.
    WriteFileOrDie(m_source, ReadFileOrDie(kExample + "/drv.c"));
    ASSERT_EQ(Run({"generate", "--config", m_config}).exitCode, 0);
    EXPECT_NE(ReadFileOrDie(m_source).find("\n//  COMP_CreateFile,                // \r\n"), std::string::npos);
    diff = Run({"generate", "--config", m_config, "--diff"});
    EXPECT_EQ(diff.exitCode, 0) << diff.err;
    EXPECT_EQ(diff.out, "");
    EXPECT_EQ(ReadFileOrDie(m_config), configBefore);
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

TEST_F(GenerateCommand, NoGenerationWritesAFirstRunConfiguration)
{
    const std::string folder = m_dir / "fresh";
    const std::string exe = CombinePath(folder, FileNameOf(RAVEL_TOOL_EXE));
    CopyTree(kExample, CombinePath(folder, "driver"));
    fs::copy_file(FsPath(RAVEL_TOOL_EXE), FsPath(exe));

    ProcessResult check = RunProcess(exe, {"generate", "--check"});
    EXPECT_EQ(check.exitCode, 1) << check.err;
    EXPECT_FALSE(fs::exists(FsPath(CombinePath(folder, "ravel_tool.ini"))));
    EXPECT_EQ(ReadFileOrDie(CombinePath(folder, "driver/drv.c")), ReadFileOrDie(kExample + "/drv.c"));

    // A real run only reads the configuration too: it generates from the
    // first-run values, which a check then finds up to date, and leaves
    // making the file to set and the window.
    ProcessResult run = RunProcess(exe, {"generate"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_FALSE(fs::exists(FsPath(CombinePath(folder, "ravel_tool.ini"))));
    check = RunProcess(exe, {"generate", "--check"});
    EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
    EXPECT_FALSE(fs::exists(FsPath(CombinePath(folder, "ravel_tool.ini"))));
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
        {{"generate", "--config", m_config, "--folder", m_source}, "ravel_tool: " + m_source + ": is a file, not a folder\n"},
        {{"generate", "--config", m_config, "--folder", m_dir / "gone"},
         "ravel_tool: " + (m_dir / "gone") + ": folder does not exist\n"},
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

    // Unselected, it only goes into commented-out lines: a warning, no more
    // (forced: the library's GPIO lines name an IP the table no longer has).
    WriteFileOrDie(m_config, Replace(config, "GPIO=true", "my-ip=false"));
    run = Run({"generate", "--config", m_config, "--force"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("ravel_tool: warning: IP \"my-ip\": not a C identifier"), std::string::npos) << run.err;
    EXPECT_NE(ReadFileOrDie(m_header).find("//void MY-IP_CreateFile(HANDLE handle);\r\n"), std::string::npos);
}

// A library checked out with LF stays LF: only the lines the selection
// changes differ, and a check right after generating finds it up to date.
TEST_F(GenerateCommand, LfLibraryStaysLf)
{
    const std::string source = Replace(ReadFileOrDie(m_source), "\r\n", "\n", true);
    const std::string header = Replace(ReadFileOrDie(m_header), "\r\n", "\n", true);
    WriteFileOrDie(m_source, source);
    WriteFileOrDie(m_header, header);

    ProcessResult first = Run({"generate", "--config", m_config});
    EXPECT_EQ(first.exitCode, 0) << first.err;
    const std::string newSource = ReadFileOrDie(m_source);
    EXPECT_EQ(newSource.find('\r'), std::string::npos);
    EXPECT_EQ(ReadFileOrDie(m_header).find('\r'), std::string::npos);
    // The first series leaves out COMP: its line alone (and the numbers after it) changed.
    EXPECT_NE(newSource.find("\n//  COMP_CreateFile,                // \n"), std::string::npos);
    EXPECT_EQ(std::count(newSource.begin(), newSource.end(), '\n'), std::count(source.begin(), source.end(), '\n'));

    ProcessResult check = Run({"generate", "--config", m_config, "--check"});
    EXPECT_EQ(check.exitCode, 0) << check.err;
    EXPECT_EQ(check.out, "up to date: " + m_source + " and " + m_header + "\n");

    // Another series: the diff shows the changed lines with LF, and no line
    // end changes.
    ProcessResult other = Run({"generate", "--config", m_config, "--check", "--diff", "--mcu", "ZR5C1"});
    EXPECT_EQ(other.exitCode, 1) << other.err;
    EXPECT_EQ(other.out.rfind("--- a/drv.c\n+++ b/drv.c\n@@ ", 0), 0u) << other.out;
    EXPECT_NE(other.out.find("\n-    AES_CreateFile,                 // 3\n"), std::string::npos) << other.out;
    EXPECT_NE(other.out.find("\n+//  AES_CreateFile,                 // \n"), std::string::npos) << other.out;
    EXPECT_EQ(other.out.find("line ends:"), std::string::npos) << other.out;
}

// A file with some CR LF in it gets CR LF on every line: the diff says so
// once per file instead of showing every line twice.
TEST_F(GenerateCommand, DiffSumsUpNewLineEnds)
{
    ProcessResult first = Run({"generate", "--config", m_config});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    // Every line of the header but its first ends in LF alone.
    const std::string lfLines = Replace(ReadFileOrDie(m_header), "\r\n", "\n", true);
    const std::string header = Replace(lfLines, "\n", "\r\n");
    WriteFileOrDie(m_header, header);
    const long changed = std::count(header.begin(), header.end(), '\n') - 1;

    ProcessResult same = Run({"generate", "--config", m_config, "--check", "--diff"});
    EXPECT_EQ(same.exitCode, 1) << same.err;
    EXPECT_EQ(same.out, "line ends: " + std::to_string(changed) + " lines LF -> CR LF\n--- a/inc/drv.h\n+++ b/inc/drv.h\n" +
                            "would change: " + m_header + "\n");

    ProcessResult again = Run({"generate", "--config", m_config});
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(ReadFileOrDie(m_header), Replace(lfLines, "\n", "\r\n", true));
}

// A line the tool did not write is quoted in its message as UTF-8 whatever
// the file holds: bytes that are no UTF-8 (a comment in GBK or Latin-1) are
// spelled out, a long line is cut between characters, not inside one.
TEST_F(GenerateCommand, MessagesQuoteBytesThatAreNoUtf8SpelledOut)
{
    std::string longChinese = "// ";
    for (int i = 0; i < 30; ++i)
        longChinese += "\xE4\xB8\xAD";  // 中: the 80 bytes shown end inside the 26th
    std::string longShown = "// ";
    for (int i = 0; i < 25; ++i)
        longShown += "\xE4\xB8\xAD";
    const struct {
        std::string line;
        std::string shown;
    } cases[] = {
        {"/* Pr\xFC" "fung */", "/* Pr\\xFCfung */"},
        {"/* \xD6\xD0\xCE\xC4 */", "/* \\xD6\\xD0\\xCE\\xC4 */"},
        {"/* \xE4\xB8\xAD\xE6\x96\x87 */", "/* \xE4\xB8\xAD\xE6\x96\x87 */"},
        {"/* cut \xE4\xB8 */", "/* cut \\xE4\\xB8 */"},
        {"/* \x1B[31m */", "/* \\x1B[31m */"},
        {longChinese, longShown + "..."},
    };
    std::string lines;
    for (const auto& c : cases)
        lines += c.line + "\r\n";
    const std::string edited = Replace(ReadFileOrDie(m_source), "    DISPLAY_CreateFile,", lines + "    DISPLAY_CreateFile,");
    WriteFileOrDie(m_source, edited);

    const ProcessResult refused = Run({"generate", "--config", m_config});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_EQ(FirstNotUtf8(refused.err), std::string::npos) << refused.err;
    for (const auto& c : cases) {
        const std::string message = m_source + ":" + std::to_string(LineOf(edited, c.line)) + ": error: \"" + c.shown +
                                    "\" inside the create-file table is not a line ravel_tool writes";
        EXPECT_NE(refused.err.find(message), std::string::npos) << message << "\n" << refused.err;
    }
    EXPECT_EQ(ReadFileOrDie(m_source), edited);
}

// Lines inside the regions that the tool would not write for any IP of the
// series are refused, one compiler-style line each saying how to keep them,
// until --force replaces them; the tool's own lines spaced otherwise are not
// among them.
TEST_F(GenerateCommand, LinesTheToolDidNotWriteAreRefusedUntilForced)
{
    std::string source = ReadFileOrDie(m_source);
    source = Replace(source, "    KEYBOARD_CreateFile,            // 0\r\n", "\tKEYBOARD_CreateFile, // 5  \r\n");
    source = Replace(source, "    PROTECT_CreateFile              // 26\r\n",
                     "    PROTECT_CreateFile,             // 26\r\n    LIN_CreateFile,\r\n/* TODO */\r\n");
    std::string header = Replace(ReadFileOrDie(m_header), "    emIP_PROTECT,                   ///< 26\r\n",
                                 "    emIP_PROTECT,                   ///< 26\r\n    emIP_LIN,\r\n");
    WriteFileOrDie(m_source, source);
    WriteFileOrDie(m_header, header);
    const FileState sourceBefore = StateOf(m_source);
    const FileState headerBefore = StateOf(m_header);
    // The command that adopts the IP comes first, --force second.
    const std::string adopt = "ravel_tool --config " + m_config + " ip add";
    const std::string errors =
        m_source + ":" + std::to_string(LineOf(source, "    LIN_CreateFile,")) +
        ": error: \"LIN_CreateFile,\" inside the create-file table is not a line ravel_tool writes (IP LIN is not in "
        "the configuration's list); to keep it, add IP LIN to the list of ZR7A1: \"" + adopt + " LIN\" (\"" + adopt +
        " --from-library\" adds every such IP), or run again with --force to replace it\n" +
        m_source + ":" + std::to_string(LineOf(source, "/* TODO */")) +
        ": error: \"/* TODO */\" inside the create-file table is not a line ravel_tool writes; to keep it, move it "
        "out of the create-file table, or run again with --force to replace it\n" +
        m_header + ":" + std::to_string(LineOf(header, "    emIP_LIN,")) +
        ": error: \"emIP_LIN,\" inside the EM_IP enumeration is not a line ravel_tool writes (IP LIN is not in the "
        "configuration's list); to keep it, add IP LIN to the list of ZR7A1: \"" + adopt + " LIN\" (\"" + adopt +
        " --from-library\" adds every such IP), or run again with --force to replace it\n";

    ProcessResult refused = Run({"generate", "--config", m_config});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_EQ(refused.err, errors);
    EXPECT_EQ(refused.out, "");
    EXPECT_TRUE(StateOf(m_source) == sourceBefore);
    EXPECT_TRUE(StateOf(m_header) == headerBefore);

    // The check names the same lines, and the library is not up to date.
    ProcessResult check = Run({"generate", "--config", m_config, "--check"});
    EXPECT_EQ(check.exitCode, 1);
    EXPECT_EQ(check.err, errors);
    EXPECT_EQ(check.out, "would change: " + m_source + "\nwould change: " + m_header + "\nnot listed: " + m_source + ":" +
                             std::to_string(LineOf(source, "    LIN_CreateFile,")) +
                             ": IP LIN is in the library but not in the list of ZR7A1\n");

    // Checked with --force, they are what it would replace.
    check = Run({"generate", "--config", m_config, "--check", "--force"});
    EXPECT_EQ(check.exitCode, 1);
    EXPECT_NE(check.err.find(m_source + ":" + std::to_string(LineOf(source, "/* TODO */")) +
                             ": warning: \"/* TODO */\" inside the create-file table is not a line ravel_tool writes; "
                             "--force replaces it\n"),
              std::string::npos)
        << check.err;
    EXPECT_TRUE(StateOf(m_source) == sourceBefore);

    ProcessResult forced = Run({"generate", "--config", m_config, "--force"});
    EXPECT_EQ(forced.exitCode, 0) << forced.err;
    EXPECT_EQ(forced.out, "changed: " + m_source + "\nchanged: " + m_header + "\n");
    EXPECT_EQ(forced.err, Replace(Replace(Replace(errors, ": error: ", ": warning: ", true),
                                          "; to keep it, add IP LIN to the list of ZR7A1: \"" + adopt + " LIN\" (\"" +
                                              adopt +
                                              " --from-library\" adds every such IP), or run again with --force to "
                                              "replace it",
                                          "; replaced (--force)", true),
                                  "; to keep it, move it out of the create-file table, or run again with --force to "
                                  "replace it",
                                  "; replaced (--force)"));
    EXPECT_EQ(ReadFileOrDie(m_source).find("LIN"), std::string::npos);
    EXPECT_EQ(ReadFileOrDie(m_source).find("TODO"), std::string::npos);
    EXPECT_EQ(ReadFileOrDie(m_header).find("LIN"), std::string::npos);

    check = Run({"generate", "--config", m_config, "--check"});
    EXPECT_EQ(check.exitCode, 0) << check.err;
    EXPECT_EQ(check.err, "");
}

// An older table kept inside "#if defined(LEGACY) ... #else" looks like the
// tool's own lines, but the generation writes one table: a plain run refuses
// every line of the older one as well as the "#" lines, and --force names
// each line it drops (the golden case's forced.txt), 187 lines becoming 155.
TEST_F(GenerateCommand, ForceNamesEveryLineItDrops)
{
    const std::string golden = std::string(RAVEL_TEST_DATA_DIR) + "/generate/legacy_table_forced";
    CopyTree(golden + "/input", m_library);
    const FileState before = StateOf(m_source);
    // "<file>:<line>: <cause>" as the command line names them.
    std::string named;
    for (std::string line : SplitLines(ReadFileOrDie(golden + "/expected/forced.txt"))) {
        line = (line.rfind("drv.c:", 0) == 0 ? m_source + line.substr(5) : m_header + line.substr(9));
        named += line.insert(line.find(": ") + 1, " error:") + "\n";
    }
    ASSERT_NE(named.find(" error: \"KEYBOARD_CreateFile,            // 0\" inside the create-file table repeats "
                         "line 47, and ravel_tool writes only one of them back\n"),
              std::string::npos)
        << named;

    ProcessResult refused = Run({"generate", "--config", m_config});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, Replace(named, "\n",
                                   "; to keep it, move it out of the create-file table, or run again with --force to "
                                   "replace it\n",
                                   true));
    EXPECT_TRUE(StateOf(m_source) == before);

    ProcessResult forced = Run({"generate", "--config", m_config, "--force"});
    EXPECT_EQ(forced.exitCode, 0) << forced.err;
    EXPECT_EQ(forced.out, "changed: " + m_source + "\nchanged: " + m_header + "\n");
    EXPECT_EQ(forced.err, Replace(Replace(named, ": error: ", ": warning: ", true), "\n", "; replaced (--force)\n", true));
    EXPECT_EQ(ReadFileOrDie(m_source), ReadFileOrDie(golden + "/expected/drv.c"));
    EXPECT_EQ(ReadFileOrDie(m_header), ReadFileOrDie(golden + "/expected/inc/drv.h"));
    EXPECT_EQ(SplitLines(ReadFileOrDie(golden + "/input/drv.c")).size() -
                  SplitLines(ReadFileOrDie(golden + "/expected/forced.txt")).size(),
              SplitLines(ReadFileOrDie(m_source)).size());
}

// A line that is no prototype ends the prototype list early: the listed
// IPs' prototypes below it stay, declared whatever the selection says. Each
// is a warning at its line, and a check does not call the library up to
// date.
TEST_F(GenerateCommand, PrototypesLeftOutsideTheListAreNamed)
{
    const std::string header = Replace(ReadFileOrDie(m_header), "void AES_CreateFile(HANDLE handle);\r\n",
                                       "void ADC_Calibrate(HANDLE handle);\r\nvoid AES_CreateFile(HANDLE handle);\r\n");
    WriteFileOrDie(m_header, header);
    const std::string cause = ": a listed IP's prototype outside the create-file prototypes, which does not follow "
                              "the selection; delete it, or move the line that ends the prototypes early out of them";

    ProcessResult check = Run({"generate", "--config", m_config, "--check"});
    EXPECT_EQ(check.exitCode, 1) << check.err;
    EXPECT_NE(check.out.find("\nnot up to date: " + m_header + ":" +
                             std::to_string(LineOf(header, "void COMP_CreateFile")) +
                             ": \"void COMP_CreateFile(HANDLE handle);\"" + cause + "\n"),
              std::string::npos)
        << check.out;

    // Written, the lines are named where they now stand.
    ProcessResult run = Run({"generate", "--config", m_config});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::string written = ReadFileOrDie(m_header);
    const size_t calibrate = written.find("void ADC_Calibrate(HANDLE handle);");
    ASSERT_NE(calibrate, std::string::npos);
    const int aes = LineOf(written.substr(calibrate), "void AES_CreateFile") + LineOf(written, "void ADC_Calibrate") - 1;
    EXPECT_NE(run.err.find(m_header + ":" + std::to_string(aes) + ": warning: \"void AES_CreateFile(HANDLE handle);\"" +
                           cause + "\n"),
              std::string::npos)
        << run.err;
    // AES to PROTECT, 24 of them, each once.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 24) << run.err;

    check = Run({"generate", "--config", m_config, "--check"});
    EXPECT_EQ(check.exitCode, 1) << check.err;
    EXPECT_NE(check.out.find("not up to date: " + m_header + ":" + std::to_string(aes) + ": "), std::string::npos)
        << check.out;
    EXPECT_EQ(check.out.find("up to date: " + m_source), std::string::npos) << check.out;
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
