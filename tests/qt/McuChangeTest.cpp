// A change of the MCU series: checks and greying of the new series' table on
// the same rows, each series keeping its own selection, and a list refilled
// when a hand-edited table lists other IPs.
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include "AppTestSupport.h"
#include "config/DriverConfig.h"

namespace {

std::vector<QString> RowTexts(const QListWidget* list)
{
    std::vector<QString> texts;
    for (int i = 0; i < list->count(); ++i)
        texts.push_back(list->item(i)->text());
    return texts;
}

std::vector<int> RowEnabled(const QListWidget* list)
{
    std::vector<int> enabled;
    for (int i = 0; i < list->count(); ++i)
        enabled.push_back((list->item(i)->flags() & Qt::ItemIsEnabled) ? 1 : 0);
    return enabled;
}

}  // namespace

using McuChangeTest = WindowTest;

TEST_F(McuChangeTest, NewSeriesChecksAndGreyingLandOnTheSameRows)
{
    CDriverConfigDlg& window = OpenWindow();
    Tick();
    const std::vector<QString> texts = RowTexts(window.IpList());
    const QString folder = window.FolderEdit()->text();
    const std::vector<int> firstAvailability = TableAvailability(m_session.Live());

    // Untick one IP on the first series; the third series must not see it.
    ClickCheckBoxOfRow(window.IpList(), 0);

    window.McuCombo()->setFocus();
    QTest::keyClick(window.McuCombo(), Qt::Key_Down);
    QTest::keyClick(window.McuCombo(), Qt::Key_Down);
    ASSERT_EQ(window.McuCombo()->currentIndex(), 2);
    Tick();

    EXPECT_EQ(m_session.Live().mcuIndex, 2);
    EXPECT_STREQ(m_session.Live().mcuName, m_session.Live().mcus[2].series);
    const std::vector<int> availability = TableAvailability(m_session.Live());
    EXPECT_NE(availability, firstAvailability);
    EXPECT_EQ(RowEnabled(window.IpList()), availability);
    EXPECT_EQ(ListChecks(window.IpList()), TableChecks(m_session.Live()));
    EXPECT_EQ(ListChecks(window.IpList()), availability);
    EXPECT_EQ(window.SelectAllBox()->checkState(), Qt::Checked);
    EXPECT_EQ(RowTexts(window.IpList()), texts);
    EXPECT_EQ(window.FolderEdit()->text(), folder);

    // Back on the first series its own selection is still there.
    window.McuCombo()->setCurrentIndex(0);
    Tick();
    EXPECT_EQ(ListChecks(window.IpList())[0], 0);
    EXPECT_EQ(RowEnabled(window.IpList()), firstAvailability);
    EXPECT_EQ(window.SelectAllBox()->checkState(), Qt::PartiallyChecked);
}

TEST_F(McuChangeTest, TableWithOtherIpsRefillsTheRows)
{
    CDriverConfigDlg& window = OpenWindow();
    Tick();
    const int fullRows = window.IpList()->count();

    // As a hand-edited file could give it: series 1 lists three IPs, renamed.
    IpEntry* table = m_session.Live().ipTables[1];
    CopyText(table[0].name, "CUSTOM0");
    CopyText(table[1].name, "CUSTOM1");
    table[1].checked = 0;
    CopyText(table[3].name, "");

    window.McuCombo()->setCurrentIndex(1);
    Tick();
    ASSERT_EQ(window.IpList()->count(), 3);
    EXPECT_EQ(window.IpList()->item(0)->text(), QStringLiteral("CUSTOM0"));
    EXPECT_EQ(window.IpList()->item(1)->text(), QStringLiteral("CUSTOM1"));
    EXPECT_EQ(ListChecks(window.IpList()), TableChecks(m_session.Live()));

    // The row shown is the row toggled.
    ClickCheckBoxOfRow(window.IpList(), 1);
    EXPECT_EQ(m_session.Live().ipTables[1][1].checked, 1);

    window.McuCombo()->setCurrentIndex(0);
    Tick();
    EXPECT_EQ(window.IpList()->count(), fullRows);
    EXPECT_EQ(ListChecks(window.IpList()), TableChecks(m_session.Live()));
}
