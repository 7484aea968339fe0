// The main window in Qt: driver folder, MCU series and IP check list, Save
// and Generate. A view of WindowController, which holds every rule: the
// dialog makes the controls, forwards the user's actions and shows what it
// is told.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QIcon>
#include <QString>
#include <QStyledItemDelegate>

#include <string>
#include <utility>
#include <vector>

#include "qt/FolderSelect.h"
#include "window/WindowController.h"
#include "window/WindowView.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;

// The Select All box: its next state after a click is the window logic's
// to decide (WindowController::OnSelectAllClicked shows it), not the box's.
class CSelectAllBox : public QCheckBox {
    Q_OBJECT
public:
    using QCheckBox::QCheckBox;

protected:
    void nextCheckState() override;
};

// The IP list's rows, with a check box whose edge reads on any palette.
class CIpRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The box in `box` (the style's place for it) in the palette's current colour group.
    static void DrawCheckBox(QPainter* painter, const QRect& box, const QPalette& palette, bool checked);
};

class CDriverConfigDlg : public QDialog, public WindowView {
    Q_OBJECT
public:
    // Loads the session's configuration (the controller does) before any control exists.
    explicit CDriverConfigDlg(ConfigSession& session, QWidget* parent = nullptr);
    ~CDriverConfigDlg() override;

    // One run of the command pump, as a timer tick runs it.
    void OnTimer();
    WindowController& Controller() { return m_controller; }

    // The window's context menu (it stands in for the system menu).
    QMenu* CreateWindowMenu();
    void OnAbout();

    // Set when loading the configuration at start-up failed; shown once the
    // window is up.
    QString LoadError() const { return QString::fromStdString(m_controller.LoadError()); }

    QPushButton* GenerateButton() const { return m_generateButton; }
    QPushButton* CloseButton() const { return m_closeButton; }
    QPushButton* BrowseButton() const { return m_browseButton; }
    QPushButton* SaveButton() const { return m_saveButton; }
    QLineEdit* FolderEdit() const { return m_folderEdit; }
    QListWidget* IpList() const { return m_ipList; }
    CSelectAllBox* SelectAllBox() const { return m_selectAllBox; }
    QComboBox* McuCombo() const { return m_mcuCombo; }
    QLabel* ConfigFileLabel() const { return m_configFileLabel; }
    QLabel* ConfigNoteLabel() const { return m_configNoteLabel; }
    QLabel* StatusLabel() const { return m_statusLabel; }

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void CreateControls();
    // The template's height where the screen has room for it; otherwise the
    // IP list gives up height (it scrolls) and Save moves up with its bottom.
    void FitIntoScreen();
    // The status line below the configuration note's text, down to Save.
    void PlaceStatus();
    // The height the window's frame (title bar and borders) adds, in pixels.
    int FrameHeight() const;
    void OnIpItemChanged(QListWidgetItem* item);
    void OnBrowseFolder();

    // WindowView
    std::string FolderText() const override;
    void SetFolderText(const std::string& text) override;
    void ShowFolderProblem(const std::string& reason) override;
    void SetFolderPlaceholder(const std::string& text) override;
    void FillSeries(const std::vector<std::string>& entries) override;
    void SelectSeries(int index) override;
    void FillIpRows(const std::vector<std::string>& names) override;
    void ShowIpRow(int row, bool checked, bool available) override;
    void ShowSelectAll(int state) override;
    void EnableButtons(bool save, bool generate) override;
    void ShowGenerateHint(const std::string& reason) override;
    void ShowStatus(const std::string& text) override;
    void ShowConfigFile(const std::string& path, const std::string& note) override;
    void StartPumpTimer(int intervalMs) override;
    Answer Ask(const std::string& caption, const std::string& text, bool withCancel,
               const std::string& details) override;
    Answer AskGenerateOrAdopt(const std::string& caption, const std::string& text, const std::string& details,
                              const std::string& adoptLabel) override;
    Answer AskOverwriteOrReload(const std::string& caption, const std::string& text) override;
    void ShowMessage(MessageKind kind, const std::string& caption, const std::string& text) override;
    void ShowInformationDialog(const std::string& text, unsigned int elapseMs) override;
    void ShowAboutBox() override;
    std::string ChooseFolder(const std::string& title, const std::string& start) override;
    void CloseWindow() override;
    void ShowWaiting(const std::string& text) override;
    void PumpEvents() override;

    // First: the configuration is loaded before the controls are made.
    WindowController m_controller;
    QIcon m_hIcon;
    CFolderDropTarget m_dropTarget;

    QComboBox* m_mcuCombo = nullptr;
    QLineEdit* m_folderEdit = nullptr;
    QListWidget* m_ipList = nullptr;
    QPushButton* m_generateButton = nullptr;
    QPushButton* m_closeButton = nullptr;
    QPushButton* m_browseButton = nullptr;
    QPushButton* m_saveButton = nullptr;
    CSelectAllBox* m_selectAllBox = nullptr;
    QLabel* m_configFileLabel = nullptr;
    QLabel* m_configNoteLabel = nullptr;
    // Why Generate is off, or why a drop was not taken.
    QLabel* m_statusLabel = nullptr;
    // What the window waits for, below Close while it waits; the controls it
    // turned off meanwhile, each with whether it was on.
    QLabel* m_waitLabel = nullptr;
    std::vector<std::pair<QWidget*, bool>> m_offWhileWaiting;
    int m_timerId = 0;
    // The template's heights and Save's top, in pixels, before any fitting.
    int m_templateHeight = 0;
    int m_templateListHeight = 0;
    int m_templateSaveTop = 0;
    int m_templateNoteBottom = 0;
    bool m_followsScreen = false;
    // The frame height the last fitting allowed for.
    int m_fittedFrame = -1;
};
