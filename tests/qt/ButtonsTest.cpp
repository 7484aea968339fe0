// Save is enabled exactly while the configuration differs from the saved
// one, Generate exactly while the folder holds a driver library; the 50 ms
// timer keeps both current.
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "AppTestSupport.h"
#include "config/DriverConfig.h"
#include "config/ConfigFile.h"

using ButtonsTest = WindowTest;

TEST_F(ButtonsTest, SaveFollowsChangesAndSaving)
{
    CDriverConfigDlg& window = OpenWindow();
    Tick();
    EXPECT_FALSE(window.SaveButton()->isEnabled());

    ClickCheckBoxOfRow(window.IpList(), 0);
    Tick();
    EXPECT_TRUE(window.SaveButton()->isEnabled());

    QTest::mouseClick(window.SaveButton(), Qt::LeftButton);
    Tick();
    EXPECT_FALSE(window.SaveButton()->isEnabled());
    EXPECT_FALSE(m_session.IsConfigDirty());
    EXPECT_EQ(m_prompts.Prompts().size(), 0u);

    // The saved file holds the selection the window shows.
    auto reloaded = std::make_unique<DriverConfig>();
    std::string error;
    ASSERT_EQ(m_session.LoadConfigFile(ConfigPath(), *reloaded, &error), 1) << error;
    std::vector<int> savedChecks;
    for (int i = 0; i < window.IpList()->count(); ++i)
        savedChecks.push_back(reloaded->ipTables[0][i].checked ? 1 : 0);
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
    EXPECT_TRUE(WaitUntil([&] { return window.SaveButton()->isEnabled() && window.GenerateButton()->isEnabled(); }));
    EXPECT_EQ(m_session.Live().folder, LibraryFolder());
}

TEST_F(ButtonsTest, NestedRunsOfThePumpReturnAtOnce)
{
    CDriverConfigDlg& window = OpenWindow();
    Tick();
    ClickCheckBoxOfRow(window.IpList(), 0);
    window.Controller().HoldPump(true);
    window.OnTimer();
    window.Controller().HoldPump(false);
    EXPECT_FALSE(window.SaveButton()->isEnabled());
    window.OnTimer();
    EXPECT_TRUE(window.SaveButton()->isEnabled());
}

TEST_F(ButtonsTest, ChangesMadeOutsideTheWindowShowWithinASecond)
{
    // Ticks compare the two records only after the window changed something,
    // and otherwise once every DIRTY_RECHECK_TICKS ticks.
    CDriverConfigDlg& window = OpenWindow();
    Tick();
    ASSERT_FALSE(window.SaveButton()->isEnabled());
    ASSERT_TRUE(CurrentIpTable(m_session.Live())[0].available);
    CurrentIpTable(m_session.Live())[0].checked = CurrentIpTable(m_session.Live())[0].checked ? 0 : 1;
    int ticks = 0;
    while (!window.SaveButton()->isEnabled() && ticks < DIRTY_RECHECK_TICKS + 1) {
        Tick();
        ++ticks;
    }
    EXPECT_TRUE(window.SaveButton()->isEnabled());
    EXPECT_LE(ticks, DIRTY_RECHECK_TICKS);

    // Undone the same way; then a change through the window shows on the
    // very next tick.
    CurrentIpTable(m_session.Live())[0].checked = CurrentIpTable(m_session.Live())[0].checked ? 0 : 1;
    for (int i = 0; i < DIRTY_RECHECK_TICKS; ++i)
        Tick();
    ASSERT_FALSE(window.SaveButton()->isEnabled());
    window.McuCombo()->setCurrentIndex(1);
    Tick();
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
    m_session.SetFilePath(badPath);

    QTest::mouseClick(window.SaveButton(), Qt::LeftButton);
    Tick();
    ASSERT_EQ(m_prompts.Count(QMessageBox::Critical), 1);
    EXPECT_TRUE(m_prompts.Prompts().back().text.contains(QString::fromStdString(badPath)))
        << m_prompts.Prompts().back().text.toStdString();
    EXPECT_TRUE(m_session.IsConfigDirty());
    EXPECT_TRUE(window.SaveButton()->isEnabled());
}

// Which folders allow generating, and why not, is the window logic's
// (tests/window); here the button and the edit show what it says.
TEST_F(ButtonsTest, GenerateOnlyForAFolderHoldingTheLibraryAndSaysWhyNot)
{
    CDriverConfigDlg& window = OpenWindow();
    EXPECT_EQ(window.FolderEdit()->placeholderText(), QStringLiteral("Choose the driver library folder"));
    struct Case {
        std::string folder;
        bool enabled;
        const char* why;
    };
    const Case cases[] = {
        {m_scratch / "missing", false, "This folder does not exist"},
        {LibraryFolder(), true, ""},
    };
    for (const Case& c : cases) {
        SetFolder(c.folder);
        EXPECT_EQ(window.GenerateButton()->isEnabled(), c.enabled) << "folder: '" << c.folder << "'";
        EXPECT_EQ(window.GenerateButton()->toolTip(), QString::fromUtf8(c.why)) << "folder: '" << c.folder << "'";
        EXPECT_EQ(window.FolderEdit()->toolTip(), QString::fromUtf8(c.why)) << "folder: '" << c.folder << "'";
    }
}

TEST_F(ButtonsTest, FolderTooLongIsRefusedNotCut)
{
    CDriverConfigDlg& window = OpenWindow();
    SetFolder(LibraryFolder());
    ASSERT_TRUE(window.GenerateButton()->isEnabled());

    // One byte more than the configuration holds: within the edit's limit, which cuts nothing.
    const std::string base = LibraryFolder() + "/";
    const std::string tooLong = base + std::string(FOLDER_SIZE - base.size(), 'a');
    SetFolder(tooLong);
    EXPECT_FALSE(window.GenerateButton()->isEnabled());
    EXPECT_EQ(m_session.Live().folder, LibraryFolder());
    EXPECT_FALSE(window.FolderEdit()->toolTip().isEmpty());

    // Other changes leave the typed text alone.
    QTest::mouseClick(window.SelectAllBox(), Qt::LeftButton);
    Tick();
    EXPECT_EQ(window.FolderEdit()->text().toStdString(), tooLong);

    SetFolder(LibraryFolder());
    EXPECT_TRUE(window.GenerateButton()->isEnabled());
    EXPECT_TRUE(window.FolderEdit()->toolTip().isEmpty());
}
