// Where the configuration file lives on Windows, with the real test of
// whether the executable's folder takes new files.
#include <gtest/gtest.h>

#include <string>

#include "config/ConfigFile.h"
#include "config/ConfigSession.h"
#include "config/DriverConfig.h"
#include "platform/Platform.h"
#include "support/BuildScratch.h"
#include "support/TestSupport.h"

namespace {

// Under wine, Z:\proc is the build machine's /proc, where nothing can be
// created even by root; on Windows there is no such folder, which the check
// counts as unwritable too.
const char kUnwritableFolder[] = "Z:\\proc";

class ConfigFileWin32 : public ::testing::Test {
protected:
    ConfigSession m_session;
};

TEST_F(ConfigFileWin32, AnUnwritableExecutableFolderUsesAppData)
{
    ASSERT_FALSE(CanCreateFilesIn(kUnwritableFolder));
    // APPDATA on the executable's drive, so that Path can be relative.
    BuildScratch appData;
    ScopedEnv env("APPDATA", appData.Path().c_str());
    m_session.SetFolderWritableCheck(nullptr);

    // A writable executable folder keeps the file beside the executable.
    m_session.SetExecutable(appData / "bin/ravel_tool.exe");
    CreateDirectories(appData / "bin", nullptr);
    EXPECT_EQ(m_session.FilePath(), appData / "bin/ravel_tool.ini");

    const std::string exe = std::string(kUnwritableFolder) + "\\ravel_tool.exe";
    m_session.SetExecutable(exe);
    // The first run's folder: its "driver" sub-folder where there is one.
    const std::string folder = FirstRunConfig(exe)->folder;
    ASSERT_EQ(folder.rfind(kUnwritableFolder, 0), 0u) << folder;
    const std::string file = appData / "ravel_tool/ravel_tool.ini";
    EXPECT_EQ(m_session.FilePath(), file);

    // First run there: the folder is made, and Path is relative to it.
    std::string error;
    ASSERT_EQ(m_session.LoadConfig(&error), 1) << error;
    const std::string written = ReadFileOrDie(file);
    std::string expectedPath = RelativePath(RemoveLastComponent(file), folder);
    if (EndsWithSeparator(expectedPath))
        expectedPath.pop_back();
    ASSERT_FALSE(expectedPath.empty());
    EXPECT_EQ(expectedPath.rfind("..\\", 0), 0u) << expectedPath;
    EXPECT_NE(written.find("\r\nPath=\"" + expectedPath + "\"\r\n"), std::string::npos) << written;

    // A second load, by a session of its own, reads the same file back, the folder as it was.
    ConfigSession again(exe);
    ASSERT_EQ(again.LoadConfig(&error), 1) << error;
    const ConfigLoadReport& report = again.LastLoadReport();
    EXPECT_TRUE(report.existed);
    EXPECT_EQ(report.file, file);
    EXPECT_EQ(NormalizePath(again.Saved().folder), NormalizePath(folder));
    EXPECT_EQ(ReadFileOrDie(file), written);
}

}  // namespace

namespace {

// Where the installer puts the program, and the Program Files folders, hold
// no driver library of the user's: the first run there proposes no folder.
TEST(FirstRunWin32, AnInstalledCopyProposesNoFolder)
{
    BuildScratch root;
    ScopedEnv local("LOCALAPPDATA", (root / "Local").c_str());
    ScopedEnv programs("ProgramFiles", (root / "Program Files").c_str());
    CreateDirectories(root / "Local/Programs/ravel_tool/driver", nullptr);
    CreateDirectories(root / "Program Files/ravel_tool", nullptr);
    CreateDirectories(root / "Local/Programs-old/ravel_tool/driver", nullptr);
    EXPECT_STREQ(FirstRunConfig(root / "Local/Programs/ravel_tool/ravel_tool.exe")->folder, "");
    EXPECT_STREQ(FirstRunConfig(root / "LOCAL/programs/ravel_tool/ravel_tool.exe")->folder, "");
    EXPECT_STREQ(FirstRunConfig(root / "Program Files/ravel_tool/ravel_tool.exe")->folder, "");
    // A copy beside a library, wherever else it is, keeps proposing it.
    EXPECT_EQ(NormalizePath(FirstRunConfig(root / "Local/Programs-old/ravel_tool/ravel_tool.exe")->folder),
              NormalizePath(root / "Local/Programs-old/ravel_tool/driver"));
}

}  // namespace
