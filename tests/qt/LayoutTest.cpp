// The main window's controls: texts as the tool has always shown them, and
// nothing too narrow for its text (the keys are KeyboardTest's).
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QScreen>
#include <QScrollBar>
#include <QPushButton>
#include <QStyle>
#include <QTest>

#include <vector>

#include "AppTestSupport.h"

using LayoutTest = WindowTest;

TEST_F(LayoutTest, TextsAndRoles)
{
    CDriverConfigDlg& window = OpenWindow();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("ravel_cfg v1.00"));
    // The tool's texts, each with its key letter.
    EXPECT_EQ(window.GenerateButton()->text(), QStringLiteral("&Generate configuration"));
    EXPECT_TRUE(window.GenerateButton()->isDefault());
    EXPECT_EQ(window.CloseButton()->text(), QStringLiteral("&Close"));
    EXPECT_EQ(window.BrowseButton()->text(), QStringLiteral("&..."));
    EXPECT_EQ(window.SaveButton()->text(), QStringLiteral("&Save Config File"));
    EXPECT_EQ(window.SelectAllBox()->text(), QStringLiteral("Select &All"));
    EXPECT_TRUE(window.SelectAllBox()->isTristate());
    QStringList labels;
    // Not the configuration file's lines, the status line, nor the text of
    // a wait, which is shown only while a lock is waited for.
    for (QLabel* label : window.findChildren<QLabel*>()) {
        if (label != window.ConfigFileLabel() && label != window.ConfigNoteLabel() &&
            label != window.StatusLabel() && !label->isHidden())
            labels << label->text();
    }
    labels.sort();
    EXPECT_EQ(labels, (QStringList{QStringLiteral("&Folder"), QStringLiteral("&IP Selection"),
                                   QStringLiteral("&MCU Type"), QStringLiteral("Configuration file")}));
    // The file in use: its name in sight, the whole path in the tool tip.
    const QString file = QDir::toNativeSeparators(QString::fromStdString(ConfigPath()));
    EXPECT_EQ(window.ConfigFileLabel()->toolTip(), file);
    EXPECT_TRUE(window.ConfigFileLabel()->text().endsWith(QStringLiteral("ravel_tool.ini")))
        << window.ConfigFileLabel()->text().toStdString();
    EXPECT_EQ(window.ConfigNoteLabel()->text(), QString());
    EXPECT_EQ(window.size(), window.minimumSize());
    EXPECT_EQ(window.size(), window.maximumSize());
}

TEST_F(LayoutTest, EveryTextFitsItsControl)
{
    CDriverConfigDlg& window = OpenWindow();
    for (QLabel* label : window.findChildren<QLabel*>()) {
        if (label->wordWrap())
            EXPECT_LE(label->heightForWidth(label->width()), label->height()) << label->text().toStdString();
        else
            EXPECT_LE(label->sizeHint().width(), label->width()) << label->text().toStdString();
    }
    for (QPushButton* button : window.findChildren<QPushButton*>()) {
        const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
        const QString text = QString(button->text()).remove(QLatin1Char('&'));
        EXPECT_LE(button->fontMetrics().horizontalAdvance(text) + margin, button->width())
            << text.toStdString();
        EXPECT_LE(button->fontMetrics().height(), button->height()) << text.toStdString();
    }
    EXPECT_LE(window.SelectAllBox()->sizeHint().width(), window.SelectAllBox()->width());
}

// On a screen too small for the template (the offscreen screen, or a
// scaled one), the window stays within the available area: the IP list
// scrolls, Save moves up with the list's bottom, and nothing overlaps.
TEST_F(LayoutTest, WindowFitsTheScreenWithTheListScrolling)
{
    CDriverConfigDlg& window = OpenWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    Tick();
    const QRect area = window.screen()->availableGeometry();
    // The frame, title bar and borders included, has to fit, not just the client area.
    EXPECT_TRUE(area.contains(window.frameGeometry()))
        << window.frameGeometry().width() << "x" << window.frameGeometry().height() << " at "
        << window.frameGeometry().x() << "," << window.frameGeometry().y() << " on an area of " << area.width()
        << "x" << area.height() << " (scale " << window.devicePixelRatio() << ")";
    EXPECT_EQ(window.size(), window.minimumSize());

    // What each control paints on: a label its text, the others the whole control.
    struct Painted {
        QString name;
        QRect rect;
    };
    std::vector<Painted> painted;
    // Direct children only: the list's viewport and scroll bars lie inside the list, so they would
    // count as overlaps, and their geometry is relative to another parent.
    for (QWidget* child : window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!child->isVisible())
            continue;
        QRect rect = child->geometry();
        QString name = child->objectName();
        if (auto* label = qobject_cast<QLabel*>(child)) {
            // Keeps the top left corner and takes the smaller of hint and control in each
            // direction: a 40x17 hint in a 120x14 label gives 40x14. The empty rest of a label may
            // thus lie under a neighbour.
            rect.setSize(label->sizeHint().boundedTo(rect.size()));
            name = label->text();
        }
        // Here the full geometry counts, even for a label.
        EXPECT_TRUE(window.rect().contains(child->geometry())) << name.toStdString() << " leaves the window";
        painted.push_back({name, rect});
    }
    for (size_t i = 0; i < painted.size(); ++i) {
        // Starting at i + 1 compares each pair once and no control with itself.
        for (size_t j = i + 1; j < painted.size(); ++j) {
            const QRect both = painted[i].rect.intersected(painted[j].rect);
            // A shared strip one pixel wide or high is tolerated: 10x1 passes, 2x2 fails.
            // Rectangles that do not meet give an empty intersection and pass.
            EXPECT_FALSE(both.width() > 1 && both.height() > 1)
                << painted[i].name.toStdString() << " overlaps " << painted[j].name.toStdString();
        }
    }

    // Save's bottom stays level with the list's, as in the template.
    QListWidget* list = window.IpList();
    // Half a text line of difference is allowed, so the tolerance grows with the font.
    EXPECT_LE(qAbs(window.SaveButton()->geometry().bottom() - list->geometry().bottom()), window.fontMetrics().height() / 2);
    // An empty list would have no last item to scroll to.
    ASSERT_GT(list->count(), 0);
    QListWidgetItem* last = list->item(list->count() - 1);
    // Scrolling comes first, because the item's rectangle is given in viewport coordinates and
    // moves with the scroll position.
    list->scrollToItem(last);
    EXPECT_TRUE(list->viewport()->rect().contains(list->visualItemRect(last))) << "the last IP cannot be scrolled to";
    // Row height times row count estimates the full height, taking the first row as typical: 30
    // rows of 18 pixels need 540, so a viewport of 400 must show the bar. When all rows fit, no
    // bar is demanded.
    if (list->sizeHintForRow(0) * list->count() > list->viewport()->height()) {
        EXPECT_TRUE(list->verticalScrollBar()->isVisible()) << "the list does not show that it scrolls";
    }
}
