// The `generate` command, run as the real executable on copies of the
// example library.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

const std::string kExample = std::string(RAVEL_SOURCE_DIR) + "/examples/driver";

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
    const std::string m_source = m_library + "/drv.c";
    const std::string m_header = m_library + "/inc/drv.h";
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
    EXPECT_EQ(run.out, "changed: " + other + "/drv.c\nchanged: " + other + "/inc/drv.h\n");
    // ZR5C1 leaves out AES, BKP, CAN, CRS, DAC, OPAMP, RTC and SQRT: 19 selected.
    EXPECT_NE(ReadFileOrDie(other + "/inc/drv.h").find("    emIP_COUNT                      ///< 19\r\n"),
              std::string::npos);
    EXPECT_TRUE(StateOf(m_source) == ownLibrary);
    EXPECT_EQ(ReadFileOrDie(m_config), configBefore);
}

TEST_F(GenerateCommand, CheckWritesNoFirstRunConfiguration)
{
    const std::string folder = m_dir / "fresh";
    CopyTree(kExample, folder + "/driver");
    fs::copy_file(RAVEL_TOOL_EXE, folder + "/ravel_tool");

    ProcessResult check = RunProcess(folder + "/ravel_tool", {"generate", "--check"});
    EXPECT_EQ(check.exitCode, 1) << check.err;
    EXPECT_FALSE(fs::exists(folder + "/ravel_tool.ini"));
    EXPECT_EQ(ReadFileOrDie(folder + "/driver/drv.c"), ReadFileOrDie(kExample + "/drv.c"));

    // A real run loads the configuration as every command does: first run included.
    ProcessResult run = RunProcess(folder + "/ravel_tool", {"generate"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(fs::exists(folder + "/ravel_tool.ini"));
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
             ": no driver library here (neither this folder nor its \"driver\" sub-folder holds both drv.c and "
             "inc/drv.h)\n"},
        {{"generate", "--config", m_dir / "none.ini"}, "ravel_tool: " + (m_dir / "none.ini") +
                                                           ": No such file or directory\n"},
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

TEST_F(GenerateCommand, MissingRegionsAreWarnedAbout)
{
    WriteFileOrDie(m_source, "/* no table */\r\n");
    ProcessResult run = Run({"generate", "--config", m_config});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "ravel_tool: warning: " + m_source +
                           ": create-file table not generated: no \"/// @defgroup Function_Point\" line found\n");
    EXPECT_EQ(run.out, "changed: " + m_header + "\n");
}

}  // namespace
