// The main window: driver folder, MCU series and IP check list, Save and
// Generate, driven by a 50 ms command pump.
#pragma once

#include <QCheckBox>
#include <QByteArray>
#include <QDialog>
#include <QIcon>
#include <QString>

#include <string>

#include "app/FolderSelect.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;

// Process-wide pump state: the timer has not been started for the current
// main window yet, and a pump run is in progress (re-entrant ticks from a
// nested modal loop return at once).
extern int g_timerPending;
extern int g_pumpBusy;

constexpr int PUMP_INTERVAL_MS = 50;
// Ticks after which the buttons compare the configuration records again even
// though the window changed nothing (one second).
constexpr int DIRTY_RECHECK_TICKS = 20;

// The Select All box: unchecked -> checked -> indeterminate -> unchecked.
class CSelectAllBox : public QCheckBox {
    Q_OBJECT
public:
    using QCheckBox::QCheckBox;

protected:
    void nextCheckState() override;
};

class CDriverConfigDlg : public QDialog {
    Q_OBJECT
public:
    // Loads the configuration before any control exists.
    explicit CDriverConfigDlg(QWidget* parent = nullptr);
    ~CDriverConfigDlg() override;

    // One run of the command pump, as a timer tick runs it.
    void OnTimer();

    // The window's context menu (it stands in for the system menu).
    QMenu* CreateWindowMenu();
    void OnAbout();

    // Set when loading the configuration at start-up failed; shown once the
    // window is up.
    QString LoadError() const { return m_loadError; }

    QPushButton* GenerateButton() const { return m_generateButton; }
    QPushButton* CloseButton() const { return m_closeButton; }
    QPushButton* BrowseButton() const { return m_browseButton; }
    QPushButton* SaveButton() const { return m_saveButton; }
    QLineEdit* FolderEdit() const { return m_folderEdit; }
    QListWidget* IpList() const { return m_ipList; }
    CSelectAllBox* SelectAllBox() const { return m_selectAllBox; }
    QComboBox* McuCombo() const { return m_mcuCombo; }

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void CreateControls();
    void ClearRequests();
    void OnInitDialog();
    void FillMcuCombo();
    void FillIpList();
    bool IpListMatchesTable() const;
    void UpdateControlsFromConfig();
    void UpdateIpChecks();
    void UpdateConfigFromControls();
    void ShowSelectAll();

    void OnGenerate();
    void OnSaveConfig();
    void OnSelectAll();
    void OnMcuChange();
    void OnBrowseFolder();
    void OnIpItemChanged(QListWidgetItem* item);
    void OnIpListDblClk();
    void ToggleIpRow(int row);

    void DoMcuChange();
    void DoSave();
    void DoSelectAll();
    void DoGenerate();
    // What loading the configuration found, once the window is up.
    void ShowLoadProblems();
    // Saves the configuration and shows what went wrong (the error box adds
    // `afterError`) or what was noticed. A file that another program changed
    // since it was loaded or saved here is overwritten only when the user
    // says so. True when it was saved.
    bool SaveAndReport(const QString& afterError);
    void UpdateButtons();
    bool ConfirmClose();
    void OnCancel();

    QComboBox* m_mcuCombo = nullptr;
    QLineEdit* m_folderEdit = nullptr;
    int m_selectAll = 0;   // 0 unchecked, 1 checked, 2 indeterminate
    int m_mcuIndex = -1;   // -1: no selection
    QIcon m_hIcon;
    QListWidget* m_ipList = nullptr;
    int m_selectAllRequest = 0;
    int m_configDirty = 0;
    int m_saveRequest = 0;
    int m_generateRequest = 0;
    int m_mcuChangeRequest = 0;
    CFolderDropTarget m_dropTarget;

    QPushButton* m_generateButton = nullptr;
    QPushButton* m_closeButton = nullptr;
    QPushButton* m_browseButton = nullptr;
    QPushButton* m_saveButton = nullptr;
    CSelectAllBox* m_selectAllBox = nullptr;
    int m_timerId = 0;
    // Set while the window itself changes the list or the combo box, whose
    // change signals are meant for the user's actions only.
    bool m_syncing = false;
    // The Folder edit holds a path too long for the configuration, and which.
    bool m_folderRefused = false;
    std::string m_refusedFolder;
    // The configuration file's folder, against which a relative Folder text is taken.
    std::string m_configFolder;
    // Comparing the two configuration records is the costliest step of a
    // tick, and their difference only changes when the window changes the
    // live one or saves it: the buttons compare again after such a change,
    // and otherwise once a second, for changes made elsewhere.
    bool m_dirtyCheckDue = true;
    int m_ticksSinceDirtyCheck = 0;
    QString m_loadError;
    bool m_loadNotUnderstood = false;
    QString m_loadWarnings;  // one "\n<line>" per warning
    bool m_loadErrorShown = false;
};
