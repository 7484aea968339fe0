/*
 * Answers the drag and drop events of a window through an event filter, by where the pointer is
 * and what the controller says. An entering drag has its file list turned into UTF-8 paths, which
 * are kept and used for each move that follows; the drop reads its own list again. Register comes
 * first: without a controller the events pass through untouched.
 */
#include "qt/FolderSelect.h"

#include <string>

#include <QDir>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include "window/WindowController.h"

const char FOLDER_EDIT_NAME[] = "IDC_FOLDER";

namespace {

std::string ToUtf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

// Copy inside the edit for a drop the controller takes; no-drop anywhere else.
void AnswerDragPosition(QDragMoveEvent* event, QWidget* window, WindowController& controller,
                        const std::vector<std::string>& dropPaths)
{
    // The position is tested first, so the controller is not asked about a drag elsewhere in the
    // window.
    if (IsPointInFolderEdit(window, event->position().toPoint()) && controller.OnFolderDragOver(dropPaths)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
    }
}

}  // namespace

std::vector<std::string> GetDroppedFileNames(const QMimeData* data)
{
    std::vector<std::string> names;
    if (!data || !data->hasUrls())
        return names;
    // An item that is not a local file keeps its place as an empty string: a folder dragged with a
    // web link gives two names, not one.
    for (const QUrl& url : data->urls())
        names.push_back(url.isLocalFile() ? ToUtf8(QDir::toNativeSeparators(url.toLocalFile())) : std::string());
    return names;
}

bool IsPointInFolderEdit(const QWidget* window, const QPoint& point)
{
    if (!window)
        return false;
    const auto* edit = window->findChild<const QLineEdit*>(QString::fromLatin1(FOLDER_EDIT_NAME));
    if (!edit)
        return false;
    // The edit may sit inside other widgets, so its corner is mapped to the window. An edit at
    // (10, 20) of 100 by 24 holds x from 10 to 109 and y from 20 to 43.
    const QRect rect(edit->mapTo(window, QPoint(0, 0)), edit->size());
    return rect.contains(point);
}

CFolderDropTarget::CFolderDropTarget(QObject* parent) : QObject(parent) {}

CFolderDropTarget::~CFolderDropTarget() = default;

// The window must not be null. The controller is kept as a plain pointer and not owned, so it has
// to outlive the events.
void CFolderDropTarget::Register(QWidget* window, WindowController* controller)
{
    m_controller = controller;
    window->setAcceptDrops(true);
    window->installEventFilter(this);
    // The edit would take a drop as text of its own; the dialog decides instead.
    if (auto* edit = window->findChild<QLineEdit*>(QString::fromLatin1(FOLDER_EDIT_NAME)))
        edit->setAcceptDrops(false);
}

bool CFolderDropTarget::eventFilter(QObject* watched, QEvent* event)
{
    auto* window = qobject_cast<QWidget*>(watched);
    if (!window || !m_controller)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto* enter = static_cast<QDragEnterEvent*>(event);
        m_dropPaths = GetDroppedFileNames(enter->mimeData());
        if (m_dropPaths.empty()) {
            // Without a file list nothing can be dropped anywhere.
            enter->ignore();
            return true;
        }
        // Off the edit this leaves the drop action at IgnoreAction, which the accept below does
        // not change.
        AnswerDragPosition(enter, window, *m_controller, m_dropPaths);
        // Moves must keep arriving so the cursor can turn to copy over the edit.
        enter->accept();
        return true;
    }
    case QEvent::DragMove:
        AnswerDragPosition(static_cast<QDragMoveEvent*>(event), window, *m_controller, m_dropPaths);
        return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        // A drop off the edit stops at the first test and never reaches OnFolderDropped.
        if (!IsPointInFolderEdit(window, drop->position().toPoint()) ||
            !m_controller->OnFolderDropped(GetDroppedFileNames(drop->mimeData()))) {
            drop->ignore();
            return true;
        }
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
