// Dropping onto the Folder edit: one folder sets it with one trailing
// separator; files, several items, drags without a file list and drops
// elsewhere change nothing, and the cursor says so; over the edit the status
// line says why.
#include <QApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QUrl>

#include "AppTestSupport.h"
#include "qt/FolderSelect.h"

namespace {

struct DragResult {
    bool moveAccepted = false;
    bool dropAccepted = false;
};

// A whole drag, as the platform delivers it to the dialog window.
DragResult Drag(QWidget& window, QMimeData& data, const QPoint& at)
{
    DragResult result;
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    if (!enter.isAccepted())
        return result;
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &move);
    result.moveAccepted = move.isAccepted();
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &drop);
    result.dropAccepted = drop.isAccepted();
    return result;
}

QUrl FileUrl(const std::string& path)
{
    return QUrl::fromLocalFile(QString::fromStdString(path));
}

}  // namespace

using FolderDropTest = WindowTest;

// Which paths are taken, and how, is the window logic's (tests/window); here
// where the drop lands and which item of the drag counts.
TEST_F(FolderDropTest, DropsOntoTheEditAndElsewhere)
{
    CDriverConfigDlg& window = OpenWindow();
    const QPoint onEdit = window.FolderEdit()->geometry().center();
    const QPoint onList = window.IpList()->geometry().center();
    const QPoint editRightEdge(window.FolderEdit()->geometry().left() + window.FolderEdit()->width(), onEdit.y());
    const QString original = QStringLiteral("/original/");
    const std::string folder = LibraryFolder();
    const std::string file = LibraryFolder() + "/drv.c";

    struct Case {
        const char* name;
        QList<QUrl> urls;
        QString plainText;
        QPoint at;
        QString expected;  // empty: the edit keeps its text
        QString why;       // the status line's text after a refused drag over the edit
    };
    const QString folderWithSeparator = QString::fromStdString(folder) + QLatin1Char('/');
    const QString noStatus = QStringLiteral("(none)");
    const Case cases[] = {
        {"folder on edit", {FileUrl(folder)}, {}, onEdit, folderWithSeparator, noStatus},
        {"two folders", {FileUrl(folder + "/inc"), FileUrl(folder)}, {}, onEdit, {},
         QStringLiteral("Only one folder can be dropped onto Folder: 2 folders were dropped")},
        {"folder on list", {FileUrl(folder)}, {}, onList, {}, noStatus},
        {"right edge is outside", {FileUrl(folder)}, {}, editRightEdge, {}, noStatus},
        {"a file", {FileUrl(file)}, {}, onEdit, {},
         QStringLiteral("Only a folder can be dropped onto Folder: %1 is a file").arg(QString::fromStdString(file))},
        {"a file on the list", {FileUrl(file)}, {}, onList, {}, noStatus},
        {"file first of several", {FileUrl(file), FileUrl(folder)}, {}, onEdit, {},
         QStringLiteral("Only one folder can be dropped onto Folder: 2 items were dropped")},
        {"no file list", {}, QString::fromStdString(folder), onEdit, {}, noStatus},
        {"not a local file", {QUrl(QStringLiteral("https://example.org/driver/"))}, {}, onEdit, {},
         QStringLiteral("Only a folder on this computer can be dropped onto Folder")},
    };
    for (const Case& c : cases) {
        window.FolderEdit()->setText(original);
        Tick();
        window.StatusLabel()->setText(noStatus);
        QMimeData data;
        if (!c.urls.isEmpty())
            data.setUrls(c.urls);
        if (!c.plainText.isEmpty())
            data.setText(c.plainText);
        const DragResult result = Drag(window, data, c.at);
        const bool takes = !c.expected.isEmpty();
        EXPECT_EQ(window.FolderEdit()->text(), takes ? c.expected : original) << c.name;
        // The cursor shows copy exactly where a drop would be taken.
        EXPECT_EQ(result.moveAccepted, takes) << c.name;
        EXPECT_EQ(result.dropAccepted, takes) << c.name;
        if (!takes) {
            EXPECT_EQ(window.StatusLabel()->text(), c.why) << c.name;
        }
    }
}

TEST_F(FolderDropTest, TheEditTakesNoTextDropsOfItsOwn)
{
    CDriverConfigDlg& window = OpenWindow();
    EXPECT_FALSE(window.FolderEdit()->acceptDrops());
    EXPECT_TRUE(window.acceptDrops());
}
