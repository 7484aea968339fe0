// Setting the Folder edit of the main dialog by dropping a folder from the
// file manager onto it; the "..." browse handler lives in the dialog.
#pragma once

#include <QObject>
#include <QPoint>
#include <QString>

class QMimeData;
class QWidget;

// Object name of the Folder edit, the only place a drop is taken.
extern const char FOLDER_EDIT_NAME[];

// The folder with exactly one trailing separator (an empty text stays empty).
QString WithTrailingSeparator(const QString& folder);

// Local path of the first item of a drag's file list; empty when the drag
// carries no file list or its first item is not a local file.
QString GetDroppedFileName(const QMimeData* data);

// True when the point (in the window's coordinates) lies inside the Folder
// edit; the right and bottom edges are outside.
bool IsPointInFolderEdit(const QWidget* window, const QPoint& point);

// Sets the text of the window's child edit of that name; false when there is none.
bool SetFolderText(QWidget* window, const char* editName, const QString& text);

// Drop target on the main dialog: a folder dropped onto the Folder edit
// replaces its text; everything else is refused with the no-drop cursor.
class CFolderDropTarget : public QObject {
    Q_OBJECT
public:
    explicit CFolderDropTarget(QObject* parent = nullptr);
    ~CFolderDropTarget() override;

    // Installs the target on the window; the window then accepts drags.
    void Register(QWidget* window);


protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString m_dropPath;
};
