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

TEST_F(FolderTest, DropsTakeOneFolderAndSayWhyNotOtherwise)
{
    Open();
    SetFolder(LibraryFolder());
    const std::string sep(1, PathSeparator());
    const std::string missing = m_dir / "missing";
    struct Case {
        const char* name;
        std::vector<std::string> dropped;
        std::string expected;  // the Folder text when taken; empty: refused
        std::string why;       // the status line's reason when refused
    };
    const Case cases[] = {
        {"folder", {LibraryFolder()}, LibraryFolder() + sep, ""},
        {"folder with separator", {LibraryFolder() + sep}, LibraryFolder() + sep, ""},
        {"file", {Source()}, "", "Only a folder can be dropped onto Folder: " + Source() + " is a file"},
        {"missing", {missing}, "", "Only a folder can be dropped onto Folder: " + missing + " does not exist"},
        {"not a local file", {""}, "", "Only a folder on this computer can be dropped onto Folder"},
        {"two folders", {LibraryFolder(), m_dir / "app"}, "",
         "Only one folder can be dropped onto Folder: 2 folders were dropped"},
        {"a folder and a file", {LibraryFolder(), Source()}, "",
         "Only one folder can be dropped onto Folder: 2 items were dropped"},
    };
    for (const Case& c : cases) {
        const bool taken = !c.expected.empty();
        m_view.folderText = "original";
        m_view.status.clear();
        EXPECT_EQ(m_controller->AcceptsDrop(c.dropped), taken) << c.name;
        EXPECT_EQ(m_controller->DropRefusal(c.dropped), c.why) << c.name;
        EXPECT_EQ(m_controller->OnFolderDropped(c.dropped), taken) << c.name;
        EXPECT_EQ(m_view.folderText, taken ? c.expected : std::string("original")) << c.name;
        EXPECT_EQ(m_view.status, c.why) << c.name;
        // The reason stays over the ticks that follow, as long as the Folder text is the one it was given on.
        Tick();
        EXPECT_EQ(m_view.status, c.why) << c.name;
        SetFolder(LibraryFolder());
    }

    // A drag that would be refused says why while it is over the edit; a later edit of the text ends it.
    EXPECT_FALSE(m_controller->OnFolderDragOver({Source()}));
    EXPECT_EQ(m_view.status, "Only a folder can be dropped onto Folder: " + Source() + " is a file");
    SetFolder(m_dir / "missing");
    EXPECT_EQ(m_view.status, "Generate configuration is off: This folder does not exist");
    EXPECT_TRUE(m_controller->OnFolderDragOver({LibraryFolder()}));
    EXPECT_EQ(m_view.status, "Generate configuration is off: This folder does not exist");
}
