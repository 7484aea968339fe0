#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>

#include "config/DriverConfig.h"
#include "platform/Platform.h"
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

TEST(CommandLine, ErrorsAreOneLineNamingTheItemAndRunNothing)
{
    // A library and its configuration: a command that ran in spite of the
    // error would show on stdout or change a file.
    ScratchDir dir;
    const std::string config = dir / "cfg/ravel_tool.ini";
    WriteFileOrDie(config, TestData("first_run.ini"));
    CopyTree(std::string(RAVEL_SOURCE_DIR) + "/examples/driver", dir / "cfg/driver");
    const std::string before = ReadFileOrDie(config);
    const FileState source = StateOf(dir / "cfg/driver/drv.c");

    // Each kind of error the parser reports, named by the option at fault
    // whatever else the command line holds.
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"bogus"}, "bogus: unknown command (see ravel_tool --help)"},
        {{""}, "\"\": unknown command (see ravel_tool --help)"},
        {{"--bogus"}, "--bogus: unknown option (see ravel_tool --help)"},
        {{"--config", config, "list", "--bogus=3"}, "--bogus: unknown option (see ravel_tool list --help)"},
        {{"--config", config, "set", "--mcu", "zr5a1", "-x"}, "-x: unknown option (see ravel_tool set --help)"},
        {{"--config", config, "generate", "--bogus"}, "--bogus: unknown option (see ravel_tool generate --help)"},
        {{"--config", config, "list", "extra"}, "extra: unexpected argument (see ravel_tool list --help)"},
        {{"--config", config, "generate", "--mcu", "zr5a1", "zr5b1"},
         "zr5b1: unexpected argument (see ravel_tool generate --help)"},
        {{"--config", config, "--config", config}, "--config: given more than once"},
        {{"--config", config, "list", "--config", config}, "--config: given more than once"},
        {{"--config", config, "generate", "--folder", "a", "--folder", "b"}, "--folder: given more than once"},
        {{"--config", config, "list", "--mcu", "zr5a1", "--json", "--mcu", "zr5b1"}, "--mcu: given more than once"},
        {{"--config"}, "--config: needs a value (FILE)"},
        {{"--config="}, "--config: needs a value (FILE)"},
        {{"--config", config, "list", "--mcu"}, "--mcu: needs a value (SERIES)"},
        {{"--config", config, "list", "--json", "--mcu="}, "--mcu: needs a value (SERIES)"},
        {{"--config", config, "set", "--select"}, "--select: needs a value (IP)"},
        {{"--config", config, "set", "--mcu", "zr5a1", "--select", "GPIO", "--select"}, "--select: needs a value (IP)"},
        {{"--config", config, "list", "--config"}, "--config: needs a value (FILE)"},
        {{"--config", config, "set", "--all", "--none"}, "--all: cannot be used with --none"},
        {{"--config", config, "set", "--none", "--mcu", "zr5a1", "--all"}, "--all: cannot be used with --none"},
        {{"--config", config, "list", "--json=abc"}, "--json: \"abc\" is not a valid value"},
        {{"--config", config, "list", "--json=abc", "--json=def"}, "--json: \"abc,def\" is not a valid value"},
        {{"--config", config, "generate", "--force", "--check=maybe", "--diff=x"},
         "--check: \"maybe\" is not a valid value"},
        {{"--config", config, "list", "set"}, "set: unexpected argument (see ravel_tool list --help)"},
        // An empty series name is refused by every command, naming the option.
        {{"--config", config, "list", "--mcu", ""}, "--mcu: empty series name"},
        {{"--config", config, "set", "--mcu", ""}, "--mcu: empty series name"},
        {{"--config", config, "generate", "--mcu", ""}, "--mcu: empty series name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        ProcessResult r = RunProcess(RAVEL_TOOL_EXE, c.args, "", kNoDisplay);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.err, "ravel_tool: " + c.message + "\n");
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(ReadFileOrDie(config), before);
        EXPECT_TRUE(StateOf(dir / "cfg/driver/drv.c") == source);
    }
}

TEST(CommandLine, ALongPathAppearsOnceInAMessage)
{
    // A folder longer than any system takes (the record holds every path
    // one does take), in the configuration file and, where a command line
    // can be that long, as --folder.
    ScratchDir dir;
    std::string deep = dir.Path();
    while (deep.size() < static_cast<size_t>(FOLDER_SIZE))
        deep += PathSeparator() + std::string(200, 'd');
    const std::string config = dir / "deep.ini";
    std::string text = TestData("first_run.ini");
    text.replace(text.find("./driver"), 8, deep);
    WriteFileOrDie(config, text);
    const std::string plainConfig = dir / "plain.ini";
    WriteFileOrDie(plainConfig, TestData("first_run.ini"));
    const std::string tooLong = "folder path too long (" + std::to_string(deep.size()) + " characters; at most " +
                                std::to_string(FOLDER_SIZE - 1) + " bytes in UTF-8)";
    const std::string fromConfig = config + ": Path \"" + deep + "\" cannot be used: " + tooLong;

    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    std::vector<Case> cases = {
        {{"list", "--config", config}, fromConfig},
        {{"set", "--mcu", "zr5a1", "--config", config}, fromConfig},
        {{"generate", "--config", config}, fromConfig},
    };
#ifndef _WIN32
    // A Windows command line holds at most 32,767 characters.
    cases.push_back({{"generate", "--folder", deep, "--config", plainConfig}, deep + ": " + tooLong});
#endif
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front() + " " + c.args[1]);
        ProcessResult r = RunProcess(RAVEL_TOOL_EXE, c.args, "", kNoDisplay);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.err, "ravel_tool: " + c.message + "\n");
        EXPECT_EQ(r.err.find(deep), r.err.rfind(deep)) << "the path appears more than once";
    }
}

TEST(CommandLine, WindowWithoutADisplaySaysSoInsteadOfHanging)
{
    ProcessResult r = RunProcess(RAVEL_TOOL_EXE, {}, "", kNoDisplay);
    EXPECT_EQ(r.exitCode, 2);
#ifdef _WIN32
    // The window that cannot be made says why, in one line.
    EXPECT_EQ(r.err.rfind("ravel_tool: the window cannot be opened: ", 0), 0u) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    EXPECT_EQ(r.out, "");
#else
    EXPECT_NE(r.err.find("needs a display"), std::string::npos) << r.err;
#endif
}

// The window program of its own is POSIX's; on Windows the window is built
// into ravel_tool.exe.
#ifndef _WIN32
TEST(CommandLine, TheCommandLineNeedsNeitherQtNorTheWindowProgram)
{
    // The executable alone in a folder: the command line works, and opening
    // the window names the package that brings it.
    ScratchDir dir;
    const std::string exe = dir / "ravel_tool";
    WriteFileOrDie(exe, ReadFileOrDie(RAVEL_TOOL_EXE));
    ASSERT_EQ(chmod(exe.c_str(), 0755), 0);
    ProcessResult version = RunProcess(exe, {"--version"}, "", kNoDisplay);
    EXPECT_EQ(version.exitCode, 0) << version.err;
    EXPECT_EQ(version.out, "ravel_tool 1.0.0.1\n");

    ProcessResult window = RunProcess(exe, {}, "", {"QT_QPA_PLATFORM=offscreen"});
    EXPECT_EQ(window.exitCode, 2);
    EXPECT_EQ(window.err, "ravel_tool: the window is not installed: install the package ravel-tool-gui (or, in a "
                          "build tree, build the target ravel_tool_window with RAVEL_BUILD_GUI=ON); the command line "
                          "works without it (see ravel_tool --help)\n");
    EXPECT_EQ(window.out, "");
}

// ravel_tool hands its --config on to the window program, which works on
// that file: it neither loads nor makes the one beside the executable.
TEST(CommandLine, TheWindowWorksOnTheFileNamedByConfig)
{
    const std::string built = RemoveLastComponent(RAVEL_TOOL_EXE);
    if (!PathExists(CombinePath(built, "ravel_tool_window")))
        GTEST_SKIP() << "built without the window";
    ScratchDir dir;
    std::string error;
    ASSERT_TRUE(CreateDirectories(dir / "app", &error)) << error;
    for (const char* program : {"ravel_tool", "ravel_tool_window"}) {
        const std::string copy = dir / (std::string("app/") + program);
        WriteFileOrDie(copy, ReadFileOrDie(CombinePath(built, program)));
        ASSERT_EQ(chmod(copy.c_str(), 0755), 0);
    }
    const std::string config = dir / "team.ini";
    ASSERT_EQ(RunProcess(dir / "app/ravel_tool", {"set", "--all"}).exitCode, 0);
    ASSERT_EQ(std::rename((dir / "app/ravel_tool.ini").c_str(), config.c_str()), 0);
    const std::string before = ReadFileOrDie(config);

    // The window stays open until `timeout` ends it.
    ProcessResult r = RunProcess("/usr/bin/timeout", {"3", dir / "app/ravel_tool", "--config", config}, dir.Path(),
                                 {"QT_QPA_PLATFORM=offscreen"});
    EXPECT_EQ(r.exitCode, 124) << r.err;
    EXPECT_FALSE(PathExists(dir / "app/ravel_tool.ini"));
    EXPECT_EQ(ReadFileOrDie(config), before);

    // Started on its own it says who starts it.
    r = RunProcess(dir / "app/ravel_tool_window", {}, "", {"QT_QPA_PLATFORM=offscreen"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("run ravel_tool to open the window"), std::string::npos) << r.err;
    EXPECT_FALSE(PathExists(dir / "app/ravel_tool.ini"));
}
#endif

}  // namespace
