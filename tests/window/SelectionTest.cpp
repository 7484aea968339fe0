// The IP rows and the Select All box: its cycle, what the pump makes of
// each state, single toggles acting at once, greyed rows refusing ticks.
#include "FakeView.h"
#include "config/DriverConfig.h"
#include "config/SelectionRules.h"

namespace {

int FirstRow(const DriverConfig& config, int available)
{
    const std::vector<int> rows = TableAvailability(config);
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i] == available)
            return static_cast<int>(i);
    }
    return -1;
}

}  // namespace

TEST(SelectAllCycle, UncheckedCheckedIndeterminate)
{
    EXPECT_EQ(NextSelectAllState(0), 1);
    EXPECT_EQ(NextSelectAllState(1), 2);
    EXPECT_EQ(NextSelectAllState(2), 0);
}

using SelectionTest = WindowLogicTest;

TEST_F(SelectionTest, RowsShowTheCurrentTable)
{
    Open();
    ASSERT_EQ(m_view.rows.size(), static_cast<size_t>(CurrentIpRowCount(m_session.Live())));
    for (size_t i = 0; i < m_view.rows.size(); ++i)
        EXPECT_EQ(m_view.rows[i].name, CurrentIpTable(m_session.Live())[i].name);
    EXPECT_EQ(RowChecks(m_view), TableChecks(m_session.Live()));
    EXPECT_EQ(RowAvailability(m_view), TableAvailability(m_session.Live()));
    EXPECT_EQ(m_view.series, GetMcuPartsList(m_session.Live()));
    EXPECT_EQ(m_view.selectedSeries, 0);
}

TEST_F(SelectionTest, ClicksCheckAllAvailableThenClearEverything)
{
    Open();
    Tick();
    const std::vector<int> available = TableAvailability(m_session.Live());
    const std::vector<int> none(available.size(), 0);
    // First run: every available IP is ticked, so the box starts checked.
    ASSERT_EQ(m_view.selectAll, 1);

    struct Step {
        int afterClick;
        const std::vector<int>* checks;
        int afterPump;
    };
    const Step steps[] = {
        {2, &none, 0},       // indeterminate clears all
        {1, &available, 1},  // checks exactly the available rows
        {2, &none, 0},
    };
    for (const Step& step : steps) {
        m_controller->OnSelectAllClicked();
        EXPECT_EQ(m_view.selectAll, step.afterClick);
        Tick();
        EXPECT_EQ(TableChecks(m_session.Live()), *step.checks);
        EXPECT_EQ(RowChecks(m_view), *step.checks);
        EXPECT_EQ(m_view.selectAll, step.afterPump);
    }
}

TEST_F(SelectionTest, SingleTogglesActAtOnceAndMoveTheBox)
{
    Open();
    Tick();
    const int row = FirstRow(m_session.Live(), 1);
    ASSERT_EQ(m_view.selectAll, 1);

    // No pump run in between: the toggle is already in the configuration.
    m_view.UserTicksRow(row, false);
    EXPECT_EQ(TableChecks(m_session.Live())[row], 0);
    EXPECT_EQ(m_view.selectAll, 2);

    // Ticking the last unticked available IP makes it checked again.
    m_controller->OnIpRowToggle(row);
    EXPECT_EQ(TableChecks(m_session.Live())[row], 1);
    EXPECT_TRUE(m_view.rows[row].checked);
    EXPECT_EQ(m_view.selectAll, 1);

    // A change event that changes nothing is no toggle.
    m_view.UserTicksRow(row, true);
    EXPECT_EQ(TableChecks(m_session.Live())[row], 1);
}

TEST_F(SelectionTest, GreyedRowsCannotBeTicked)
{
    Open();
    const int greyed = FirstRow(m_session.Live(), 0);
    ASSERT_GE(greyed, 0) << "the first series has IPs that do not exist on it";
    EXPECT_FALSE(m_view.rows[greyed].available);

    m_view.UserTicksRow(greyed, true);
    EXPECT_FALSE(m_view.rows[greyed].checked);
    m_controller->OnIpRowToggle(greyed);
    Tick();
    EXPECT_FALSE(m_view.rows[greyed].checked);
    EXPECT_EQ(TableChecks(m_session.Live())[greyed], 0);
    EXPECT_EQ(m_view.selectAll, 1);
}

TEST_F(SelectionTest, RowsOutsideTheTableAreIgnored)
{
    Open();
    const std::vector<int> before = TableChecks(m_session.Live());
    m_controller->OnIpRowToggle(-1);  // a double click with no current row
    m_controller->OnIpRowToggle(static_cast<int>(before.size()));
    m_controller->OnIpRowCheckChanged(static_cast<int>(before.size()), true);
    EXPECT_EQ(TableChecks(m_session.Live()), before);
}
