// A change of the MCU series: checks and greying of the new series' table on
// the same rows, each series keeping its own selection, and the rows filled
// anew when a hand-edited table lists other IPs.
#include "FakeView.h"
#include "config/DriverConfig.h"

using McuChangeTest = WindowLogicTest;

TEST_F(McuChangeTest, NewSeriesChecksAndGreyingLandOnTheSameRows)
{
    Open();
    Tick();
    const int fills = m_view.fillIpRowsCalls;
    const std::vector<int> firstAvailability = TableAvailability(m_session.Live());
    const std::string folder = m_view.folderText;

    // Untick one IP on the first series; the third series must not see it.
    m_view.UserTicksRow(0, false);
    m_view.UserSelectsSeries(2);
    Tick();

    EXPECT_EQ(m_session.Live().mcuIndex, 2);
    EXPECT_STREQ(m_session.Live().mcuName, m_session.Live().mcus[2].series);
    const std::vector<int> availability = TableAvailability(m_session.Live());
    EXPECT_NE(availability, firstAvailability);
    EXPECT_EQ(RowAvailability(m_view), availability);
    EXPECT_EQ(RowChecks(m_view), TableChecks(m_session.Live()));
    EXPECT_EQ(RowChecks(m_view), availability);
    EXPECT_EQ(m_view.selectAll, 1);
    EXPECT_EQ(m_view.fillIpRowsCalls, fills);  // the same rows, not new ones
    EXPECT_EQ(m_view.folderText, folder);

    // Back on the first series its own selection is still there.
    m_view.UserSelectsSeries(0);
    Tick();
    EXPECT_EQ(RowChecks(m_view)[0], 0);
    EXPECT_EQ(RowAvailability(m_view), firstAvailability);
    EXPECT_EQ(m_view.selectAll, 2);
}

TEST_F(McuChangeTest, TheWindowsOwnChangesAreNoUserActions)
{
    // The fake view reports every change of a check mark or the series, as
    // a toolkit does; those the controller made itself must change nothing.
    Open();
    Tick();
    m_view.UserSelectsSeries(2);
    Tick();
    m_controller->OnSelectAllClicked();
    Tick();
    EXPECT_EQ(TableChecks(m_session.Live()), std::vector<int>(TableChecks(m_session.Live()).size(), 0));
    EXPECT_EQ(m_session.Live().mcuIndex, 2);
    EXPECT_EQ(m_view.selectedSeries, 2);
    Tick();
    EXPECT_EQ(TableChecks(m_session.Live()), std::vector<int>(TableChecks(m_session.Live()).size(), 0));
}

TEST_F(McuChangeTest, TableWithOtherIpsRefillsTheRows)
{
    Open();
    Tick();
    const size_t fullRows = m_view.rows.size();

    // As a hand-edited file could give it: series 1 lists three IPs, renamed.
    IpEntry* table = m_session.Live().ipTables[1];
    CopyText(table[0].name, "CUSTOM0");
    CopyText(table[1].name, "CUSTOM1");
    table[1].checked = 0;
    CopyText(table[3].name, "");

    m_view.UserSelectsSeries(1);
    Tick();
    ASSERT_EQ(m_view.rows.size(), 3u);
    EXPECT_EQ(m_view.rows[0].name, "CUSTOM0");
    EXPECT_EQ(m_view.rows[1].name, "CUSTOM1");
    EXPECT_EQ(RowChecks(m_view), TableChecks(m_session.Live()));

    // The row shown is the row toggled.
    m_view.UserTicksRow(1, true);
    EXPECT_EQ(m_session.Live().ipTables[1][1].checked, 1);

    m_view.UserSelectsSeries(0);
    Tick();
    EXPECT_EQ(m_view.rows.size(), fullRows);
    EXPECT_EQ(RowChecks(m_view), TableChecks(m_session.Live()));
}
