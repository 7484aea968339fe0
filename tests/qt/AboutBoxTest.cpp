// The about box, and the two ways to it: the window's context menu and F1.
#include <QAction>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include "AppTestSupport.h"
#include "qt/AboutDlg.h"
#include "qt/DialogUnits.h"

namespace {

// Closes the about box as soon as it is up and tells whether it was.
struct AboutBoxCloser {
    bool seen = false;
    // Keeps firing until the object goes; once the box is accepted it is hidden and FindTopLevel
    // no longer returns it.
    QTimer timer;

    // Opening the box does not return until it is closed, so the test cannot close it from its
    // next line. The timer fires inside the box's own event loop instead. The object must
    // therefore exist before the box is opened, and stay in place, as the lambda holds its
    // address.
    AboutBoxCloser()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (auto* about = qobject_cast<QDialog*>(FindTopLevel("IDD_ABOUTBOX"))) {
                seen = true;
                about->accept();
            }
        });
        timer.start(20);
    }
};

}  // namespace

TEST(AboutBoxTest, TextsAndUnsortedHistory)
{
    EnsureTestApp();
    CAboutDlg about;
    EXPECT_EQ(about.windowTitle(), QStringLiteral("关于 ravel_tool"));
    QStringList labels;
    for (QLabel* label : about.findChildren<QLabel*>())
        labels << label->text();
    EXPECT_TRUE(labels.contains(QStringLiteral("ravel_tool 1.0 版")));
    auto* ok = about.findChild<QPushButton*>(QStringLiteral("IDOK"));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), QStringLiteral("确定"));
    EXPECT_TRUE(ok->isDefault());

    QListWidget* history = about.HistoryList();
    // Stops the test on any other count, since item() returns null past the end and the lines
    // below use its result unchecked.
    ASSERT_EQ(history->count(), 4);
    // The newest entry comes first, as the entries were added; a list that sorted its items would
    // start with 2019/01/24.
    EXPECT_EQ(history->item(0)->text(), QStringLiteral("2019/05/21 增加CAN"));
    EXPECT_EQ(history->item(1)->text(), QStringLiteral("2019/01/28 增加MCU描述字段"));
    EXPECT_EQ(history->item(2)->text(), QStringLiteral("2019/01/25 增加列表禁灰显示"));
    EXPECT_EQ(history->item(3)->text(), QStringLiteral("2019/01/24 V1.0项目创建"));

    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(about.result(), QDialog::Accepted);
}

TEST(AboutBoxTest, HistoryShowsEveryLineWithoutScrolling)
{
    EnsureTestApp();
    CAboutDlg about;
    about.show();
    // Scroll ranges and row positions are settled only once the box has been laid out and shown.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    QListWidget* history = about.HistoryList();
    // A maximum of 0 means that there is nothing to scroll to; the loop then checks that no row is
    // cut off at the edge.
    EXPECT_EQ(history->verticalScrollBar()->maximum(), 0);
    for (int i = 0; i < history->count(); ++i) {
        const QRect row = history->visualItemRect(history->item(i));
        EXPECT_TRUE(history->viewport()->rect().contains(row)) << "row " << i;
    }
    // The list grows downwards only; the box keeps room below it, and the
    // other controls stay where the template puts them.
    const DialogUnits du(about.font());
    // Only the corner is compared with the template, because the list may be taller than the 29
    // units given there. Dialog units depend on the font, so the conversion uses the box's own.
    EXPECT_EQ(history->geometry().topLeft(), du.Rect(10, 46, 213, 29).topLeft());
    EXPECT_GE(about.height() - history->geometry().bottom(), du.Y(10) - 1);
    EXPECT_EQ(about.findChild<QPushButton*>(QStringLiteral("IDOK"))->geometry(), du.Rect(167, 8, 50, 14));
    EXPECT_EQ(about.findChild<QLabel*>(QStringLiteral("IDC_VERSION"))->text(),
              QStringLiteral("外设驱动配置工具 %1").arg(QStringLiteral(RAVEL_VERSION_TEXT)));
    about.reject();
}

TEST(AboutBoxTest, DialogFontsShowChinese)
{
    EnsureTestApp();
    for (const char* family : {"@等线", "宋体"}) {
        // Whether the named family is installed does not matter: the font that DialogFont returns
        // must have the glyphs, or the labels would show empty boxes.
        const QFontMetrics metrics(DialogFont(QString::fromUtf8(family), 9));
        EXPECT_TRUE(metrics.inFontUcs4(0x7248)) << family;  // 版
        EXPECT_TRUE(metrics.inFontUcs4(0x786E)) << family;  // 确
    }
}

using AboutEntryTest = WindowTest;

TEST_F(AboutEntryTest, ContextMenuEndsWithSeparatorAndAboutEntry)
{
    CDriverConfigDlg& window = OpenWindow();
    QMenu* menu = window.CreateWindowMenu();
    const QList<QAction*> actions = menu->actions();
    // The next line indexes from the end and needs at least two entries.
    ASSERT_GE(actions.size(), 2);
    EXPECT_TRUE(actions[actions.size() - 2]->isSeparator());
    QAction* about = actions.back();
    EXPECT_EQ(about->text(), QStringLiteral("关于 ravel_tool(&A)..."));

    AboutBoxCloser closer;
    about->trigger();
    // Read directly after trigger(): it can be true only if the box ran, and was closed, within
    // that call.
    EXPECT_TRUE(closer.seen);
    EXPECT_TRUE(window.isVisible());
    // The caller owns the menu; it goes last because the action used above came from it.
    delete menu;
}

TEST_F(AboutEntryTest, F1OpensTheAboutBox)
{
    CDriverConfigDlg& window = OpenWindow();
    window.activateWindow();
    // Qt matches window shortcuts only in the active window, so the key has to wait for that.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    AboutBoxCloser closer;
    // Sent to the list and not to the window, so F1 must also work while a child control has the
    // focus.
    QTest::keyClick(window.IpList(), Qt::Key_F1);
    EXPECT_TRUE(closer.seen);
}
