// The information dialog closes itself after the given time, or earlier
// when the user closes it.
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "AppTestSupport.h"
#include "qt/AboutDlg.h"

TEST(InfoDialogTest, ShowsTheTextAndClosesItselfAfterTheDelay)
{
    EnsureTestApp();
    QString title;
    QString text;
    QTimer::singleShot(100, [&] {
        if (QWidget* info = FindTopLevel("IDD_INFO")) {
            title = info->windowTitle();
            text = info->findChild<QLabel*>(QStringLiteral("IDC_INFO_TEXT"))->text();
        }
    });
    QElapsedTimer clock;
    clock.start();
    ShowInfoDialog(QStringLiteral("Create driver successfully!"), nullptr, 1000);
    const qint64 elapsed = clock.elapsed();
    EXPECT_EQ(title, QStringLiteral("Information"));
    EXPECT_EQ(text, QStringLiteral("Create driver successfully!"));
    EXPECT_GE(elapsed, 900);  // a coarse timer may fire up to 5% early
    EXPECT_LT(elapsed, 5000);
    EXPECT_EQ(FindTopLevel("IDD_INFO"), nullptr);
}

TEST(InfoDialogTest, CloseButtonEndsItEarly)
{
    EnsureTestApp();
    QTimer::singleShot(100, [] {
        if (QWidget* info = FindTopLevel("IDD_INFO")) {
            auto* close = info->findChild<QPushButton*>(QStringLiteral("IDCANCEL"));
            EXPECT_EQ(close->text(), QStringLiteral("Close"));
            QTest::mouseClick(close, Qt::LeftButton);
        }
    });
    QElapsedTimer clock;
    clock.start();
    ShowInfoDialog(QStringLiteral("Create driver successfully!"), nullptr, 60000);
    EXPECT_LT(clock.elapsed(), 5000);
    // The timer died with the dialog: nothing happens when it would have fired.
    QTest::qWait(50);
    EXPECT_EQ(FindTopLevel("IDD_INFO"), nullptr);
}
