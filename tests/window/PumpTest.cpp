// The command pump: one timer per window, the fixed order of the requests
// within one run, and runs nested in a modal loop that return at once.
#include "FakeView.h"
#include "config/ConfigFile.h"
#include "config/DriverConfig.h"
#include "config/SelectionRules.h"
#include "support/TestSupport.h"

using PumpTest = WindowLogicTest;

TEST_F(PumpTest, TheTimerIsStartedOncePerWindow)
{
    Open();
    EXPECT_EQ(m_view.timerIntervals, std::vector<int>{PUMP_INTERVAL_MS});
    // Shown again (hidden and shown): no second timer.
    m_controller->OnShown();
    EXPECT_EQ(m_view.timerIntervals.size(), 1u);
    // The next window starts its own.
    Open();
    EXPECT_EQ(m_view.timerIntervals, std::vector<int>{PUMP_INTERVAL_MS});
}

TEST_F(PumpTest, SeriesChangeThenSaveThenGenerateInOneRun)
{
    Open();
    SetFolder(LibraryFolder());
    m_view.UserSelectsSeries(2);
    m_controller->OnSaveClicked();
    m_view.answers.push_back(Answer::Yes);
    m_controller->OnGenerateClicked();
    // Nothing has happened before the pump runs.
    EXPECT_STREQ(m_session.Live().mcuName, m_session.Live().mcus[0].series);
    EXPECT_TRUE(m_view.BoxesOf(ShownBox::InfoDialog).empty());

    Tick();
    // The save already wrote the new series, and the generation used its table.
    auto saved = NewConfig();
    std::string error;
    ASSERT_EQ(m_session.LoadConfigFile(m_path, *saved, &error), 1) << error;
    EXPECT_STREQ(saved->mcuName, m_session.Live().mcus[2].series);
    EXPECT_EQ(m_view.BoxesOf(ShownBox::InfoDialog).size(), 1u);
    EXPECT_FALSE(m_view.saveEnabled);
}

TEST_F(PumpTest, SaveComesBeforeSelectAllAndGenerateAfterIt)
{
    Open();
    SetFolder(LibraryFolder());
    ASSERT_EQ(m_view.selectAll, 1);
    m_controller->OnSaveClicked();
    m_controller->OnSelectAllClicked();  // to indeterminate: clears every IP
    m_view.answers.push_back(Answer::Yes);
    m_controller->OnGenerateClicked();
    Tick();

    // Saved with the selection from before the select-all ...
    auto saved = NewConfig();
    std::string error;
    ASSERT_EQ(m_session.LoadConfigFile(m_path, *saved, &error), 1) << error;
    EXPECT_EQ(saved->ipTables[0][0].checked, 1);
    EXPECT_EQ(TableChecks(m_session.Live()), std::vector<int>(TableChecks(m_session.Live()).size(), 0));
    EXPECT_TRUE(m_view.saveEnabled);
    // ... and generated with the one after it: no IP is created.
    const std::string source = ReadFileOrDie(Source());
    EXPECT_NE(source.find("\n//  KEYBOARD_CreateFile"), std::string::npos) << source;
    EXPECT_EQ(source.find("\n    KEYBOARD_CreateFile"), std::string::npos) << source;
}

TEST_F(PumpTest, NestedRunsReturnAtOnce)
{
    Open();
    Tick();
    m_view.UserTicksRow(0, false);
    m_controller->HoldPump(true);
    Tick();
    m_controller->HoldPump(false);
    EXPECT_FALSE(m_view.saveEnabled);
    Tick();
    EXPECT_TRUE(m_view.saveEnabled);
}

TEST_F(PumpTest, ARequestRaisedWhileTheInformationDialogIsUpWaitsForTheNextRun)
{
    Open();
    SetFolder(LibraryFolder());
    m_view.answers.push_back(Answer::Yes);
    m_controller->OnGenerateClicked();
    m_view.whileNextBoxIsUp = [this] {
        // The dialog's modal loop delivers the window's timer ticks.
        m_controller->OnSaveClicked();
        Tick();
        Tick();
        EXPECT_TRUE(m_session.IsConfigDirty());
    };
    Tick();
    ASSERT_EQ(m_view.BoxesOf(ShownBox::InfoDialog).size(), 1u);
    EXPECT_TRUE(m_session.IsConfigDirty());
    Tick();
    EXPECT_FALSE(m_session.IsConfigDirty());
}
