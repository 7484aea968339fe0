// The window reads on any palette and to a screen reader: the IP list's
// empty check boxes stand out from the list as much as the ticked ones (a
// dark palette under Fusion once left them almost invisible), greyed rows
// stay greyed, and every control the focus reaches has a name.
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <vector>

#include "AppTestSupport.h"

namespace {

QPalette DarkPalette()
{
    QPalette dark;
    const QColor window(53, 53, 53);
    const QColor base(42, 42, 42);
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        dark.setColor(group, QPalette::Window, window);
        dark.setColor(group, QPalette::Button, window);
        dark.setColor(group, QPalette::Base, base);
        dark.setColor(group, QPalette::AlternateBase, window);
        dark.setColor(group, QPalette::WindowText, Qt::white);
        dark.setColor(group, QPalette::ButtonText, Qt::white);
        dark.setColor(group, QPalette::Text, Qt::white);
        dark.setColor(group, QPalette::Highlight, QColor(42, 130, 218));
        dark.setColor(group, QPalette::HighlightedText, Qt::black);
        dark.setColor(group, QPalette::Light, window.lighter(150));
        dark.setColor(group, QPalette::Midlight, window.lighter(125));
        dark.setColor(group, QPalette::Mid, window.darker(125));
        dark.setColor(group, QPalette::Dark, window.darker(150));
        dark.setColor(group, QPalette::Shadow, Qt::black);
    }
    for (auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        dark.setColor(QPalette::Disabled, role, QColor(127, 127, 127));
    return dark;
}

// WCAG's contrast ratio of two colours (1 to 21).
double Luminance(QRgb c)
{
    auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

double Contrast(QRgb a, QRgb b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The strongest contrast against the row's background along the box's
// edges (a band a tenth of its side wide, clear of a tick inside).
double EdgeContrast(const QImage& image, const QRect& box, QRgb background)
{
    const int band = std::max(1, box.height() / 10);
    double best = 1.0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            const bool edge = x - box.left() < band || box.right() - x < band || y - box.top() < band ||
                              box.bottom() - y < band;
            if (edge && image.rect().contains(x, y))
                best = std::max(best, Contrast(image.pixel(x, y), background));
        }
    }
    return best;
}

QStyle* Fusion()
{
    // Lives as long as the program: widgets keep a pointer to it.
    static QStyle* style = QStyleFactory::create(QStringLiteral("Fusion"));
    return style;
}

}  // namespace

using ReadabilityTest = WindowTest;

TEST_F(ReadabilityTest, EmptyBoxesStandOutAsMuchAsTickedOnesOnAnyPalette)
{
    ASSERT_NE(Fusion(), nullptr);
    struct Case {
        const char* name;
        QPalette palette;
    };
    const Case cases[] = {{"dark", DarkPalette()}, {"light", Fusion()->standardPalette()}};
    CDriverConfigDlg& window = OpenWindow();
    SetFolder(LibraryFolder());
    // A series on which some IPs do not exist.
    window.McuCombo()->setCurrentIndex(2);
    Tick();
    QListWidget* list = window.IpList();
    // The first available row ticked, the second not, and a greyed one.
    std::vector<int> available;
    int greyed = -1;
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->flags() & Qt::ItemIsEnabled)
            available.push_back(i);
        else if (greyed < 0)
            greyed = i;
    }
    ASSERT_GE(available.size(), 2u);
    const int ticked = available[0];
    const int empty = available[1];
    for (int row : {ticked, empty}) {
        if ((list->item(row)->checkState() == Qt::Checked) != (row == ticked)) {
            ClickCheckBoxOfRow(list, row);
            Tick();
        }
    }
    ASSERT_EQ(list->item(ticked)->checkState(), Qt::Checked);
    ASSERT_EQ(list->item(empty)->checkState(), Qt::Unchecked);
    ASSERT_GE(ticked, 0);
    ASSERT_GE(empty, 0);
    ASSERT_GE(greyed, 0);

    for (const Case& c : cases) {
        window.setStyle(Fusion());
        list->setStyle(Fusion());
        window.setPalette(c.palette);
        list->clearSelection();
        list->setCurrentRow(-1);
        QApplication::processEvents();
        if (std::string(c.name) == "dark") {
            QDir().mkpath(QStringLiteral(RAVEL_SCREENSHOT_DIR));
            window.grab().save(QStringLiteral(RAVEL_SCREENSHOT_DIR "/main-dark-palette.png"));
        }
        const qreal scale = list->viewport()->grab().devicePixelRatio();
        auto edge = [&](int row) {
            list->scrollToItem(list->item(row));
            const QImage shown = list->viewport()->grab().toImage();
            const QRect box = CheckBoxRectOfRow(list, row);
            const QRect rowRect = list->visualItemRect(list->item(row));
            const QRect device(QPoint(qRound(box.left() * scale), qRound(box.top() * scale)),
                               QPoint(qRound((box.right() + 1) * scale) - 1, qRound((box.bottom() + 1) * scale) - 1));
            const QRgb background = shown.pixel(qRound((rowRect.right() - 3) * scale), qRound(rowRect.center().y() * scale));
            return EdgeContrast(shown, device, background);
        };
        const double tickedEdge = edge(ticked);
        const double emptyEdge = edge(empty);
        const double greyedEdge = edge(greyed);
        // 3:1 is what a control's outline needs to be seen (WCAG 1.4.11).
        EXPECT_GE(emptyEdge, 3.0) << c.name;
        EXPECT_GE(emptyEdge, 0.9 * tickedEdge) << c.name << ": ticked " << tickedEdge;
        // Greyed rows are the quieter ones, but still show a box.
        EXPECT_LT(greyedEdge, emptyEdge) << c.name;
        EXPECT_GE(greyedEdge, 1.5) << c.name;
    }
}

TEST_F(ReadabilityTest, EveryControlTheFocusReachesHasAName)
{
    CDriverConfigDlg& window = OpenWindow();
    const struct {
        QWidget* control;
        const char* name;
    } controls[] = {
        {window.FolderEdit(), "Folder"},           {window.BrowseButton(), "Choose the folder"},
        {window.McuCombo(), "MCU Type"},           {window.SelectAllBox(), "Select All"},
        {window.IpList(), "IP Selection"},         {window.GenerateButton(), "Generate configuration"},
        {window.CloseButton(), "Close"},           {window.SaveButton(), "Save Config File"},
    };
    for (const auto& c : controls) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(c.control);
        ASSERT_NE(accessible, nullptr) << c.name;
        // Its own name, or on Linux, where a combo box's name is its text, the label it is labelled by.
        QStringList names{accessible->text(QAccessible::Name)};
        for (const auto& relation : accessible->relations(QAccessible::Label))
            names << relation.first->text(QAccessible::Name).remove(QLatin1Char('&'));
        EXPECT_TRUE(names.contains(QLatin1String(c.name)))
            << c.control->objectName().toStdString() << ": " << names.join(QStringLiteral(", ")).toStdString();
    }
}
