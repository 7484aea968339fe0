/*
 * Lets the user fill the dialog's Folder edit by dragging a folder onto it. An event filter on the
 * window reads the dragged path when the drag enters, answers each move according to the pointer
 * position, and checks path and position again on the drop before writing the text. The edit is
 * found by its object name on each use, so no pointer to it is kept. Only the edit's text is
 * changed here; passing it on to the configuration is left to the dialog.
 */
#include "app/FolderSelect.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include "platform/Platform.h"

const char FOLDER_EDIT_NAME[] = "IDC_FOLDER";

namespace {

bool IsFolder(const QString& path)
{
    return !path.isEmpty() && IsDirectory(path.toLocal8Bit().toStdString());
}

// Copy inside the edit for a folder; no-drop anywhere else.
void AnswerDragPosition(QDragMoveEvent* event, QWidget* window, const QString& dropPath)
{
    if (IsFolder(dropPath) && IsPointInFolderEdit(window, event->position().toPoint())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
    }
}

}  // namespace

QString WithTrailingSeparator(const QString& folder)
{
    // Separators are converted before the check, so on Windows "C:/drv/" becomes "C:\drv\" and
    // gets no second one, while "C:\drv" gains one.
    QString text = QDir::toNativeSeparators(folder);
    const QChar separator = QLatin1Char(PathSeparator());
    if (!text.isEmpty() && !text.endsWith(separator))
        text.append(separator);
    return text;
}

QString GetDroppedFileName(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return QString();
    const QList<QUrl> urls = data->urls();
    // Only the first entry counts, even if later ones are folders. Whether it is a folder at all
    // is tested separately by IsFolder.
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return QString();
    return QDir::toNativeSeparators(urls.first().toLocalFile());
}

bool IsPointInFolderEdit(const QWidget* window, const QPoint& point)
{
    if (!window)
        return false;
    const auto* edit = window->findChild<const QLineEdit*>(QString::fromLatin1(FOLDER_EDIT_NAME));
    if (!edit)
        return false;
    // The edit's corner is mapped into window coordinates, as the point is given in those, so this
    // also works for an edit nested in another widget. An edit 50 wide at x = 100 covers 100 to
    // 149.
    const QRect rect(edit->mapTo(window, QPoint(0, 0)), edit->size());
    return rect.contains(point);
}

bool SetFolderText(QWidget* window, const char* editName, const QString& text)
{
    if (!window)
        return false;
    auto* edit = window->findChild<QLineEdit*>(QString::fromLatin1(editName));
    if (!edit)
        return false;
    edit->setText(text);
    return true;
}

CFolderDropTarget::CFolderDropTarget(QObject* parent) : QObject(parent) {}

CFolderDropTarget::~CFolderDropTarget() = default;

// The window must not be null and must already contain the edit. With drops turned off on the
// edit, Qt offers the drag to the nearest parent that accepts drops, so the events reach the
// filter on the window.
void CFolderDropTarget::Register(QWidget* window)
{
    window->setAcceptDrops(true);
    window->installEventFilter(this);
    // The edit would take a drop as text of its own; the dialog decides instead.
    if (auto* edit = window->findChild<QLineEdit*>(QString::fromLatin1(FOLDER_EDIT_NAME)))
        edit->setAcceptDrops(false);
}

// Returning true ends the handling of a drag event here, so the window's own drag handlers do not
// see it. Other events go on to the base class and are delivered as usual.
bool CFolderDropTarget::eventFilter(QObject* watched, QEvent* event)
{
    auto* window = qobject_cast<QWidget*>(watched);
    if (!window)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto* enter = static_cast<QDragEnterEvent*>(event);
        // Kept for the moves that follow, which test this path against each new position without
        // reading the file list again.
        m_dropPath = GetDroppedFileName(enter->mimeData());
        if (m_dropPath.isEmpty()) {
            // Without a file list nothing can be dropped anywhere.
            enter->ignore();
            return true;
        }
        AnswerDragPosition(enter, window, m_dropPath);
        // Moves must keep arriving so the cursor can turn to copy over the edit.
        enter->accept();
        return true;
    }
    case QEvent::DragMove:
        AnswerDragPosition(static_cast<QDragMoveEvent*>(event), window, m_dropPath);
        return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QString path = GetDroppedFileName(drop->mimeData());
        // The drop is judged from its own data and position, not from m_dropPath, so a release
        // outside the edit or a plain file leaves the text as it was.
        if (!IsPointInFolderEdit(window, drop->position().toPoint()) || !IsFolder(path)) {
            drop->ignore();
            return true;
        }
        SetFolderText(window, FOLDER_EDIT_NAME, WithTrailingSeparator(path));
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        return true;
    }
    case QEvent::DragLeave:
        return true;
    default:
        return QObject::eventFilter(watched, event);
    }
}
