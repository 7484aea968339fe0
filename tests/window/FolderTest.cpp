// The Folder text: a relative text means the folder beside the configuration
// file whatever the working folder is; browsing and dropping set the text to
// a folder with one trailing separator.
#include <filesystem>

#include "FakeView.h"
#include "config/ConfigFile.h"
#include "config/DriverConfig.h"
#include "platform/Platform.h"
#include "support/TestSupport.h"

namespace {

// Runs the test from another working folder and goes back afterwards.
class WorkingFolder {
public:
    explicit WorkingFolder(const std::string& folder) : m_old(std::filesystem::current_path())
    {
        std::filesystem::current_path(FsPath(folder));
    }
    ~WorkingFolder() { std::filesystem::current_path(m_old); }

private:
    std::filesystem::path m_old;
};

}  // namespace

class FolderTest : public WindowLogicTest {
protected:
    // The working folder holds a library of its own under another name, and
    // a copy under the same name as the one beside the configuration file.
    void SetUp() override
    {
        WindowLogicTest::SetUp();
        CopyLibrary(JoinPath(Elsewhere(), "lib"));
        CopyLibrary(JoinPath(Elsewhere(), "only_here"));
    }
    std::string Elsewhere() const { return m_dir / "elsewhere"; }
};

TEST_F(FolderTest, ARelativeTextIsTakenAgainstTheConfigurationFilesFolder)
{
    WorkingFolder cwd(Elsewhere());
    Open();
    SetFolder("only_here");  // a library in the working folder only
    EXPECT_FALSE(m_view.generateEnabled);
    SetFolder("lib");
    EXPECT_TRUE(m_view.generateEnabled);
    EXPECT_EQ(std::string(m_session.Live().folder), LibraryFolder());
    // The text stays as typed.
    Tick();
    EXPECT_EQ(m_view.folderText, "lib");
}

TEST_F(FolderTest, GeneratingAndSavingUseTheSameFolder)
{
    WorkingFolder cwd(Elsewhere());
    Open();
    SetFolder("lib");
    const std::string decoy = ReadFileOrDie(JoinPath(Elsewhere(), "lib/drv.c"));
    const std::string before = ReadFileOrDie(Source());

    m_view.answers.push_back(Answer::Yes);
    m_controller->OnGenerateClicked();
    Tick();
    EXPECT_NE(ReadFileOrDie(Source()), before);
    EXPECT_EQ(ReadFileOrDie(JoinPath(Elsewhere(), "lib/drv.c")), decoy);

    m_controller->OnSaveClicked();
    Tick();
    auto saved = NewConfig();
    std::string error;
    ASSERT_EQ(m_session.LoadConfigFile(m_path, *saved, &error), 1) << error;
    EXPECT_EQ(std::string(saved->folder), LibraryFolder());
}

TEST_F(FolderTest, TheConfigurationsFolderIsShownAtFirst)
{
    Open();
    EXPECT_EQ(m_view.folderText, std::string(m_session.Live().folder));
    EXPECT_EQ(m_view.folderText, WithTrailingSeparator(ConfigFolder()));
}

TEST_F(FolderTest, BrowseStartsAtTheTextsFolderAndTakesTheChoice)
{
    Open();
    const std::string sep(1, PathSeparator());
    struct Case {
        std::string typed;
        std::string answer;  // what the chooser returns; empty for a cancel
        std::string start;
        std::string expected;
    };
    const Case cases[] = {
        {LibraryFolder() + sep, JoinPath(LibraryFolder(), "inc"), LibraryFolder() + sep,
         JoinPath(LibraryFolder(), "inc") + sep},
        {LibraryFolder(), LibraryFolder() + sep, LibraryFolder(), LibraryFolder() + sep},
        {"lib", HostPath("/"), LibraryFolder(), HostPath("/")},  // a root keeps its one separator
        {LibraryFolder(), "", LibraryFolder(), LibraryFolder()},
    };
    for (const Case& c : cases) {
        m_view.folderText = c.typed;
        m_view.chooserAnswer = c.answer;
        m_controller->OnBrowseClicked();
        EXPECT_EQ(m_view.chooserTitle, "Select Path");
        EXPECT_EQ(m_view.chooserStart, c.start) << c.typed;
        EXPECT_EQ(m_view.folderText, c.expected) << c.answer;
    }
}

TEST_F(FolderTest, DropsTakeFoldersOnly)
{
    Open();
    const std::string sep(1, PathSeparator());
    struct Case {
        const char* name;
        std::string dropped;
        bool taken;
        std::string expected;  // when taken
    };
    const Case cases[] = {
        {"folder", LibraryFolder(), true, LibraryFolder() + sep},
        {"folder with separator", LibraryFolder() + sep, true, LibraryFolder() + sep},
        {"file", Source(), false, ""},
        {"missing", m_dir / "missing", false, ""},
        {"nothing", "", false, ""},
    };
    for (const Case& c : cases) {
        m_view.folderText = "original";
        EXPECT_EQ(m_controller->AcceptsDrop(c.dropped), c.taken) << c.name;
        EXPECT_EQ(m_controller->OnFolderDropped(c.dropped), c.taken) << c.name;
        EXPECT_EQ(m_view.folderText, c.taken ? c.expected : std::string("original")) << c.name;
    }
}
