#include "win32/AboutDlg.h"

#include "res/resource.h"
#include "win32/DialogTemplate.h"

namespace {

// Newest first, in the order added: the list is not sorted.
const char* const kHistory[] = {
    "2019/05/21 增加CAN",
    "2019/01/28 增加MCU描述字段",
    "2019/01/25 增加列表禁灰显示",
    "2019/01/24 V1.0项目创建",
};

// The dialog object behind a dialog window, stored at WM_INITDIALOG.
template <typename Dialog>
Dialog* DialogObject(HWND dialog, UINT message, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        return reinterpret_cast<Dialog*>(lParam);
    }
    return reinterpret_cast<Dialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

RECT ChildRect(HWND dialog, HWND child)
{
    RECT r{};
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

}  // namespace

CAboutDlg::CAboutDlg() = default;

CAboutDlg::~CAboutDlg() = default;

INT_PTR CAboutDlg::DoModal(HWND owner)
{
    return RunModalDialog(ResourceModule(), IDD_ABOUTBOX, owner, DialogProc, reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK CAboutDlg::DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    CAboutDlg* self = DialogObject<CAboutDlg>(dialog, message, lParam);
    if (!self)
        return FALSE;
    switch (message) {
    case WM_INITDIALOG: {
        self->m_hWnd = dialog;
        const BOOL result = self->OnInitDialog();
        RunDialogInitHook(dialog, IDD_ABOUTBOX);
        return result;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, LOWORD(wParam));
            return TRUE;
        }
        break;
    }
    return FALSE;
}

BOOL CAboutDlg::OnInitDialog()
{
    m_historyList = GetDlgItem(m_hWnd, IDC_HISTORY);
    for (const char* line : kHistory)
        SendMessageW(m_historyList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(line).c_str()));

    // The template's 29 units hold about two lines of the dialog font: the
    // list is made tall enough for every line of the history, and the box
    // grows by as much below it; every other control keeps its place.
    const int rows = static_cast<int>(SendMessageW(m_historyList, LB_GETCOUNT, 0, 0));
    const int rowHeight = static_cast<int>(SendMessageW(m_historyList, LB_GETITEMHEIGHT, 0, 0));
    RECT client{};
    GetClientRect(m_historyList, &client);
    const int grow = rows * rowHeight - (client.bottom - client.top);
    if (rows > 0 && rowHeight > 0 && grow > 0) {
        const RECT list = ChildRect(m_hWnd, m_historyList);
        SetWindowPos(m_historyList, nullptr, 0, 0, list.right - list.left, list.bottom - list.top + grow,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        RECT box{};
        GetWindowRect(m_hWnd, &box);
        SetWindowPos(m_hWnd, nullptr, 0, 0, box.right - box.left, box.bottom - box.top + grow,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // The focus goes to the default button, as the template's first tab stop.
    return TRUE;
}

CInfoDlg::CInfoDlg(const std::string& text, unsigned int elapse, HWND parent)
    : m_parent(parent), m_text(text), m_elapse(elapse)
{
}

CInfoDlg::~CInfoDlg() = default;

INT_PTR CInfoDlg::DoModal()
{
    return RunModalDialog(ResourceModule(), IDD_INFO, m_parent, DialogProc, reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK CInfoDlg::DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    CInfoDlg* self = DialogObject<CInfoDlg>(dialog, message, lParam);
    if (!self)
        return FALSE;
    switch (message) {
    case WM_INITDIALOG: {
        self->m_hWnd = dialog;
        const BOOL result = self->OnInitDialog();
        RunDialogInitHook(dialog, IDD_INFO);
        return result;
    }
    case WM_TIMER:
        self->OnTimer();
        return TRUE;
    case WM_COMMAND:
        // Enter with no default button arrives as IDOK: it ends the dialog as Close does.
        if (LOWORD(wParam) == IDCANCEL || LOWORD(wParam) == IDOK) {
            KillTimer(dialog, 0);
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        break;
    }
    return FALSE;
}

BOOL CInfoDlg::OnInitDialog()
{
    SetDlgItemTextW(m_hWnd, IDC_INFO_TEXT, Wide(m_text).c_str());
    SetTimer(m_hWnd, 0, m_elapse, nullptr);
    return TRUE;
}

void CInfoDlg::OnTimer()
{
    // Ends the dialog as the close box would.
    KillTimer(m_hWnd, 0);
    SendMessageW(m_hWnd, WM_CLOSE, 0, 0);
}

void ShowInfoDialog(const std::string& text, HWND parent, unsigned int elapse)
{
    CInfoDlg dialog(text, elapse, parent);
    dialog.DoModal();
}
