// ravel_tool.com, the console program that the shell runs for a typed
// "ravel_tool": it runs a command itself, as ravel_tool.exe does, and leaves
// the window to ravel_tool.exe.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Platform.h"
#include "support/TestSupport.h"

namespace {

// Only ever a copy source: the test generates into a scratch copy, so the example itself stays
// unmodified for the next run.
const std::string kExample = std::string(RAVEL_SOURCE_DIR) + "/examples/driver";

}  // namespace

TEST(ConsoleProgramWin32, RunsACommandAsTheWindowedProgramDoes)
{
    // Each program gets its own scratch library; with a shared one, the first program's generate
    // would leave the second nothing to change and its first check would exit 0 instead of 1.
    for (const std::string& program : {std::string(RAVEL_TOOL_COM), std::string(RAVEL_TOOL_EXE)}) {
        SCOPED_TRACE(program);
        ScratchDir dir;
        // The configuration sits beside the "driver" folder because the library it names is found
        // there, as the paths expected below show.
        const std::string config = dir / "ravel_tool.ini";
        const std::string library = dir / "driver";
        WriteFileOrDie(config, TestData("first_run.ini"));
        CopyTree(kExample, library);

        ProcessResult version = RunProcess(program, {"--version"});
        EXPECT_EQ(version.exitCode, 0) << version.err;
        EXPECT_EQ(version.out, "ravel_tool " RAVEL_VERSION_TEXT "\n");

        // The order matters: the check exits 1 on the untouched copy, generate then writes it, and
        // the same check exits 0.
        ProcessResult check = RunProcess(program, {"generate", "--check", "--config", config});
        EXPECT_EQ(check.exitCode, 1) << check.err;
        EXPECT_EQ(check.out, "would change: " + CombinePath(library, "drv.c") +
                                 "\nwould change: " + CombinePath(library, "inc\\drv.h") + "\n");
        ProcessResult generate = RunProcess(program, {"generate", "--config", config});
        EXPECT_EQ(generate.exitCode, 0) << generate.err;
        check = RunProcess(program, {"generate", "--check", "--config", config});
        EXPECT_EQ(check.exitCode, 0) << check.err << check.out;

        // Exit code 2 keeps a bad command line distinct from the 1 that means files would change.
        ProcessResult bad = RunProcess(program, {"generate", "--nonsense"});
        EXPECT_EQ(bad.exitCode, 2);
        EXPECT_NE(bad.err.find("--nonsense"), std::string::npos) << bad.err;
    }
}

TEST(ConsoleProgramWin32, WithoutACommandNamesTheWindowedProgramItCannotStart)
{
    ScratchDir dir;
    const std::string com = dir / "ravel_tool.com";
    // Copied alone into an empty folder, the program has no ravel_tool.exe beside it, which forces
    // the failure expected below.
    WriteFileOrDie(com, ReadFileOrDie(RAVEL_TOOL_COM));
    ProcessResult r = RunProcess(com, {});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "ravel_tool: the window cannot be opened: " + (dir / "ravel_tool.exe") + ": " + NoSuchFileText() +
                         "\n");
    EXPECT_EQ(r.out, "");
}
