// The command line on Windows, run as the real ravel_tool.exe: Windows path
// spellings, names beyond ASCII, files other programs hold or protect, and
// output bytes exactly as meant.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/Platform.h"
#include "support/BuildScratch.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

const std::string kExample = std::string(RAVEL_SOURCE_DIR) + "/examples/driver";

// Starts the built executable as a process of its own, so the tests see its real exit code and
// output bytes. A workDir is given where relative paths are part of the test.
ProcessResult RunTool(const std::vector<std::string>& args, const std::string& workDir = std::string())
{
    return RunProcess(RAVEL_TOOL_EXE, args, workDir);
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to)
{
    // The search goes on behind the inserted text, so a replacement that contains the searched
    // text is not replaced again: "a" to "aa" turns "aba" into "aabaa". An empty search text would
    // match at every position and never end the loop.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Copies the example library to a folder that does not exist yet: with
// MinGW's standard library, copying into an existing folder on the source's
// drive fails with "File exists".
void CopyExample(const std::string& to)
{
    // Makes the parent only; the copy itself has to create the last folder.
    fs::create_directories(FsPath(RemoveLastComponent(to)));
    fs::copy(FsPath(kExample), FsPath(to), fs::copy_options::recursive);
}

// Lists the entries of one level, names without their path, so a sub-folder such as inc needs a
// call of its own. The push_back relies on u8string() returning std::string, as it does up to
// C++17.
std::vector<std::string> FolderNames(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(FsPath(folder)))
        names.push_back(entry.path().filename().u8string());
    return names;
}

// Path values an earlier Windows version wrote: backslashes, relative to the file.
TEST(CommandLineWin32, WindowsPathValuesInTheFileFindTheLibrary)
{
    for (const std::string value : {".\\driver", ".\\sub\\driver"}) {
        SCOPED_TRACE(value);
        ScratchDir dir;
        const std::string config = dir / "cfg/ravel_tool.ini";
        // The value is resolved against the folder of the configuration file. No working folder is
        // passed to the runs below, so a tool that used its own would miss the library.
        const std::string library = CombinePath(dir / "cfg", value);
        WriteFileOrDie(config, ReplaceAll(TestData("first_run.ini"), "Path=\"./driver\"", "Path=\"" + value + "\""));
        CopyTree(kExample, library);

        ProcessResult list = RunTool({"list", "--config", config});
        // The leading line break makes sure that the folder stands on a line of its own.
        EXPECT_EQ(list.exitCode, 0) << list.err;
        EXPECT_NE(list.out.find("\nFolder:        " + library + "\n"), std::string::npos) << list.out;

        ProcessResult check = RunTool({"generate", "--check", "--config", config});
        // With --check, exit code 1 says that files would change, 0 that they are up to date; 2 is
        // kept for errors.
        EXPECT_EQ(check.exitCode, 1) << check.err;
        EXPECT_EQ(check.out, "would change: " + CombinePath(library, "drv.c") +
                                 "\nwould change: " + CombinePath(library, "inc\\drv.h") + "\n");
    }
}

// Folder and file names beyond ASCII and with blanks, named on the command
// line: they reach the files and come back in messages as UTF-8.
TEST(CommandLineWin32, NonAsciiFolderNamesOnTheCommandLine)
{
    ScratchDir dir;
    // The literal is split because a hex escape takes every hex digit that follows: without the
    // break, the "f" of "fung" would become part of \xBC.
    const std::string home = dir / "Pr\xC3\xBC" "fung_\xE9\xA9\xB1\xE5\x8A\xA8 mit Leerzeichen";
    const std::string config = CombinePath(home, "Einstellung \xC3\xA4.ini");
    const std::string library = CombinePath(home, "Bibliothek \xE2\x84\x96 1");
    WriteFileOrDie(config, TestData("first_run.ini"));
    CopyTree(kExample, library);

    ProcessResult set = RunTool({"set", "--config", config, "--folder", library, "--mcu", "zr5c1"});
    ASSERT_EQ(set.exitCode, 0) << set.err;
    // A successful set prints nothing on either stream.
    EXPECT_EQ(set.out + set.err, "");
    const std::string written = ReadFileOrDie(config);
    // The folder was given as an absolute path but is stored relative to the configuration file,
    // since both lie under the same folder.
    EXPECT_NE(written.find("\r\nPath=\".\\Bibliothek \xE2\x84\x96 1\"\r\n"), std::string::npos) << written;

    ProcessResult list = RunTool({"list", "--json", "--config", config});
    ASSERT_EQ(list.exitCode, 0) << list.err;
    const nlohmann::json doc = nlohmann::json::parse(list.out);
    EXPECT_EQ(doc["config"], config);
    EXPECT_EQ(doc["folder"], library);
    // Typed as zr5c1, reported in the upper-case spelling.
    EXPECT_EQ(doc["current"], "ZR5C1");

    const std::string source = CombinePath(library, "drv.c");
    const std::string header = CombinePath(library, "inc\\drv.h");
    ProcessResult check = RunTool({"generate", "--check", "--config", config});
    EXPECT_EQ(check.exitCode, 1) << check.err;
    EXPECT_EQ(check.out, "would change: " + source + "\nwould change: " + header + "\n");
    ProcessResult generate = RunTool({"generate", "--config", config});
    EXPECT_EQ(generate.exitCode, 0) << generate.err;
    EXPECT_EQ(generate.out, "changed: " + source + "\nchanged: " + header + "\n");
    EXPECT_NE(ReadFileOrDie(header).find("    emIP_COUNT                      ///< 19\r\n"), std::string::npos);
    // Naming the configured folder once more with --folder must not make the freshly generated
    // files look out of date.
    check = RunTool({"generate", "--check", "--folder", library, "--config", config});
    EXPECT_EQ(check.exitCode, 0) << check.err;

    // Errors name the path as given, in UTF-8.
    const std::string missing = CombinePath(home, "fehlt \xC3\xB6");
    ProcessResult bad = RunTool({"set", "--config", config, "--folder", missing});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_EQ(bad.err, "ravel_tool: " + missing + ": no such folder\n");
    bad = RunTool({"list", "--config", missing + ".ini"});
    EXPECT_EQ(bad.exitCode, 2);
    // The cause is taken from NoSuchFileText() instead of being spelled out, while the missing
    // folder above has a fixed wording.
    EXPECT_EQ(bad.err, "ravel_tool: " + missing + ".ini: " + NoSuchFileText() + "\n");
}

// A day's work on the example library, with absolute drive paths and with
// paths relative to the working folder.
TEST(CommandLineWin32, DayToDayFlowWithWindowsPaths)
{
    BuildScratch dir;
    const std::string project = dir / "project";
    const std::string config = CombinePath(project, "ravel_tool.ini");
    const std::string library = CombinePath(project, "driver");
    WriteFileOrDie(config, TestData("first_run.ini"));
    // The project folder already exists, made for the configuration file, but the library folder
    // must not yet.
    CopyExample(library);
    // The second character must be a colon, so that the test really runs on a drive path such as
    // C:\project and not on a network path.
    ASSERT_TRUE(IsAbsolutePath(config) && config[1] == ':') << config;

    ProcessResult list = RunTool({"list", "--config", config});
    ASSERT_EQ(list.exitCode, 0) << list.err;
    // rfind with position 0 can match at the start only, which makes it a prefix test.
    EXPECT_EQ(list.out.rfind("Configuration: " + config + "\nFolder:        " + library + "\n", 0), 0u) << list.out;

    // Relative to the working folder, as a user at a prompt types them.
    ProcessResult set = RunTool({"set", "--config", ".\\ravel_tool.ini", "--folder", ".\\driver", "--mcu", "zr5c1",
                             "--select", "aes"}, project);
    EXPECT_EQ(set.exitCode, 2);
    // The selection is judged against the series given in the same command, and the series is
    // named in upper case.
    EXPECT_EQ(set.err, "ravel_tool: aes: not available on series ZR5C1\n");
    set = RunTool({"set", "--config", ".\\ravel_tool.ini", "--folder", ".\\driver", "--mcu", "zr5c1", "--deselect",
               "uart"}, project);
    ASSERT_EQ(set.exitCode, 0) << set.err;
    const std::string written = ReadFileOrDie(config);
    // The working folder is also the configuration file's folder, so the typed .\driver and the
    // stored one name the same place.
    EXPECT_NE(written.find("\r\nPath=\".\\driver\"\r\nMCU=\"ZR5C1\"\r\n"), std::string::npos) << written;

    const std::string source = CombinePath(library, "drv.c");
    const std::string header = CombinePath(library, "inc\\drv.h");
    const std::string sourceBefore = ReadFileOrDie(source);
    ProcessResult check = RunTool({"generate", "--check", "--diff", "--config", "ravel_tool.ini"}, project);
    EXPECT_EQ(check.exitCode, 1) << check.err;
    // The diff headers use forward slashes and paths relative to the library, unlike the "would
    // change" lines, which carry the full Windows path.
    EXPECT_EQ(check.out.rfind("--- a/drv.c\n+++ b/drv.c\n@@ ", 0), 0u) << check.out;
    EXPECT_NE(check.out.find("\n--- a/inc/drv.h\n+++ b/inc/drv.h\n@@ "), std::string::npos) << check.out;
    EXPECT_NE(check.out.find("\n-    UART_CreateFile,"), std::string::npos) << check.out;
    EXPECT_NE(check.out.find("\nwould change: " + source + "\nwould change: " + header + "\n"), std::string::npos);
    // Showing a diff must leave the file as it was.
    EXPECT_EQ(ReadFileOrDie(source), sourceBefore);

    ProcessResult generate = RunTool({"generate", "--config", config});
    EXPECT_EQ(generate.exitCode, 0) << generate.err;
    EXPECT_EQ(generate.out, "changed: " + source + "\nchanged: " + header + "\n");
    // A deselected entry is commented out, not deleted: "//  " takes the place of the four blanks,
    // so the name stays in its column.
    EXPECT_NE(ReadFileOrDie(source).find("//  UART_CreateFile,"), std::string::npos);

    check = RunTool({"generate", "--check", "--config", ".\\ravel_tool.ini"}, project);
    EXPECT_EQ(check.exitCode, 0) << check.err;
    EXPECT_EQ(check.out, "up to date: " + source + " and " + header + "\n");
}

// drv.c held open without sharing, or inc\drv.h read-only: nothing changes,
// no temporary file stays, and one line says why.
TEST(CommandLineWin32, AFileThatCannotBeReplacedStopsTheWholeGeneration)
{
    // The second case blocks the header alone. A tool that replaced drv.c before finding out about
    // inc\drv.h would be caught by the comparison of both files.
    const struct {
        const char* what;
        const char* file;
        bool holdOpen;
        const char* cause;
    } cases[] = {
        {"drv.c held open without sharing", "drv.c", true, "in use by another program"},
        {"inc\\drv.h read-only", "inc\\drv.h", false, "file is read-only"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        const std::string config = dir / "ravel_tool.ini";
        const std::string library = dir / "driver";
        WriteFileOrDie(config, TestData("first_run.ini"));
        CopyTree(kExample, library);
        const std::string source = CombinePath(library, "drv.c");
        const std::string header = CombinePath(library, "inc\\drv.h");
        const std::string target = CombinePath(library, c.file);
        const std::wstring wideTarget = FsPath(target).wstring();
        // Recorded before the target is blocked, and compared only after it is released: a file
        // held without sharing could not be opened for reading in between.
        const FileState sourceBefore = StateOf(source);
        const FileState headerBefore = StateOf(header);
        const auto namesBefore = FolderNames(library);
        const auto incNamesBefore = FolderNames(CombinePath(library, "inc"));

        // Also tells the clean-up below which case ran: a real handle is closed, otherwise the
        // read-only attribute is taken off. CreateFileW reports failure with this value, not with
        // null.
        HANDLE held = INVALID_HANDLE_VALUE;
        if (c.holdOpen) {
            // A share mode of 0 makes every other attempt to open the file's data fail until the
            // handle is closed, even though this handle only reads.
            held = CreateFileW(wideTarget.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                               nullptr);
            ASSERT_NE(held, INVALID_HANDLE_VALUE);
        } else {
            ASSERT_TRUE(SetFileAttributesW(wideTarget.c_str(), FILE_ATTRIBUTE_READONLY));
        }
        ProcessResult run = RunTool({"generate", "--config", config});
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err, "ravel_tool: " + target + ": " + c.cause + "\n");
        EXPECT_EQ(run.out, "");
        // Listed while the file is still blocked, so a temporary file left behind by the failed
        // run would show up as an extra name.
        EXPECT_EQ(FolderNames(library), namesBefore);
        EXPECT_EQ(FolderNames(CombinePath(library, "inc")), incNamesBefore);
        if (held != INVALID_HANDLE_VALUE)
            CloseHandle(held);
        else
            SetFileAttributesW(wideTarget.c_str(), FILE_ATTRIBUTE_NORMAL);
        EXPECT_TRUE(StateOf(source) == sourceBefore);
        EXPECT_TRUE(StateOf(header) == headerBefore);

        // Let go of, the same files generate.
        run = RunTool({"generate", "--config", config});
        // Success with nothing else altered shows that the block was the only cause of the
        // refusal.
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, "changed: " + source + "\nchanged: " + header + "\n");
    }
}

// No "\n" becomes "\r\n" on the way out: a CR appears only where a shown
// line of a CR LF file has it.
TEST(CommandLineWin32, OutputIsByteExact)
{
    ScratchDir dir;
    const std::string config = dir / "ravel_tool.ini";
    WriteFileOrDie(config, TestData("first_run.ini"));
    CopyTree(kExample, dir / "driver");
    // The example must have CR LF line ends, or the search for a CR in the diff would have nothing
    // to find.
    ASSERT_NE(ReadFileOrDie(dir / "driver/drv.c").find("\r\n"), std::string::npos);

    ProcessResult diff = RunTool({"generate", "--check", "--diff", "--mcu", "zr5c1", "--config", config});
    EXPECT_EQ(diff.exitCode, 1) << diff.err;
    int shownLines = 0;
    for (size_t at = 0; at < diff.out.size();) {
        const size_t end = diff.out.find('\n', at);
        // Has to stop the test: npos + 1 wraps to 0, and the loop would start over from the first
        // line for ever.
        ASSERT_NE(end, std::string::npos) << "unterminated last line";
        const std::string line = diff.out.substr(at, end - at);
        at = end + 1;
        // File headers begin with the same signs as removed and added lines, so they are told
        // apart first.
        const bool header = line.rfind("--- ", 0) == 0 || line.rfind("+++ ", 0) == 0;
        // Context, removed and added lines come from the file; "@@" and "would change" lines are
        // the tool's own. For "+int x;\r", 8 characters long, the first CR must be at index 7,
        // which also rules out a second one.
        const bool shown = !header && !line.empty() && (line[0] == ' ' || line[0] == '-' || line[0] == '+');
        SCOPED_TRACE(line);
        // A shown line carries the file's one CR; the tool's own lines none.
        EXPECT_EQ(line.find('\r'), shown ? line.size() - 1 : std::string::npos);
        shownLines += shown;
    }
    // Without a single shown line the loop would have proved nothing about the file's CRs.
    EXPECT_GT(shownLines, 0);

    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"list", "--json", "--config", config},
          std::vector<std::string>{"list", "--config", config},
          std::vector<std::string>{"generate", "--config", config}, std::vector<std::string>{"--help"}}) {
        ProcessResult r = RunTool(args);
        SCOPED_TRACE(args.front());
        EXPECT_EQ(r.exitCode, 0) << r.err;
        // Both streams are searched, since either could be the one that translates line ends.
        EXPECT_EQ((r.out + r.err).find('\r'), std::string::npos);
    }
}

}  // namespace
