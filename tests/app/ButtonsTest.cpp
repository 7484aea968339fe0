// Save is enabled exactly while the configuration differs from the saved
// one, Generate exactly while the folder holds a driver library; the 50 ms
// timer keeps both current.
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "AppTestSupport.h"
#include "config/DriverConfig.h"
#include "ini/ConfigFile.h"

using ButtonsTest = WindowTest;

TEST_F(ButtonsTest, SaveFollowsChangesAndSaving)
{
    CDriverConfigDlg& window = OpenWindow();
    Tick();
    EXPECT_FALSE(window.SaveButton()->isEnabled());

    // Row 0 starts out checked, so this click clears it; the last check of the test relies on
    // that.
    ClickCheckBoxOfRow(window.IpList(), 0);
    Tick();
    EXPECT_TRUE(window.SaveButton()->isEnabled());

    QTest::mouseClick(window.SaveButton(), Qt::LeftButton);
    Tick();
    EXPECT_FALSE(window.SaveButton()->isEnabled());
    EXPECT_FALSE(IsConfigDirty());
    // A successful save is silent.
    EXPECT_EQ(m_prompts.Prompts().size(), 0u);

    // The saved file holds the selection the window shows.
    auto reloaded = std::make_unique<DriverConfig>();
    std::string error;
    ASSERT_EQ(LoadConfigFile(ConfigPath(), *reloaded, &error), 1) << error;
    std::vector<int> savedChecks;
    for (int i = 0; i < window.IpList()->count(); ++i)
        savedChecks.push_back(reloaded->ipTables[0][i].checked ? 1 : 0);
    // Compared as 1 and 0, row by row, so a saved selection that is shifted or incomplete fails
    // too.
    EXPECT_EQ(savedChecks, ListChecks(window.IpList()));
    EXPECT_EQ(savedChecks[0], 0);
}

TEST_F(ButtonsTest, TheTimerRunsThePump)
{
    CDriverConfigDlg& window = OpenWindow();
    // Right from the start, before any tick.
    EXPECT_FALSE(window.SaveButton()->isEnabled());
    EXPECT_FALSE(window.GenerateButton()->isEnabled());
    window.FolderEdit()->setText(QString::fromStdString(LibraryFolder()));
    // No Tick() here: only the window's own timer, firing while WaitUntil waits, can carry the
    // typed folder into g_liveConfig and enable both buttons.
    EXPECT_TRUE(WaitUntil([&] { return window.SaveButton()->isEnabled() && window.GenerateButton()->isEnabled(); }));
    EXPECT_EQ(g_liveConfig.folder, LibraryFolder());
}

TEST_F(ButtonsTest, NestedRunsOfThePumpReturnAtOnce)
{
    CDriverConfigDlg& window = OpenWindow();
    Tick();
    ClickCheckBoxOfRow(window.IpList(), 0);
    // Stands in for a pump that is already running. The direct OnTimer() call must then leave Save
    // as it was, although a change is waiting; the call after the reset picks that change up.
    g_pumpBusy = 1;
    window.OnTimer();
    g_pumpBusy = 0;
    EXPECT_FALSE(window.SaveButton()->isEnabled());
    window.OnTimer();
    EXPECT_TRUE(window.SaveButton()->isEnabled());
}

TEST_F(ButtonsTest, FailedSaveIsShownAndStaysChanged)
{
    CDriverConfigDlg& window = OpenWindow();
    ClickCheckBoxOfRow(window.IpList(), 0);
    Tick();
    // A configuration file inside a "folder" that is a plain file cannot be written.
    WriteFileOrDie(m_scratch / "blocker", "x");
    const std::string badPath = m_scratch / "blocker/ravel_tool.ini";
    // Redirected only after the window has loaded its configuration, so that nothing but the save
    // can fail.
    SetConfigFilePath(badPath);

    QTest::mouseClick(window.SaveButton(), Qt::LeftButton);
    Tick();
    // Has to be an ASSERT, because back() below needs a non-empty list.
    ASSERT_EQ(m_prompts.Count(QStringLiteral("Error")), 1);
    EXPECT_TRUE(m_prompts.Prompts().back().text.contains(QString::fromStdString(badPath)))
        << m_prompts.Prompts().back().text.toStdString();
    // The change must survive the failure, so that the user can try Save again.
    EXPECT_TRUE(IsConfigDirty());
    EXPECT_TRUE(window.SaveButton()->isEnabled());
}

TEST_F(ButtonsTest, GenerateOnlyForAFolderHoldingTheLibrary)
{
    CDriverConfigDlg& window = OpenWindow();
    WriteFileOrDie(m_scratch / "half/drv.c", "int x;\r\n");
    CopyTree(LibraryFolder(), m_scratch / "parent/driver");
    struct Case {
        std::string folder;
        bool enabled;
    };
    const Case cases[] = {
        {"", false},
        {m_scratch / "missing", false},
        {m_scratch.Path(), false},         // neither the files nor a driver sub-folder
        {m_scratch / "half", false},       // drv.c without inc/drv.h
        {LibraryFolder(), true},
        {LibraryFolder() + "/", true},
        {m_scratch / "parent", true},      // the library in its "driver" sub-folder
    };
    // All cases share one window, so each starts from the button state and folder the previous one
    // left.
    for (const Case& c : cases) {
        SetFolder(c.folder);
        EXPECT_EQ(window.GenerateButton()->isEnabled(), c.enabled) << "folder: '" << c.folder << "'";
    }
}

TEST_F(ButtonsTest, FolderTooLongIsRefusedNotCut)
{
    CDriverConfigDlg& window = OpenWindow();
    SetFolder(LibraryFolder());
    ASSERT_TRUE(window.GenerateButton()->isEnabled());

    // Longer than the limit by the library path and its slash. A path cut to fit would still begin
    // with the library folder, which is why the stored folder is compared in full below.
    const std::string tooLong = LibraryFolder() + "/" + std::string(FOLDER_SIZE, 'a');
    SetFolder(tooLong);
    EXPECT_FALSE(window.GenerateButton()->isEnabled());
    // The configuration keeps the last folder it accepted while the edit goes on showing the
    // refused text; the tooltip is where the window reacts to it.
    EXPECT_EQ(g_liveConfig.folder, LibraryFolder());
    EXPECT_FALSE(window.FolderEdit()->toolTip().isEmpty());

    // Other changes leave the typed text alone.
    QTest::mouseClick(window.SelectAllBox(), Qt::LeftButton);
    Tick();
    // Refreshing the window from the configuration here would replace the typed text with the
    // library folder.
    EXPECT_EQ(window.FolderEdit()->text().toStdString(), tooLong);

    // An acceptable folder must clear both signs of the refusal.
    SetFolder(LibraryFolder());
    EXPECT_TRUE(window.GenerateButton()->isEnabled());
    EXPECT_TRUE(window.FolderEdit()->toolTip().isEmpty());
}
