// The about box with the version history, and the information dialog that
// closes itself: native dialogs on templates 100 and 104. Texts are UTF-8.
#pragma once

#include <string>

#include "platform/win32/Win32Support.h"

class CAboutDlg {
public:
    CAboutDlg();
    ~CAboutDlg();
    CAboutDlg(const CAboutDlg&) = delete;
    CAboutDlg& operator=(const CAboutDlg&) = delete;

    // Runs the box modally over `owner` (none for a box of its own);
    // IDOK or IDCANCEL, -1 when it cannot be created.
    INT_PTR DoModal(HWND owner = nullptr);

private:
    static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    BOOL OnInitDialog();

    HWND m_hWnd = nullptr;
    HWND m_historyList = nullptr;
};

class CInfoDlg {
public:
    CInfoDlg(const std::string& text, unsigned int elapse, HWND parent);
    ~CInfoDlg();
    CInfoDlg(const CInfoDlg&) = delete;
    CInfoDlg& operator=(const CInfoDlg&) = delete;

    // IDCANCEL however it ends (its timer, Close, Escape, the close box);
    // -1 when it cannot be created.
    INT_PTR DoModal();

private:
    static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    BOOL OnInitDialog();
    void OnTimer();

    HWND m_hWnd = nullptr;
    HWND m_parent;
    std::string m_text;
    unsigned int m_elapse;
};

// Shows `text` modally over `parent` until the dialog closes itself after
// `elapse` milliseconds, or the user closes it earlier.
void ShowInfoDialog(const std::string& text, HWND parent, unsigned int elapse);
