// The Select All box in the window: clicks reach the window logic, whose
// cycle and pump decide what the box and the rows show (the cycle itself is
// tested with the window logic), and single toggles move it.
#include <QListWidget>
#include <QTest>

#include "AppTestSupport.h"
#include "config/SelectionRules.h"

using SelectAllTest = WindowTest;

TEST_F(SelectAllTest, ClicksCheckAllAvailableThenClearEverything)
{
    CDriverConfigDlg& window = OpenWindow();
    Tick();
    const std::vector<int> available = TableAvailability(m_session.Live());
    ASSERT_EQ(window.IpList()->count(), static_cast<int>(available.size()));
    std::vector<int> none(available.size(), 0);

    // First run: every available IP is ticked, so the box starts checked.
    ASSERT_EQ(window.SelectAllBox()->checkState(), Qt::Checked);

    struct Step {
        Qt::CheckState afterClick;
        const std::vector<int>* checks;
        Qt::CheckState afterPump;
    };
    const Step steps[] = {
        {Qt::PartiallyChecked, &none, Qt::Unchecked},  // indeterminate clears all
        {Qt::Checked, &available, Qt::Checked},        // checks exactly the available rows
        {Qt::PartiallyChecked, &none, Qt::Unchecked},
    };
    for (const Step& step : steps) {
        QTest::mouseClick(window.SelectAllBox(), Qt::LeftButton);
        EXPECT_EQ(window.SelectAllBox()->checkState(), step.afterClick);
        Tick();
        EXPECT_EQ(TableChecks(m_session.Live()), *step.checks);
        EXPECT_EQ(ListChecks(window.IpList()), *step.checks);
        EXPECT_EQ(window.SelectAllBox()->checkState(), step.afterPump);
    }
}

TEST_F(SelectAllTest, SingleTogglesMoveTheBoxAtOnce)
{
    CDriverConfigDlg& window = OpenWindow();
    Tick();
    ASSERT_EQ(window.SelectAllBox()->checkState(), Qt::Checked);

    ClickCheckBoxOfRow(window.IpList(), 0);
    EXPECT_EQ(window.SelectAllBox()->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(SelectAllState(m_session.Live()), 2);

    // Ticking the last unticked available IP makes it checked again, before any tick.
    ClickCheckBoxOfRow(window.IpList(), 0);
    EXPECT_EQ(window.SelectAllBox()->checkState(), Qt::Checked);
    EXPECT_EQ(SelectAllState(m_session.Live()), 1);
}
