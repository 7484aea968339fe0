// Save is enabled exactly while the configuration differs from the saved
// one, Generate exactly while the Folder text names a driver library.
#include "FakeView.h"
#include "config/DriverConfig.h"
#include "platform/Platform.h"
#include "support/TestSupport.h"

using ButtonsTest = WindowLogicTest;

TEST_F(ButtonsTest, SaveFollowsChangesAndSaving)
{
    Open();
    // Right from the start, before any tick.
    EXPECT_FALSE(m_view.saveEnabled);
    m_view.UserTicksRow(0, false);
    Tick();
    EXPECT_TRUE(m_view.saveEnabled);
    m_controller->OnSaveClicked();
    Tick();
    EXPECT_FALSE(m_view.saveEnabled);
    EXPECT_TRUE(m_view.boxes.empty());
}

TEST_F(ButtonsTest, ChangesMadeOutsideTheWindowShowWithinASecond)
{
    // Ticks compare the two records only after the window changed something,
    // and otherwise once every DIRTY_RECHECK_TICKS ticks.
    Open();
    Tick();
    ASSERT_FALSE(m_view.saveEnabled);
    ASSERT_TRUE(CurrentIpTable(m_session.Live())[0].available);
    CurrentIpTable(m_session.Live())[0].checked ^= 1;
    int ticks = 0;
    while (!m_view.saveEnabled && ticks < DIRTY_RECHECK_TICKS + 1) {
        Tick();
        ++ticks;
    }
    EXPECT_TRUE(m_view.saveEnabled);
    EXPECT_LE(ticks, DIRTY_RECHECK_TICKS);
    EXPECT_GT(ticks, 1);

    // Undone the same way; then a change through the window shows on the
    // very next tick.
    CurrentIpTable(m_session.Live())[0].checked ^= 1;
    for (int i = 0; i < DIRTY_RECHECK_TICKS; ++i)
        Tick();
    ASSERT_FALSE(m_view.saveEnabled);
    m_view.UserSelectsSeries(1);
    Tick();
    EXPECT_TRUE(m_view.saveEnabled);
}

TEST_F(ButtonsTest, GenerateOnlyForAFolderHoldingTheLibraryAndSaysWhyNot)
{
    Open();
    EXPECT_EQ(m_view.folderPlaceholder, "Choose the driver library folder");
    WriteFileOrDie(m_dir / "half/drv.c", "int x;\r\n");
    WriteFileOrDie(m_dir / "plain", "x");
    CopyLibrary(m_dir / "parent/driver");
    const std::string noLibrary =
        "No drv.c and " + ToHostSeparators("inc/drv.h") + " in this folder or in its driver sub-folder";
    struct Case {
        std::string folder;
        bool enabled;
        std::string why;
    };
    const Case cases[] = {
        {"", false, "Choose the driver library folder"},
        {m_dir / "missing", false, "This folder does not exist"},
        {m_dir / "plain", false, "This is a file, not a folder"},
        {m_dir.Path(), false, noLibrary},  // neither the files nor a driver sub-folder
        {m_dir / "half", false, noLibrary},  // drv.c without inc/drv.h
        {LibraryFolder(), true, ""},
        {WithTrailingSeparator(LibraryFolder()), true, ""},
        {m_dir / "parent", true, ""},  // the library in its "driver" sub-folder
    };
    for (const Case& c : cases) {
        SetFolder(c.folder);
        EXPECT_EQ(m_view.generateEnabled, c.enabled) << "folder: '" << c.folder << "'";
        // On the button and on the Folder edit alike, and in the status line, where a keyboard user sees it.
        EXPECT_EQ(m_view.generateHint, c.why) << "folder: '" << c.folder << "'";
        EXPECT_EQ(m_view.folderProblem, c.why) << "folder: '" << c.folder << "'";
        EXPECT_EQ(m_view.status, c.why.empty() ? "" : "Generate configuration is off: " + c.why)
            << "folder: '" << c.folder << "'";
    }

    // A library that turns up later (a drive mounted) turns the hint off with the button.
    SetFolder(m_dir / "later");
    EXPECT_EQ(m_view.generateHint, "This folder does not exist");
    CopyLibrary(m_dir / "later");
    Tick();
    EXPECT_TRUE(m_view.generateEnabled);
    EXPECT_EQ(m_view.generateHint, "");
    EXPECT_EQ(m_view.status, "");
}

TEST_F(ButtonsTest, TheStatusLineIsToldOnlyWhenItChanges)
{
    Open();
    SetFolder("");
    EXPECT_EQ(m_view.status, "Generate configuration is off: Choose the driver library folder");
    const int calls = m_view.statusCalls;
    for (int i = 0; i < 3; ++i)
        Tick();
    EXPECT_EQ(m_view.statusCalls, calls);
    SetFolder(LibraryFolder());
    EXPECT_EQ(m_view.status, "");
    EXPECT_EQ(m_view.statusCalls, calls + 1);
}

TEST_F(ButtonsTest, FolderTooLongIsRefusedNotCut)
{
    Open();
    SetFolder(LibraryFolder());
    ASSERT_TRUE(m_view.generateEnabled);

    const std::string base = JoinPath(LibraryFolder(), "a");
    const std::string tooLong = base + std::string(FOLDER_SIZE - base.size(), 'a');
    SetFolder(tooLong);
    EXPECT_FALSE(m_view.generateEnabled);
    EXPECT_EQ(std::string(m_session.Live().folder), LibraryFolder());
    EXPECT_FALSE(m_view.folderProblem.empty());
    EXPECT_EQ(m_view.generateHint, m_view.folderProblem);

    // Other changes leave the typed text alone.
    m_controller->OnSelectAllClicked();
    Tick();
    EXPECT_EQ(m_view.folderText, tooLong);

    SetFolder(LibraryFolder());
    EXPECT_TRUE(m_view.generateEnabled);
    EXPECT_TRUE(m_view.folderProblem.empty());
}
