// The main window's controls: texts as the tool has always shown them, the
// tab order of its template, and nothing too narrow for its text.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTest>

#include "AppTestSupport.h"

using LayoutTest = WindowTest;

TEST_F(LayoutTest, TextsAndRoles)
{
    CDriverConfigDlg& window = OpenWindow();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("ravel_cfg v1.00"));
    EXPECT_EQ(window.GenerateButton()->text(), QStringLiteral("Generate configuration"));
    // The default button is the one Enter presses in the dialog.
    EXPECT_TRUE(window.GenerateButton()->isDefault());
    EXPECT_EQ(window.CloseButton()->text(), QStringLiteral("Close"));
    EXPECT_EQ(window.BrowseButton()->text(), QStringLiteral("..."));
    EXPECT_EQ(window.SaveButton()->text(), QStringLiteral("&Save Config File"));
    EXPECT_EQ(window.SelectAllBox()->text(), QStringLiteral("Select All"));
    EXPECT_TRUE(window.SelectAllBox()->isTristate());
    QStringList labels;
    for (QLabel* label : window.findChildren<QLabel*>())
        labels << label->text();
    // Sorted so that the order in which the labels were created does not matter; the expected list
    // must stay in alphabetical order.
    labels.sort();
    EXPECT_EQ(labels, (QStringList{QStringLiteral("Folder"), QStringLiteral("IP Selection"), QStringLiteral("MCU Type")}));
    // Equal minimum and maximum sizes mean that the user cannot resize the window.
    EXPECT_EQ(window.size(), window.minimumSize());
    EXPECT_EQ(window.size(), window.maximumSize());
}

TEST_F(LayoutTest, TabOrderFollowsTheTemplate)
{
    CDriverConfigDlg& window = OpenWindow();
    SetFolder(LibraryFolder());  // Generate enabled, so it can take the focus
    window.activateWindow();
    // Without an active window QApplication::focusWidget() can be null, and the key clicks below
    // would have no target.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ClickCheckBoxOfRow(window.IpList(), 0);  // Save enabled as well
    Tick();
    // From Generate, eight Tabs go once round the window: the first must land on IDCANCEL and the
    // eighth on IDOK.
    window.GenerateButton()->setFocus();
    const QStringList expected = {"IDCANCEL",     "IDC_FOLDER",  "IDC_BROWSE",     "IDC_SAVE_CONFIG",
                                  "IDC_IP_LIST",  "IDC_SELECT_ALL", "IDC_MCU_TYPE", "IDOK"};
    QStringList seen;
    for (int i = 0; i < expected.size(); ++i) {
        // The key goes to whichever widget has the focus now, so each step continues from the
        // last.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        seen << QApplication::focusWidget()->objectName();
    }
    EXPECT_EQ(seen, expected);
}

TEST_F(LayoutTest, EveryTextFitsItsControl)
{
    CDriverConfigDlg& window = OpenWindow();
    for (QLabel* label : window.findChildren<QLabel*>())
        EXPECT_LE(label->sizeHint().width(), label->width()) << label->text().toStdString();
    for (QPushButton* button : window.findChildren<QPushButton*>()) {
        const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
        // The ampersand marks the shortcut letter and is not drawn: "&Save Config File" is
        // measured as "Save Config File".
        const QString text = QString(button->text()).remove(QLatin1Char('&'));
        EXPECT_LE(button->fontMetrics().horizontalAdvance(text) + margin, button->width())
            << text.toStdString();
        EXPECT_LE(button->fontMetrics().height(), button->height()) << text.toStdString();
    }
    // The size hint covers the check mark's box as well as the text.
    EXPECT_LE(window.SelectAllBox()->sizeHint().width(), window.SelectAllBox()->width());
}
