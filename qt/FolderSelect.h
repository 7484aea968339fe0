// Dropping a folder from the file manager onto the Folder edit of the main
// dialog: where a drop lands is the view's to tell, what it does the window
// logic's (WindowController).
#pragma once

#include <QObject>
#include <QPoint>
#include <QString>

#include <string>
#include <vector>

class QMimeData;
class QWidget;
class WindowController;

// Object name of the Folder edit, the only place a drop is taken.
extern const char FOLDER_EDIT_NAME[];

// The local paths of every item of a drag's file list, in UTF-8, an empty
// one for an item that is not a local file; none without a file list.
std::vector<std::string> GetDroppedFileNames(const QMimeData* data);

// True when the point (in the window's coordinates) lies inside the Folder
// edit; the right and bottom edges are outside.
bool IsPointInFolderEdit(const QWidget* window, const QPoint& point);

// Drop target on the main dialog: a drop onto the Folder edit goes to the
// window logic, which takes one folder; everything else is refused with the
// no-drop cursor, and over the edit the window logic says why.
class CFolderDropTarget : public QObject {
    Q_OBJECT
public:
    explicit CFolderDropTarget(QObject* parent = nullptr);
    ~CFolderDropTarget() override;

    // Installs the target on the window; the window then accepts drags, and
    // drops onto its Folder edit go to the controller.
    void Register(QWidget* window, WindowController* controller);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WindowController* m_controller = nullptr;
    std::vector<std::string> m_dropPaths;
};
