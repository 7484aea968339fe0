#include "win32/MainDlg.h"

#include <algorithm>

#include <commctrl.h>
#include <ole2.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <shellapi.h>

#include "config/DriverConfig.h"
#include "platform/Path.h"
#include "res/resource.h"
#include "win32/AboutDlg.h"
#include "win32/DialogTemplate.h"

namespace {

// Posted once the window has been shown, so that boxes the controller shows
// then have a visible owner.
constexpr UINT WM_APP_SHOWN = WM_APP + 1;
constexpr UINT WM_APP_ABOUT = WM_APP + 2;
constexpr UINT WM_APP_RESCALE = WM_APP + 3;
constexpr UINT_PTR PUMP_TIMER_ID = 1;
// The text of a wait, made at run time: no control of the template.
constexpr int IDC_WAITING_TEXT = 1100;

// The one main window of the process, for the keyboard filter.
CMainDlg* g_mainDialog = nullptr;

// The buffer has one character more than the reported length, for the terminator. The second
// resize drops it and also covers a text shorter than reported: "abc" gets 4 characters, 3 are
// copied, and the size ends as 3.
std::string ItemText(HWND window)
{
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return Utf8(text);
}

// The child's rectangle in the dialog's client coordinates, the ones SetWindowPos takes for a
// child. A null child gives an all-zero rectangle, which contains no point, so a drop never hits
// it.
RECT ChildRect(HWND dialog, HWND child)
{
    RECT r{};
    if (child) {
        GetWindowRect(child, &r);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    }
    return r;
}

// The DPI functions of Windows 10; looked up at run time, as the program also runs on Windows 7.
UINT WindowDpi(HWND window)
{
    using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
    // Static, so the lookup is made once, at the first call; a null result is remembered too.
    static const auto getDpi = reinterpret_cast<GetDpiForWindowFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    if (getDpi && window) {
        if (const UINT dpi = getDpi(window))
            return dpi;
    }
    // Reached without the function, without a window or when it returns 0: the screen's DPI then
    // serves, or 96 when even that is not positive.
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : 96u;
}

// A system metric in pixels for a given DPI, so that it suits the monitor the window is on and not
// just the system's DPI.
int SystemMetricForDpi(int index, UINT dpi)
{
    using GetSystemMetricsForDpiFn = int(WINAPI*)(int, UINT);
    static const auto forDpi = reinterpret_cast<GetSystemMetricsForDpiFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetSystemMetricsForDpi")));
    if (forDpi)
        return forDpi(index, dpi);
    // Before Windows 10 the metrics are those of the system DPI.
    HDC screen = GetDC(nullptr);
    const int systemDpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    // Scaled from the system's DPI to the one asked for: a metric of 16 at 96 DPI becomes 16 * 144
    // / 96 = 24 at 144.
    return MulDiv(GetSystemMetrics(index), static_cast<int>(dpi), systemDpi > 0 ? systemDpi : 96);
}

int CALLBACK BrowseCallback(HWND browser, UINT message, LPARAM, LPARAM data)
{
    // The start folder can be selected only once the browser exists. TRUE says that data is a path
    // and not an item list; ChooseFolder passes 0 when there is no start folder.
    if (message == BFFM_INITIALIZED && data)
        SendMessageW(browser, BFFM_SETSELECTIONW, TRUE, data);
    return 0;
}

// The expanded details make the dialog taller, downwards; once it has
// grown, it is moved up where it would leave the screen.
void CALLBACK MoveIntoWorkArea(HWND dialog, UINT, UINT_PTR timer, DWORD)
{
    // A timer repeats until it is killed, and one move is enough.
    KillTimer(dialog, timer);
    RECT window{};
    GetWindowRect(dialog, &window);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoW(MonitorFromWindow(dialog, MONITOR_DEFAULTTONEAREST), &monitor))
        return;
    const RECT& area = monitor.rcWork;
    const LONG width = window.right - window.left;
    const LONG height = window.bottom - window.top;
    // The inner min lifts the bottom edge into the area, the outer max keeps the top edge in it
    // and wins when both cannot hold. With an area from 0 to 1040, a height of 900 and a top of
    // 200 give min(200, 140) = 140; a height of 1200 gives max(0, -160) = 0.
    const LONG top = std::max(area.top, std::min(window.top, area.bottom - height));
    const LONG left = std::max(area.left, std::min(window.left, area.right - width));
    if (top != window.top || left != window.left)
        SetWindowPos(dialog, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

HRESULT CALLBACK KeepTaskDialogOnScreen(HWND dialog, UINT notification, WPARAM, LPARAM, LONG_PTR)
{
    // At the notification the dialog may not have its new size yet. A timer of the shortest
    // interval runs MoveIntoWorkArea from the message loop, after this callback has returned.
    if (notification == TDN_EXPANDO_BUTTON_CLICKED || notification == TDN_DIALOG_CONSTRUCTED)
        SetTimer(dialog, 1, 0, MoveIntoWorkArea);
    return S_OK;
}

}  // namespace

// A task dialog cannot scroll, so a long diff is cut to what fits on a
// screen, with a line saying how to see all of it.
std::string DetailsToShow(const std::string& details)
{
    // Lines shown before the cut; the closing "more lines" text comes on top of them.
    constexpr size_t MAX_LINES = 25;
    size_t lines = 0;
    size_t cut = 0;
    for (size_t i = 0; i < details.size(); ++i) {
        // The cut falls just after the 25th line end, but the counting goes on to the end of the
        // text, because the closing line needs the total.
        if (details[i] == '\n' && ++lines == MAX_LINES)
            cut = i + 1;
    }
    // Returned whole when there are fewer than 25 line ends, or when nothing follows the 25th.
    if (cut == 0 || cut >= details.size())
        return details;
    // A last line without a line end counts too: 40 line ends and some text after them make 41
    // lines, so 25 are shown and "16 more lines" are announced.
    const size_t total = lines + (details.back() == '\n' ? 0 : 1);
    return details.substr(0, cut) + "... " + std::to_string(total - MAX_LINES) +
           " more lines\n(ravel_tool generate --check --diff shows all of them)";
}

namespace {

using TaskDialogIndirectFn = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);

// The task dialog lives in common controls 6 only, so it is looked up at run
// time; null when it is not there.
TaskDialogIndirectFn FindTaskDialog()
{
    // GetModuleHandleW loads nothing: it finds the comctl32 already in the process or gives null,
    // and then the callers fall back to a message box.
    HMODULE comctl = GetModuleHandleW(L"comctl32.dll");
    return comctl ? reinterpret_cast<TaskDialogIndirectFn>(
                        reinterpret_cast<void*>(GetProcAddress(comctl, "TaskDialogIndirect")))
                  : nullptr;
}

}  // namespace

// A question with the generation's diff under an expander; false when there
// is no task dialog (the caller then asks with a plain message box).
namespace {

HRESULT CALLBACK AdoptQuestionEvent(HWND dialog, UINT notification, WPARAM wParam, LPARAM lParam, LONG_PTR data)
{
    if (notification == TDN_CREATED)
        RunDialogInitHook(dialog, ADOPT_QUESTION_ID);
    return KeepTaskDialogOnScreen(dialog, notification, wParam, lParam, data);
}

}  // namespace

bool AskWithDetails(HWND owner, const std::string& caption, const std::string& text, bool withCancel,
                    const std::string& details, int* button, const std::string& adoptLabel)
{
    const TaskDialogIndirectFn taskDialog = FindTaskDialog();
    if (!taskDialog)
        return false;
    const std::wstring wideCaption = Wide(caption);
    const std::wstring wideText = Wide(text);
    // Line ends as the static control wants them.
    std::wstring wideDetails;
    for (wchar_t c : Wide(DetailsToShow(details))) {
        if (c == L'\r')
            continue;
        if (c == L'\n')
            wideDetails += L'\r';
        wideDetails += c;
    }
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof config;
    config.hwndParent = owner;
    config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_EXPAND_FOOTER_AREA;
    if (!withCancel)
        config.dwFlags &= ~TDF_ALLOW_DIALOG_CANCELLATION;
    config.dwCommonButtons = TDCBF_YES_BUTTON | TDCBF_NO_BUTTON | (withCancel ? TDCBF_CANCEL_BUTTON : 0);
    config.pszWindowTitle = wideCaption.c_str();
    config.dwFlags |= TDF_USE_HICON_MAIN;
    config.hMainIcon = LoadIconW(nullptr, IDI_QUESTION);
    config.pszContent = wideText.c_str();
    config.pszExpandedInformation = wideDetails.c_str();
    config.pszExpandedControlText = L"Hide details";
    config.pszCollapsedControlText = L"Show details";
    config.pfCallback = KeepTaskDialogOnScreen;
    config.nDefaultButton = IDYES;
    const std::wstring wideAdopt = Wide(adoptLabel);
    const TASKDIALOG_BUTTON adopt = {ID_ANSWER_ADOPT, wideAdopt.c_str()};
    if (!adoptLabel.empty()) {
        // Keeping the lines loses nothing: it is what Enter answers.
        config.pButtons = &adopt;
        config.cButtons = 1;
        config.nDefaultButton = ID_ANSWER_ADOPT;
        config.pfCallback = AdoptQuestionEvent;
    }
    config.cxWidth = 300;  // dialog units: room for a diff line and the expander's text
    int pressed = 0;
    if (FAILED(taskDialog(&config, &pressed, nullptr, nullptr)))
        return false;
    *button = pressed;
    return true;
}

// Sizes of a list row for the list's own font and DPI. The results are kept in m_rowMetrics, so
// they hold only until either changes; ScaleToDpi measures again.
IpRowMetrics MeasureIpRows(HWND list)
{
    const UINT dpi = WindowDpi(list);
    HDC dc = GetDC(list);
    // Text metrics are those of the font selected into the device context, so the list's font goes
    // in first; the old one is put back before the context is released.
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0)));
    TEXTMETRICW text{};
    GetTextMetricsW(dc, &text);
    SelectObject(dc, old);
    ReleaseDC(list, dc);
    IpRowMetrics metrics;
    // 2 pixels at 96 DPI, 3 at 144.
    metrics.margin = MulDiv(2, static_cast<int>(dpi), 96);
    // The system's check box for this DPI, and never much smaller than the
    // text beside it (faces with Chinese glyphs are tall).
    metrics.boxSide = std::max<int>(SystemMetricForDpi(SM_CXMENUCHECK, dpi), text.tmHeight - 2);
    // The taller of text and box, plus one margin: a text height of 16 and a check box of 15 give
    // boxSide max(15, 14) = 15 and rowHeight 16 + 2 = 18.
    metrics.rowHeight = std::max<int>(text.tmHeight, metrics.boxSide) + metrics.margin;
    return metrics;
}

// Makes a dialog that is too tall for its monitor fit by shortening the list, then moves it inside
// the work area. The list's item height must be set before, since the list's smallest height is
// counted in rows.
void FitDialogIntoWorkArea(HWND dialog, HWND list)
{
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoW(MonitorFromWindow(dialog, MONITOR_DEFAULTTONEAREST), &monitor))
        return;
    const RECT& area = monitor.rcWork;
    RECT window{};
    GetWindowRect(dialog, &window);
    const RECT listRect = ChildRect(dialog, list);
    const LONG listHeight = listRect.bottom - listRect.top;
    // The list keeps a few rows; below that the window is left to the screen's edge.
    const int row = std::max<int>(1, static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0)));
    // Four rows and the two borders: with rows of 18 and an edge of 2 that is 4 * 18 + 2 * 2 = 76.
    // A list already shorter than this keeps its height, as shortest is then listHeight itself.
    const LONG shortest = std::min<LONG>(listHeight, 4 * row + 2 * GetSystemMetrics(SM_CYEDGE));
    const LONG excess = (window.bottom - window.top) - (area.bottom - area.top);
    // Never more than the list can give, and 0 when the window fits. With a list of 200, shortest
    // 76 and an excess of 150, shrink is min(150, 124) = 124 and the other 26 pixels stay outside
    // the area.
    const LONG shrink = std::max<LONG>(0, std::min<LONG>(excess, listHeight - shortest));
    if (shrink > 0) {
        // What stands in the lower half of the list's height belongs to its bottom and moves up with it.
        const LONG lowerHalf = listRect.top + listHeight / 2;
        // Walks the dialog's direct children. The comparison uses the list's rectangle taken
        // before anything moved, so the order of the children does not matter.
        for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            if (child == list)
                continue;
            const RECT r = ChildRect(dialog, child);
            if (r.top >= lowerHalf)
                SetWindowPos(child, nullptr, r.left, r.top - shrink, 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        SetWindowPos(list, nullptr, 0, 0, listRect.right - listRect.left, listHeight - shrink,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        // The window gives up as much as the list did; the new height takes effect in the
        // SetWindowPos at the end.
        window.bottom -= shrink;
    }
    const LONG width = window.right - window.left;
    const LONG height = window.bottom - window.top;
    // Top and left win here too, so the caption stays reachable when the window is still too tall.
    const LONG top = std::max(area.top, std::min(window.top, area.bottom - height));
    const LONG left = std::max(area.left, std::min(window.left, area.right - width));
    SetWindowPos(dialog, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

namespace {

// A task dialog has no dialog procedure of this program to see WM_INITDIALOG, so the init hook is
// run at TDN_CREATED, under an id of its own.
HRESULT CALLBACK OverwriteQuestionEvent(HWND dialog, UINT notification, WPARAM wParam, LPARAM lParam, LONG_PTR data)
{
    if (notification == TDN_CREATED)
        RunDialogInitHook(dialog, OVERWRITE_QUESTION_ID);
    return KeepTaskDialogOnScreen(dialog, notification, wParam, lParam, data);
}

}  // namespace

bool AskOverwriteOrReloadBox(HWND owner, const std::string& caption, const std::string& text, int* button)
{
    const TaskDialogIndirectFn taskDialog = FindTaskDialog();
    if (!taskDialog)
        return false;
    const std::wstring wideCaption = Wide(caption);
    const std::wstring wideText = Wide(text);
    const std::wstring reloadText = Wide(RELOAD_ANSWER_TEXT);
    const TASKDIALOG_BUTTON reload = {ID_ANSWER_RELOAD, reloadText.c_str()};
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof config;
    config.hwndParent = owner;
    // Escape and the close box answer like No: nothing is lost.
    config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_USE_HICON_MAIN;
    config.dwCommonButtons = TDCBF_YES_BUTTON | TDCBF_NO_BUTTON;
    config.pButtons = &reload;
    config.cButtons = 1;
    config.nDefaultButton = IDNO;
    config.pszWindowTitle = wideCaption.c_str();
    config.hMainIcon = LoadIconW(nullptr, IDI_QUESTION);
    config.pszContent = wideText.c_str();
    config.pfCallback = OverwriteQuestionEvent;
    int pressed = 0;
    if (FAILED(taskDialog(&config, &pressed, nullptr, nullptr)))
        return false;
    *button = pressed == IDYES || pressed == ID_ANSWER_RELOAD ? pressed : IDNO;
    return true;
}

CMainDlg::CMainDlg(ConfigSession& session) : m_controller(*this, session)
{
    // Loaded without LR_SHARED, so the object owns both icons and its destructor frees them. Each
    // size is loaded separately so that Windows need not scale one into the other.
    m_hIcon = static_cast<HICON>(LoadImageW(ResourceModule(), MAKEINTRESOURCEW(IDR_MAINFRAME), IMAGE_ICON,
                                            GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
    m_hSmallIcon = static_cast<HICON>(LoadImageW(ResourceModule(), MAKEINTRESOURCEW(IDR_MAINFRAME), IMAGE_ICON,
                                                 GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
}

CMainDlg::~CMainDlg()
{
    if (m_hIcon)
        DestroyIcon(m_hIcon);
    if (m_hSmallIcon)
        DestroyIcon(m_hSmallIcon);
}

// Blocks until the window is closed; returns the value given to EndDialog, or -1 when the dialog
// could not be created.
INT_PTR CMainDlg::DoModal()
{
    // Set before the hook and the dialog exist, because the static KeyFilter gets no object
    // pointer and finds the window through it.
    g_mainDialog = this;
    // F1 reaches no window procedure of a dialog: the modal loop's filter sees it.
    m_keyFilter = SetWindowsHookExW(WH_MSGFILTER, KeyFilter, nullptr, GetCurrentThreadId());
    const INT_PTR result = RunModalDialog(ResourceModule(), IDD_DRIVERCONFIG_DIALOG, nullptr, DialogProc,
                                          reinterpret_cast<LPARAM>(this));
    // The hook may be null when it could not be set; the window then works without F1.
    if (m_keyFilter)
        UnhookWindowsHookEx(m_keyFilter);
    m_keyFilter = nullptr;
    g_mainDialog = nullptr;
    return result;
}

LRESULT CALLBACK CMainDlg::KeyFilter(int code, WPARAM wParam, LPARAM lParam)
{
    const MSG* msg = reinterpret_cast<const MSG*>(lParam);
    CMainDlg* self = g_mainDialog;
    // The code is tested before msg is read, as lParam is known to point at a dialog's MSG only
    // then. Keys go to the focused control, whose root window is the dialog; a message box on top
    // is its own root, so F1 there is left alone.
    if (code == MSGF_DIALOGBOX && self && self->m_hWnd && msg->message == WM_KEYDOWN && msg->wParam == VK_F1 &&
        (msg->hwnd == self->m_hWnd || GetAncestor(msg->hwnd, GA_ROOT) == self->m_hWnd)) {
        // Shown from the dialog's own loop, not from inside the filter.
        PostMessageW(self->m_hWnd, WM_APP_ABOUT, 0, 0);
        // Nonzero takes the key out of the loop's further handling.
        return TRUE;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

INT_PTR CALLBACK CMainDlg::DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The object pointer arrives only with WM_INITDIALOG. Messages sent earlier, such as
    // WM_SETFONT, find no pointer stored and get FALSE, the default handling.
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        auto* self = reinterpret_cast<CMainDlg*>(lParam);
        // Needed before OnInitDialog, which reaches the controls through m_hWnd.
        self->m_hWnd = dialog;
        const BOOL result = self->OnInitDialog();
        RunDialogInitHook(dialog, IDD_DRIVERCONFIG_DIALOG);
        return result;
    }
    auto* self = reinterpret_cast<CMainDlg*>(GetWindowLongPtrW(dialog, DWLP_USER));
    return self ? self->HandleMessage(message, wParam, lParam) : FALSE;
}

INT_PTR CMainDlg::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SHOWWINDOW:
        if (wParam)
            PostMessageW(m_hWnd, WM_APP_SHOWN, 0, 0);
        return FALSE;
    case WM_APP_SHOWN:
        m_controller.OnShown();
        return TRUE;
    case WM_TIMER:
        if (wParam == PUMP_TIMER_ID)
            m_controller.OnTimer();
        return TRUE;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == IDM_ABOUTBOX) {
            ShowAboutOnce();
            return TRUE;
        }
        return FALSE;
    case WM_APP_ABOUT:
        ShowAboutOnce();
        return TRUE;
    case WM_CLOSE:
        m_controller.OnCloseRequested();
        return TRUE;
    case WM_SETCURSOR:
        // Busy, but still taking Close and Escape.
        if (!m_offWhileWaiting.empty()) {
            SetCursor(LoadCursorW(nullptr, IDC_APPSTARTING));
            SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, TRUE);
            return TRUE;
        }
        return FALSE;
    case WM_COMMAND:
        OnCommand(LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (item->CtlID != IDC_IP_LIST)
            return FALSE;
        DrawIpRow(*item);
        return TRUE;
    }
    case WM_DROPFILES:
        OnDropFiles(reinterpret_cast<HDROP>(wParam));
        return TRUE;
    case WM_DPICHANGED:
        // The dialog manager scales the window, its font and its controls
        // first; the rows and the fit to the new monitor follow.
        PostMessageW(m_hWnd, WM_APP_RESCALE, 0, 0);
        return FALSE;
    case WM_APP_RESCALE:
        ScaleToDpi();
        InvalidateRect(m_ipList, nullptr, TRUE);
        return TRUE;
    }
    return FALSE;
}

void CMainDlg::ScaleToDpi()
{
    m_rowMetrics = MeasureIpRows(m_ipList);
    SendMessageW(m_ipList, LB_SETITEMHEIGHT, 0, m_rowMetrics.rowHeight);
    FitDialogIntoWorkArea(m_hWnd, m_ipList);
    PlaceStatus();
}

void CMainDlg::PlaceStatus()
{
    // Where the note is empty, as it mostly is, in its place; else below its text; down to Save.
    HWND note = GetDlgItem(m_hWnd, IDC_CONFIG_NOTE);
    HWND status = GetDlgItem(m_hWnd, IDC_STATUS);
    if (!note || !status)
        return;
    const RECT noteRect = ChildRect(m_hWnd, note);
    const RECT save = ChildRect(m_hWnd, GetDlgItem(m_hWnd, IDC_SAVE_CONFIG));
    const RECT close = ChildRect(m_hWnd, GetDlgItem(m_hWnd, IDCANCEL));
    const LONG gap = (close.bottom - close.top) / 2;
    LONG top = noteRect.top;
    const std::wstring text = Wide(ItemText(note));
    if (!text.empty()) {
        RECT measured{0, 0, noteRect.right - noteRect.left, 0};
        HDC dc = GetDC(note);
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(note, WM_GETFONT, 0, 0)));
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &measured, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
        SelectObject(dc, old);
        ReleaseDC(note, dc);
        top += std::min<LONG>(measured.bottom, noteRect.bottom - noteRect.top) + gap;
    }
    SetWindowPos(status, nullptr, noteRect.left, top, noteRect.right - noteRect.left,
                 std::max<LONG>(0, save.top - gap - top), SWP_NOZORDER | SWP_NOACTIVATE);
}

void CMainDlg::ShowAboutOnce()
{
    // A modal box runs its own message loop, in which another posted request can arrive here while
    // the first call is still waiting.
    if (m_aboutOpen)
        return;
    m_aboutOpen = true;
    m_controller.OnAboutRequested();
    m_aboutOpen = false;
    // One F1 can reach the filter more than once under some loops: its
    // repeats, queued meanwhile, open no second box.
    MSG pending;
    // The range from WM_APP_ABOUT to WM_APP_ABOUT removes these messages alone; all others stay
    // queued.
    while (PeekMessageW(&pending, m_hWnd, WM_APP_ABOUT, WM_APP_ABOUT, PM_REMOVE)) {
    }
}

BOOL CMainDlg::OnInitDialog()
{
    m_ipList = GetDlgItem(m_hWnd, IDC_IP_LIST);
    m_folderEdit = GetDlgItem(m_hWnd, IDC_FOLDER);
    // The edit's own limit (32,767) would cut a long path silently; one too
    // long for the configuration is shown and refused instead.
    SendMessageW(m_folderEdit, EM_LIMITTEXT, FOLDER_SIZE + 1, 0);
    m_mcuCombo = GetDlgItem(m_hWnd, IDC_MCU_TYPE);

    HMENU menu = GetSystemMenu(m_hWnd, FALSE);
    if (menu) {
        wchar_t text[256] = {};
        if (LoadStringW(ResourceModule(), IDS_ABOUTBOX, text, 256) > 0) {
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            AppendMenuW(menu, MF_STRING, IDM_ABOUTBOX, text);
        }
    }
    SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hSmallIcon ? m_hSmallIcon : m_hIcon));
    DragAcceptFiles(m_hWnd, TRUE);

    ScaleToDpi();

    // The check boxes take clicks and Space themselves.
    SetWindowLongPtrW(m_ipList, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    m_ipListDefault = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(m_ipList, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(IpListProc)));

    m_controller.OnInitDialog();
    PlaceStatus();
    // Enter generates from anywhere; the focus starts there when it can,
    // else at the first control, the Folder edit.
    HWND generate = GetDlgItem(m_hWnd, IDOK);
    if (IsWindowEnabled(generate)) {
        SendMessageW(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(generate), TRUE);
        return FALSE;
    }
    return TRUE;
}

// The notification code is tested where a control sends several kinds, so that for instance a
// focus change does not count as a click.
void CMainDlg::OnCommand(int id, int code)
{
    switch (id) {
    case IDOK:
        // Enter reaches here also while Generate is disabled.
        if (IsWindowEnabled(GetDlgItem(m_hWnd, IDOK)))
            m_controller.OnGenerateClicked();
        break;
    // Escape arrives as this command and takes the same way as the close box.
    case IDCANCEL:
        m_controller.OnCloseRequested();
        break;
    case IDC_SAVE_CONFIG:
        if (code == BN_CLICKED)
            m_controller.OnSaveClicked();
        break;
    case IDC_BROWSE:
        if (code == BN_CLICKED)
            m_controller.OnBrowseClicked();
        break;
    case IDC_SELECT_ALL:
        if (code == BN_CLICKED)
            m_controller.OnSelectAllClicked();
        break;
    case IDC_MCU_TYPE:
        // Sent when the user picks an entry, not after CB_SETCURSEL, so SelectSeries does not come
        // back here.
        if (code == CBN_SELCHANGE)
            m_controller.OnSeriesChanged(static_cast<int>(SendMessageW(m_mcuCombo, CB_GETCURSEL, 0, 0)));
        break;
    case IDC_IP_LIST:
        // Double clicks on a row's text; those on its check box are taken by IpListProc before the
        // list sees them. With nothing selected LB_GETCURSEL gives -1, which is ignored.
        if (code == LBN_DBLCLK) {
            const int row = static_cast<int>(SendMessageW(m_ipList, LB_GETCURSEL, 0, 0));
            if (row >= 0)
                m_controller.OnIpRowToggle(row);
        }
        break;
    }
}

// The row whose check box is at the client point packed in lParam, or -1 when the point is on the
// text or outside the rows.
int CMainDlg::CheckBoxRowAt(LPARAM lParam) const
{
    // The list answers with the nearest row even for a point outside, and says so in the high
    // word.
    const LRESULT hit = SendMessageW(m_ipList, LB_ITEMFROMPOINT, 0, lParam);
    if (HIWORD(hit) != 0)
        return -1;  // below the last row
    const int row = LOWORD(hit);
    RECT rect{};
    if (SendMessageW(m_ipList, LB_GETITEMRECT, row, reinterpret_cast<LPARAM>(&rect)) == LB_ERR)
        return -1;
    // The cast to short keeps the sign: a mouse coordinate can be negative, and LOWORD alone would
    // turn -1 into 65535.
    const int x = static_cast<short>(LOWORD(lParam));
    // The area is the box with a margin on either side: with margin 2 and boxSide 15 it is x below
    // 2 * 2 + 15 = 19, while the box itself is drawn from 2 to 17.
    return x < rect.left + 2 * m_rowMetrics.margin + m_rowMetrics.boxSide ? row : -1;
}

// Stands in front of the list's own procedure, for clicks on a check box and for Space. What it
// does not take goes on to m_ipListDefault, so selection, scrolling and the arrow keys stay the
// system's.
LRESULT CALLBACK CMainDlg::IpListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<CMainDlg*>(GetWindowLongPtrW(list, GWLP_USERDATA));
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        const int row = self->CheckBoxRowAt(lParam);
        if (row < 0)
            break;
        // Selects the row and takes the focus as any click would; a second
        // click on the box is one more toggle, not a double click.
        CallWindowProcW(self->m_ipListDefault, list, WM_LBUTTONDOWN, wParam, lParam);
        // The release is passed on at once, so that the list has ended its mouse tracking before
        // the controller runs.
        CallWindowProcW(self->m_ipListDefault, list, WM_LBUTTONUP, wParam, lParam);
        self->m_controller.OnIpRowToggle(row);
        return 0;
    }
    case WM_KEYDOWN:
        if (wParam == VK_SPACE) {
            // The row with the focus rectangle, which need not be selected yet.
            const int row = static_cast<int>(SendMessageW(list, LB_GETCARETINDEX, 0, 0));
            // The caret index can be 0 in an empty list; the comparison with m_rows rejects it.
            if (row >= 0 && row < static_cast<int>(self->m_rows.size())) {
                SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
                self->m_controller.OnIpRowToggle(row);
            }
            // Space is swallowed even when no row was toggled.
            return 0;
        }
        break;
    // The WM_CHAR that follows the key press would make the list search for an entry beginning
    // with a blank.
    case WM_CHAR:
        if (wParam == L' ')
            return 0;
        break;
    }
    return CallWindowProcW(self->m_ipListDefault, list, message, wParam, lParam);
}

// Paints one row completely: background, check box, text and focus frame. The check state comes
// from m_rows and the text from the list, joined by the row number.
void CMainDlg::DrawIpRow(const DRAWITEMSTRUCT& item)
{
    HDC dc = item.hDC;
    RECT rect = item.rcItem;
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    // An item id of -1 means an empty list: there is nothing to draw but the focus.
    if (item.itemID == static_cast<UINT>(-1)) {
        if (item.itemState & ODS_FOCUS)
            DrawFocusRect(dc, &rect);
        return;
    }
    const int row = static_cast<int>(item.itemID);
    // A row with no entry in m_rows is drawn with IpRow's default state instead of reading past
    // the end.
    const IpRow state = row < static_cast<int>(m_rows.size()) ? m_rows[static_cast<size_t>(row)] : IpRow{};

    FillRect(dc, &rect, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    // Capped at the row's height, then centred: a side of 15 in a row of 18 starts (18 - 15) / 2 =
    // 1 pixel below the row's top.
    const int side = std::min<int>(m_rowMetrics.boxSide, rect.bottom - rect.top);
    RECT box{rect.left + m_rowMetrics.margin, rect.top + (rect.bottom - rect.top - side) / 2, 0, 0};
    box.right = box.left + side;
    box.bottom = box.top + side;
    // The box on a window-coloured square, so that it reads on a selected row too.
    FillRect(dc, &box, GetSysColorBrush(COLOR_WINDOW));
    DrawFrameControl(dc, &box, DFC_BUTTON,
                     DFCS_BUTTONCHECK | DFCS_FLAT | (state.checked ? DFCS_CHECKED : 0) |
                         (state.available ? 0 : DFCS_INACTIVE));

    // LB_ERR is -1; the max keeps the buffer's size valid, and the text is then left empty.
    const int length = static_cast<int>(SendMessageW(item.hwndItem, LB_GETTEXTLEN, item.itemID, 0));
    std::wstring text(static_cast<size_t>(std::max(length, 0)) + 1, L'\0');
    if (length > 0)
        text.resize(static_cast<size_t>(
            SendMessageW(item.hwndItem, LB_GETTEXT, item.itemID, reinterpret_cast<LPARAM>(text.data()))));
    else
        text.clear();
    // Starts two margins after the box, so with margin 2 and a box ending at 17 the text begins at
    // 21, beyond the area that toggles on a click.
    RECT textRect{box.right + 2 * m_rowMetrics.margin, rect.top, rect.right - m_rowMetrics.margin, rect.bottom};
    SetBkMode(dc, TRANSPARENT);
    // Gray comes before the selection's colour, so an unavailable row looks disabled even when
    // selected.
    SetTextColor(dc, GetSysColor(!state.available ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    // DT_NOPREFIX draws an "&" as it is; a name too long for the row ends in an ellipsis.
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &textRect,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    // DrawFocusRect inverts pixels, and a second call would erase the frame; the row was filled
    // afresh above, so one call shows it.
    if (item.itemState & ODS_FOCUS)
        DrawFocusRect(dc, &rect);
}

std::vector<std::string> DroppedNames(HDROP drop, const RECT& target)
{
    POINT point{};
    DragQueryPoint(drop, &point);
    std::vector<std::string> names;
    // Only a drop over the target counts.
    if (!PtInRect(&target, point))
        return names;
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        const UINT length = DragQueryFileW(drop, i, nullptr, 0);
        std::wstring name(length + 1, L'\0');
        name.resize(DragQueryFileW(drop, i, name.data(), length + 1));
        if (!name.empty())
            names.push_back(Utf8(name));
    }
    return names;
}

void CMainDlg::OnDropFiles(HDROP drop)
{
    const std::vector<std::string> names = DroppedNames(drop, ChildRect(m_hWnd, m_folderEdit));
    DragFinish(drop);
    // The window logic takes one folder, and says why it takes anything else.
    if (!names.empty())
        m_controller.OnFolderDropped(names);
}

// ---- WindowView ------------------------------------------------------------------------

std::string CMainDlg::FolderText() const
{
    return m_folderEdit ? ItemText(m_folderEdit) : std::string();
}

void CMainDlg::SetFolderText(const std::string& text)
{
    // The edit's change notification reaches OnCommand, which has no case for this control, so
    // setting the text calls nothing in the controller.
    SetWindowTextW(m_folderEdit, Wide(text).c_str());
}

// One tooltip control serves both the folder edit and the Generate button. It is made at first
// use; after a failure it stays null, the callers go without a tip, and the next call tries again.
HWND CMainDlg::ToolTips()
{
    if (!m_folderTip) {
        m_folderTip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0,
                                      m_hWnd, nullptr, ResourceModule(), nullptr);
        // Setting a width lets long texts wrap; without it a tip is one line.
        if (m_folderTip)
            SendMessageW(m_folderTip, TTM_SETMAXTIPWIDTH, 0, 400);
    }
    return m_folderTip;
}

void CMainDlg::ShowFolderProblem(const std::string& reason)
{
    // An unchanged reason leaves the tip alone, so repeated calls do not close one that is
    // showing.
    if (reason == m_folderProblem)
        return;
    m_folderProblem = reason;
    if (!ToolTips())
        return;
    std::wstring text = Wide(reason);
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    // TTF_IDISHWND makes uId a window handle, here the edit, whose whole area shows the tip.
    // TTF_SUBCLASS lets the tooltip watch the mouse messages itself.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = m_hWnd;
    tool.uId = reinterpret_cast<UINT_PTR>(m_folderEdit);
    tool.lpszText = text.data();
    // The old tool goes first, as hwnd and uId are the same for each text. Deleting one that was
    // never added does nothing, and an empty reason stops here with no tip.
    SendMessageW(m_folderTip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    if (!reason.empty())
        SendMessageW(m_folderTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

void CMainDlg::ShowConfigFile(const std::string& path, const std::string& note)
{
    // The static ends the path with an ellipsis in its middle where it is
    // too long; the whole path is its tool tip.
    const HWND file = GetDlgItem(m_hWnd, IDC_CONFIG_FILE);
    std::wstring text = Wide(path.empty() ? std::string("none") : path);
    SetWindowTextW(file, text.c_str());
    SetDlgItemTextW(m_hWnd, IDC_CONFIG_NOTE, Wide(note).c_str());
    PlaceStatus();
    if (!file || !ToolTips())
        return;
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = m_hWnd;
    tool.uId = reinterpret_cast<UINT_PTR>(file);
    tool.lpszText = text.data();
    SendMessageW(m_folderTip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    SendMessageW(m_folderTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

void CMainDlg::SetFolderPlaceholder(const std::string& text)
{
    // Shown also while the edit has the focus, which it has when the user is about to type.
    const std::wstring wide = Wide(text);
    SendMessageW(m_folderEdit, EM_SETCUEBANNER, TRUE, reinterpret_cast<LPARAM>(wide.c_str()));
}

void CMainDlg::ShowGenerateHint(const std::string& reason)
{
    if (reason == m_generateHint || !ToolTips())
        return;
    m_generateHint = reason;
    // A disabled button gets no mouse messages: the tip is a tool of the
    // dialog, which gets them, over the button's place.
    std::wstring text = Wide(reason);
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    // Without TTF_IDISHWND, uId is a plain number and the tip's area is a rectangle, empty until
    // PlaceGenerateTip sets it.
    tool.uFlags = TTF_SUBCLASS;
    tool.hwnd = m_hWnd;
    tool.uId = IDOK;
    tool.lpszText = text.data();
    SendMessageW(m_folderTip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    // Forgets the last place: the new tool starts with an empty rectangle, and PlaceGenerateTip
    // would otherwise find the button unmoved and skip it.
    m_generateTipRect = RECT{};
    if (reason.empty())
        return;
    SendMessageW(m_folderTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    PlaceGenerateTip();
}

// Puts the hint's area over the Generate button. The area does not follow the button by itself, so
// EnableButtons calls this again whenever Generate is off.
void CMainDlg::PlaceGenerateTip()
{
    if (m_generateHint.empty() || !m_folderTip)
        return;
    RECT rect{};
    HWND button = GetDlgItem(m_hWnd, IDOK);
    GetWindowRect(button, &rect);
    MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
    if (EqualRect(&rect, &m_generateTipRect))
        return;
    m_generateTipRect = rect;
    // hwnd and uId identify the tool ShowGenerateHint added; the message changes nothing but its
    // rectangle.
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = m_hWnd;
    tool.uId = IDOK;
    tool.rect = rect;
    SendMessageW(m_folderTip, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&tool));
}

void CMainDlg::FillSeries(const std::vector<std::string>& entries)
{
    SendMessageW(m_mcuCombo, CB_RESETCONTENT, 0, 0);
    for (const std::string& entry : entries)
        SendMessageW(m_mcuCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(entry).c_str()));
    // -1 leaves no entry selected until SelectSeries picks one.
    SendMessageW(m_mcuCombo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

void CMainDlg::SelectSeries(int index)
{
    SendMessageW(m_mcuCombo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void CMainDlg::FillIpRows(const std::vector<std::string>& names)
{
    // Redrawing is off while the rows are replaced, so that the list does not flicker; it is
    // invalidated as a whole afterwards.
    SendMessageW(m_ipList, WM_SETREDRAW, FALSE, 0);
    SendMessageW(m_ipList, LB_RESETCONTENT, 0, 0);
    // Every row starts in the default state, m_rows[i] standing for names[i]; the states follow
    // through ShowIpRow.
    m_rows.assign(names.size(), IpRow{});
    for (const std::string& name : names)
        SendMessageW(m_ipList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(name).c_str()));
    SendMessageW(m_ipList, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(m_ipList, nullptr, TRUE);
}

void CMainDlg::ShowIpRow(int row, bool checked, bool available)
{
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return;
    IpRow& state = m_rows[static_cast<size_t>(row)];
    // Only a real change repaints, so the controller may send the state of all rows at any time.
    if (state.checked == checked && state.available == available)
        return;
    state.checked = checked;
    state.available = available;
    RECT rect{};
    // Only this row is invalidated, without erasing, because DrawIpRow fills its background
    // itself.
    if (SendMessageW(m_ipList, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&rect)) != LB_ERR)
        InvalidateRect(m_ipList, &rect, FALSE);
}

void CMainDlg::ShowSelectAll(int state)
{
    // 1 is checked, 2 the mixed state, and any other value unchecked. BM_SETCHECK sends no click,
    // so OnSelectAllClicked is not triggered.
    const WPARAM check = state == 1 ? BST_CHECKED : state == 2 ? BST_INDETERMINATE : BST_UNCHECKED;
    SendDlgItemMessageW(m_hWnd, IDC_SELECT_ALL, BM_SETCHECK, check, 0);
}

void CMainDlg::EnableButtons(bool save, bool generate)
{
    const std::pair<HWND, bool> buttons[] = {{GetDlgItem(m_hWnd, IDC_SAVE_CONFIG), save},
                                             {GetDlgItem(m_hWnd, IDOK), generate}};
    for (const auto& [button, on] : buttons) {
        if ((IsWindowEnabled(button) != FALSE) == on)
            continue;
        // A disabled control keeps the focus but takes no key, and the dialog
        // then answers neither Tab nor Escape: the focus moves on in tab order first.
        if (!on && GetFocus() == button)
            SendMessageW(m_hWnd, WM_NEXTDLGCTL, 0, FALSE);
        EnableWindow(button, on);
    }
    if (!generate)
        PlaceGenerateTip();
}

void CMainDlg::ShowStatus(const std::string& text)
{
    SetDlgItemTextW(m_hWnd, IDC_STATUS, Wide(text).c_str());
}

// Calling it again replaces the running timer, as the id is the same; CloseWindow ends it.
void CMainDlg::StartPumpTimer(int intervalMs)
{
    SetTimer(m_hWnd, PUMP_TIMER_ID, static_cast<UINT>(intervalMs), nullptr);
}

Answer CMainDlg::Ask(const std::string& caption, const std::string& text, bool withCancel, const std::string& details)
{
    if (!details.empty()) {
        int button = 0;
        // A false return falls through to the message box. Where Cancel was not offered, whatever
        // is not Yes counts as No.
        if (AskWithDetails(m_hWnd, caption, text, withCancel, details, &button))
            return button == IDYES ? Answer::Yes : button == IDNO || !withCancel ? Answer::No : Answer::Cancel;
    }
    const int result = MessageBoxW(m_hWnd, Wide(text).c_str(), Wide(caption).c_str(),
                                   (withCancel ? MB_YESNOCANCEL : MB_YESNO) | MB_ICONQUESTION);
    if (result == IDYES)
        return Answer::Yes;
    if (result == IDNO)
        return Answer::No;
    // Also reached when the message box fails and returns 0: the answer is then the most careful
    // one offered.
    return withCancel ? Answer::Cancel : Answer::No;
}

Answer CMainDlg::AskGenerateOrAdopt(const std::string& caption, const std::string& text, const std::string& details,
                                    const std::string& adoptLabel)
{
    int button = 0;
    // Without a task dialog there is no third button: Yes or No.
    if (!AskWithDetails(m_hWnd, caption, text, false, details, &button, adoptLabel))
        return Ask(caption, text, false, std::string());
    return button == IDYES ? Answer::Yes : button == ID_ANSWER_ADOPT ? Answer::Adopt : Answer::No;
}

Answer CMainDlg::AskOverwriteOrReload(const std::string& caption, const std::string& text)
{
    int button = IDNO;
    if (!AskOverwriteOrReloadBox(m_hWnd, caption, text, &button)) {
        // Without a task dialog there is no third button: Yes or No, No the default.
        button = MessageBoxW(m_hWnd, Wide(text).c_str(), Wide(caption).c_str(),
                             MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    }
    // Anything but Yes and Reload, a failed message box included, means No.
    return button == IDYES ? Answer::Yes : button == ID_ANSWER_RELOAD ? Answer::Reload : Answer::No;
}

void CMainDlg::ShowMessage(MessageKind kind, const std::string& caption, const std::string& text)
{
    const UINT icon = kind == MessageKind::Error     ? MB_ICONERROR
                      : kind == MessageKind::Warning ? MB_ICONWARNING
                                                     : MB_ICONINFORMATION;
    MessageBoxW(m_hWnd, Wide(text).c_str(), Wide(caption).c_str(), MB_OK | icon);
}

void CMainDlg::ShowInformationDialog(const std::string& text, unsigned int elapseMs)
{
    ShowInfoDialog(text, m_hWnd, elapseMs);
}

void CMainDlg::ShowAboutBox()
{
    CAboutDlg about;
    about.DoModal(m_hWnd);
}

std::string CMainDlg::ChooseFolder(const std::string& title, const std::string& start)
{
    std::wstring wideTitle = Wide(title);
    std::wstring wideStart = Wide(ToHostSeparators(start));
    // The browser requires a buffer of this size for the display name; the path itself is taken
    // from the item list below.
    wchar_t display[MAX_PATH] = {};
    BROWSEINFOW info{};
    info.hwndOwner = m_hWnd;
    info.pszDisplayName = display;
    info.lpszTitle = wideTitle.c_str();
    // BIF_RETURNONLYFSDIRS restricts the choice to file system folders, the ones that have a path.
    info.ulFlags = BIF_STATUSTEXT | BIF_EDITBOX | BIF_NEWDIALOGSTYLE | BIF_RETURNONLYFSDIRS;
    info.lpfn = BrowseCallback;
    info.lParam = wideStart.empty() ? 0 : reinterpret_cast<LPARAM>(wideStart.c_str());
    // Null when the user cancels; the result is then an empty string.
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
    if (!chosen)
        return std::string();
    // Asked for by name rather than into a buffer of MAX_PATH, so that a long path comes back whole.
    PWSTR path = nullptr;
    const HRESULT got = SHGetNameFromIDList(chosen, SIGDN_FILESYSPATH, &path);
    // The caller owns the item list and the name, and both come from the COM allocator. The list
    // is freed once the name is fetched, the name once it is converted; freeing a null name is
    // allowed.
    CoTaskMemFree(chosen);
    std::string folder = SUCCEEDED(got) && path ? Utf8(path) : std::string();
    CoTaskMemFree(path);
    return folder;
}

void CMainDlg::ShowWaiting(const std::string& text)
{
    const bool waiting = !text.empty();
    if (waiting && !m_waitText) {
        // Below the configuration note, down to Save, wherever the layout put them.
        RECT below{};
        RECT save{};
        RECT close{};
        GetWindowRect(GetDlgItem(m_hWnd, IDCANCEL), &close);
        GetWindowRect(GetDlgItem(m_hWnd, IDC_CONFIG_NOTE), &below);
        GetWindowRect(GetDlgItem(m_hWnd, IDC_SAVE_CONFIG), &save);
        MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&below), 2);
        MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&save), 2);
        const int gap = (close.bottom - close.top) / 2;
        m_waitText = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | SS_LEFT | SS_NOPREFIX, below.left,
                                     below.bottom + gap, below.right - below.left,
                                     std::max<LONG>(0, save.top - below.bottom - 2 * gap), m_hWnd,
                                     reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_WAITING_TEXT)),
                                     GetModuleHandleW(nullptr), nullptr);
        if (m_waitText)
            SendMessageW(m_waitText, WM_SETFONT, SendMessageW(m_hWnd, WM_GETFONT, 0, 0), FALSE);
    }
    if (m_waitText) {
        SetWindowTextW(m_waitText, Wide(text).c_str());
        ShowWindow(m_waitText, waiting ? SW_SHOWNA : SW_HIDE);
    }
    // The wait stands in the status line's place.
    ShowWindow(GetDlgItem(m_hWnd, IDC_STATUS), waiting ? SW_HIDE : SW_SHOWNA);
    if (waiting == !m_offWhileWaiting.empty())
        return;
    if (waiting) {
        // The focus goes to Close, which stays on (it stops the wait), before the others go off.
        HWND close = GetDlgItem(m_hWnd, IDCANCEL);
        SendMessageW(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(close), TRUE);
        for (int id : {IDOK, IDC_SAVE_CONFIG, IDC_BROWSE, IDC_FOLDER, IDC_IP_LIST, IDC_SELECT_ALL, IDC_MCU_TYPE}) {
            HWND control = GetDlgItem(m_hWnd, id);
            m_offWhileWaiting.emplace_back(control, IsWindowEnabled(control) != FALSE);
            EnableWindow(control, FALSE);
        }
        SetCursor(LoadCursorW(nullptr, IDC_APPSTARTING));
        return;
    }
    for (const auto& [control, wasOn] : m_offWhileWaiting)
        EnableWindow(control, wasOn);
    m_offWhileWaiting.clear();
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
}

void CMainDlg::PumpEvents()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // For the loop that ends the program, once the wait is over.
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        // The dialog's keys as its own loop gives them: Escape is Close.
        if (!IsDialogMessageW(m_hWnd, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

void CMainDlg::CloseWindow()
{
    // Stopped first, so that no further tick is generated for a window that is closing. EndDialog
    // only marks the dialog as ended; the modal loop returns after the current message has been
    // handled.
    KillTimer(m_hWnd, PUMP_TIMER_ID);
    EndDialog(m_hWnd, IDCANCEL);
}

// Runs the whole life of the window on the calling thread and returns true once it has been
// closed. False means that it could not be created, with the reason in *error when error is not
// null.
bool RunMainWindow(ConfigSession& session, std::string* error)
{
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    // The folder browser's new style needs OLE on this thread.
    const HRESULT ole = OleInitialize(nullptr);
    INT_PTR result = -1;
    DWORD code = ERROR_SUCCESS;
    {
        // The inner block destroys the dialog object before OLE is shut down.
        CMainDlg dialog(session);
        result = dialog.DoModal();
        // Read before the destructor runs, whose system calls could change the last error.
        code = GetLastError();
    }
    // Each successful OleInitialize, S_FALSE included, needs one OleUninitialize; a failed one
    // must have none.
    if (SUCCEEDED(ole))
        OleUninitialize();
    if (result != -1)
        return true;
    if (error)
        *error = code != ERROR_SUCCESS ? WindowsErrorText(code) : "the system could not create it";
    return false;
}
