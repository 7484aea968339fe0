// The main window as a native dialog on template 102: a view of the
// WindowController. Every user action goes to the controller, which decides;
// this class only draws, reads and shows.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/win32/Win32Support.h"
#include "window/WindowController.h"

// After windows.h, which it needs.
#include <shellapi.h>

// The IP list's rows for its font and its window's DPI, in pixels.
struct IpRowMetrics {
    int rowHeight = 17;
    int boxSide = 13;
    int margin = 2;  // left of the box, and half the gap between box and text
};
IpRowMetrics MeasureIpRows(HWND list);

// Makes `dialog` no taller than its monitor's work area by taking height
// from `list` (which then scrolls) and moving the controls below up with it,
// then moves it into the work area.
void FitDialogIntoWorkArea(HWND dialog, HWND list);

class CMainDlg : public WindowView {
public:
    // Loads the session's configuration (through the controller).
    explicit CMainDlg(ConfigSession& session);
    ~CMainDlg() override;
    CMainDlg(const CMainDlg&) = delete;
    CMainDlg& operator=(const CMainDlg&) = delete;

    // Runs the window modally until the controller closes it; IDCANCEL, or -1
    // when it cannot be created.
    INT_PTR DoModal();

private:
    static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK IpListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK KeyFilter(int code, WPARAM wParam, LPARAM lParam);
    INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    BOOL OnInitDialog();
    void OnCommand(int id, int code);
    // The about box, unless it is already open.
    void ShowAboutOnce();
    void DrawIpRow(const DRAWITEMSTRUCT& item);
    void OnDropFiles(HDROP drop);
    // The tool tip control of the Folder edit and the Generate button; null when it cannot be made.
    HWND ToolTips();
    // Keeps the Generate tip over the button, wherever the layout put it.
    void PlaceGenerateTip();
    // The IP list row under a click at `lParam` when the click is on its check box; -1 otherwise.
    int CheckBoxRowAt(LPARAM lParam) const;
    // Rows and check boxes for the window's DPI, and the window fitted to its monitor.
    void ScaleToDpi();
    // The status line below the configuration note's text, down to Save.
    void PlaceStatus();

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

    struct IpRow {
        bool checked = false;
        bool available = true;
    };

    // First: the configuration is loaded before the window exists.
    WindowController m_controller;
    HWND m_hWnd = nullptr;
    HWND m_ipList = nullptr;
    HWND m_folderEdit = nullptr;
    HWND m_mcuCombo = nullptr;
    HWND m_folderTip = nullptr;
    HICON m_hIcon = nullptr;
    HICON m_hSmallIcon = nullptr;
    HHOOK m_keyFilter = nullptr;
    WNDPROC m_ipListDefault = nullptr;
    bool m_aboutOpen = false;
    std::vector<IpRow> m_rows;
    IpRowMetrics m_rowMetrics;
    std::string m_folderProblem;
    std::string m_generateHint;
    RECT m_generateTipRect{};
    // What the window waits for, below Close (made the first time); the
    // controls turned off meanwhile, each with whether it was on.
    HWND m_waitText = nullptr;
    std::vector<std::pair<HWND, bool>> m_offWhileWaiting;
};

// Opens the main window and returns once it is closed; false with the reason
// in *error when it cannot be created (no display, say).
bool RunMainWindow(ConfigSession& session, std::string* error);

// The names of a drop whose point (in the dialog's client coordinates) lies
// in `target`, in order; none otherwise.
std::vector<std::string> DroppedNames(HDROP drop, const RECT& target);

// The generation's diff as the confirmation shows it under its expander: at
// most 25 lines, then how many more there are.
std::string DetailsToShow(const std::string& details);

// The Reload button of the overwrite question, and the id its test hook
// (RunDialogInitHook) is called with when the question is up.
constexpr int ID_ANSWER_RELOAD = 100;
constexpr int OVERWRITE_QUESTION_ID = 0x7F01;

// Asks whether to overwrite a file changed on disk, with Yes, Reload and No
// (a task dialog); No is the default, and closing the box answers it. False
// when the system has no task dialog. `button` gets IDYES, ID_ANSWER_RELOAD or IDNO.
bool AskOverwriteOrReloadBox(HWND owner, const std::string& caption, const std::string& text, int* button);

// The generate question's third button (add the IPs to the configuration, then generate), and the id
// its test hook (RunDialogInitHook) is called with when that question is up.
constexpr int ID_ANSWER_ADOPT = 101;
constexpr int ADOPT_QUESTION_ID = 0x7F02;

// Asks with Yes/No(/Cancel) and `details` under an expander (a task dialog);
// with `adoptLabel`, a button of that text between Yes and No, the default
// (ID_ANSWER_ADOPT). False when the system has no task dialog. `button`
// gets IDYES, IDNO, IDCANCEL or ID_ANSWER_ADOPT.
bool AskWithDetails(HWND owner, const std::string& caption, const std::string& text, bool withCancel,
                    const std::string& details, int* button, const std::string& adoptLabel = std::string());
