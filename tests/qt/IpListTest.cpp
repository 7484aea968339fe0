// The IP check list: greyed rows refuse ticks, single toggles act at once,
// a double click toggles the row under it.
#include <QListWidget>
#include <QTest>

#include "AppTestSupport.h"

namespace {

// Gives the index of the first table row whose availability equals the given 0 or 1, or -1 when no
// row has it. With {1, 1, 0, 1}, asking for 0 gives 2. The tests use the result as a list row too,
// so table and list must keep the same order.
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

using IpListTest = WindowTest;

TEST_F(IpListTest, GreyedRowsCannotBeTicked)
{
    CDriverConfigDlg& window = OpenWindow();
    const int greyed = FirstRow(m_session.Live(), 0);
    ASSERT_GE(greyed, 0) << "the first series has IPs that do not exist on it";
    QListWidgetItem* item = window.IpList()->item(greyed);
    EXPECT_FALSE(item->flags() & Qt::ItemIsEnabled);
    EXPECT_FALSE(item->flags() & Qt::ItemIsUserCheckable);

    // Both ways of toggling are tried before the pump runs, so neither may change the item or the
    // configuration.
    ClickCheckBoxOfRow(window.IpList(), greyed);
    DoubleClickRowText(window.IpList(), greyed);
    Tick();
    EXPECT_EQ(item->checkState(), Qt::Unchecked);
    EXPECT_EQ(TableChecks(m_session.Live())[greyed], 0);
    // The unticked greyed row does not count against Select All, which stays fully checked.
    EXPECT_EQ(window.SelectAllBox()->checkState(), Qt::Checked);
}

TEST_F(IpListTest, ClickOnCheckBoxTogglesTheConfigurationAtOnce)
{
    CDriverConfigDlg& window = OpenWindow();
    const int row = FirstRow(m_session.Live(), 1);
    ASSERT_EQ(TableChecks(m_session.Live())[row], 1);

    ClickCheckBoxOfRow(window.IpList(), row);
    // No pump run in between: the toggle is already in the configuration.
    EXPECT_EQ(TableChecks(m_session.Live())[row], 0);
    EXPECT_EQ(window.IpList()->item(row)->checkState(), Qt::Unchecked);

    // Space acts on the current row, so that is set first.
    window.IpList()->setCurrentRow(row);
    QTest::keyClick(window.IpList(), Qt::Key_Space);
    EXPECT_EQ(TableChecks(m_session.Live())[row], 1);
    EXPECT_EQ(window.IpList()->item(row)->checkState(), Qt::Checked);
}

TEST_F(IpListTest, DoubleClickTogglesTheRow)
{
    CDriverConfigDlg& window = OpenWindow();
    // One past the first available row, so a toggle that landed on the first one would show. That
    // neighbour need not be available, hence the assertion.
    const int row = FirstRow(m_session.Live(), 1) + 1;
    ASSERT_EQ(TableAvailability(m_session.Live())[row], 1);

    // The whole double click must count as one toggle; two would leave the row at 1.
    DoubleClickRowText(window.IpList(), row);
    EXPECT_EQ(window.IpList()->currentRow(), row);
    EXPECT_EQ(TableChecks(m_session.Live())[row], 0);
    EXPECT_EQ(window.IpList()->item(row)->checkState(), Qt::Unchecked);

    DoubleClickRowText(window.IpList(), row);
    EXPECT_EQ(TableChecks(m_session.Live())[row], 1);
    EXPECT_EQ(window.IpList()->item(row)->checkState(), Qt::Checked);
}
