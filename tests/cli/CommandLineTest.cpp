#include <gtest/gtest.h>

#include <sys/stat.h>

#include "support/TestSupport.h"

namespace {

// Without any display the command line must still answer, and never start Qt.
const std::vector<std::string> kNoDisplay = {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="};

TEST(CommandLine, VersionAndHelp)
{
    ProcessResult version = RunProcess(RAVEL_TOOL_EXE, {"--version"}, "", kNoDisplay);
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "ravel_tool 1.0.0.1\n");

    ProcessResult help = RunProcess(RAVEL_TOOL_EXE, {"--help"}, "", kNoDisplay);
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("Usage: ravel_tool"), std::string::npos) << help.out;
}

TEST(CommandLine, UnknownOptionsAndSubcommandsFailWithOneLine)
{
    const std::vector<std::string> bad[] = {{"--bogus"}, {"frobnicate"}, {"--config"}};
    for (const auto& args : bad) {
        ProcessResult r = RunProcess(RAVEL_TOOL_EXE, args, "", kNoDisplay);
        EXPECT_EQ(r.exitCode, 2) << args[0];
        EXPECT_EQ(r.err.rfind("ravel_tool: ", 0), 0u) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
        EXPECT_EQ(r.out, "");
    }
}

TEST(CommandLine, WindowWithoutADisplaySaysSoInsteadOfHanging)
{
    ProcessResult r = RunProcess(RAVEL_TOOL_EXE, {}, "", kNoDisplay);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("needs a display"), std::string::npos) << r.err;
}

TEST(CommandLine, TheCommandLineNeedsNeitherQtNorTheWindowModule)
{
    // The executable alone in a folder: the command line works, and opening
    // the window says which module it could not find.
    ScratchDir dir;
    const std::string exe = dir / "ravel_tool";
    WriteFileOrDie(exe, ReadFileOrDie(RAVEL_TOOL_EXE));
    ASSERT_EQ(chmod(exe.c_str(), 0755), 0);
    ProcessResult version = RunProcess(exe, {"--version"}, "", kNoDisplay);
    EXPECT_EQ(version.exitCode, 0) << version.err;
    EXPECT_EQ(version.out, "ravel_tool 1.0.0.1\n");

    ProcessResult window = RunProcess(exe, {}, "", {"QT_QPA_PLATFORM=offscreen"});
    EXPECT_EQ(window.exitCode, 2);
    EXPECT_NE(window.err.find("the window cannot be opened: " + (dir / "ravel_tool_window.so") + ": not there"),
              std::string::npos)
        << window.err;
}

}  // namespace
