// A relative Folder text means the folder beside the configuration file,
// the base the file's own Path value uses: for enabling Generate, for
// generating and for saving alike, whatever the working folder is.
#include <unistd.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "AppTestSupport.h"
#include "config/ConfigFile.h"
#include "platform/Platform.h"

namespace {

// Runs the test from another working folder and goes back afterwards.
class WorkingFolder {
public:
    explicit WorkingFolder(const std::string& folder)
    {
        char buf[4096];
        m_old = getcwd(buf, sizeof buf) ? buf : "/";
        EXPECT_EQ(chdir(folder.c_str()), 0) << folder;
    }
    ~WorkingFolder() { EXPECT_EQ(chdir(m_old.c_str()), 0); }

private:
    std::string m_old;
};

}  // namespace

class RelativeFolderTest : public WindowTest {
protected:
    // The working folder holds a library of its own under another name, and
    // a copy under the same name as the one beside the configuration file.
    void SetUp() override
    {
        WindowTest::SetUp();
        std::string error;
        ASSERT_TRUE(CreateDirectories(Elsewhere(), &error)) << error;
        CopyTree(LibraryFolder(), Elsewhere() + "/lib");
        CopyTree(LibraryFolder(), Elsewhere() + "/only_here");
    }
    std::string Elsewhere() const { return m_scratch / "elsewhere"; }
};

TEST_F(RelativeFolderTest, GenerateEnablingFollowsTheConfigurationFilesFolder)
{
    WorkingFolder cwd(Elsewhere());
    CDriverConfigDlg& window = OpenWindow();

    SetFolder("only_here");  // a library in the working folder only
    EXPECT_FALSE(window.GenerateButton()->isEnabled());
    SetFolder("lib");
    EXPECT_TRUE(window.GenerateButton()->isEnabled());
    EXPECT_EQ(std::string(m_session.Live().folder), LibraryFolder());
    // The text stays as typed.
    Tick();
    EXPECT_EQ(window.FolderEdit()->text(), QStringLiteral("lib"));
}

TEST_F(RelativeFolderTest, GeneratingAndSavingUseTheSameFolder)
{
    WorkingFolder cwd(Elsewhere());
    CDriverConfigDlg& window = OpenWindow();
    SetFolder("lib");
    const std::string decoy = ReadFileOrDie(Elsewhere() + "/lib/drv.c");
    const std::string before = ReadFileOrDie(LibraryFolder() + "/drv.c");

    m_prompts.Queue(QMessageBox::Yes);
    QTest::mouseClick(window.GenerateButton(), Qt::LeftButton);
    Tick();
    EXPECT_NE(ReadFileOrDie(LibraryFolder() + "/drv.c"), before);
    EXPECT_EQ(ReadFileOrDie(Elsewhere() + "/lib/drv.c"), decoy);

    QTest::mouseClick(window.SaveButton(), Qt::LeftButton);
    Tick();
    auto reloaded = std::make_unique<DriverConfig>();
    std::string error;
    ASSERT_EQ(m_session.LoadConfigFile(ConfigPath(), *reloaded, &error), 1) << error;
    EXPECT_EQ(std::string(reloaded->folder), LibraryFolder());
}
