// ravel_tool.exe: no console of its own, so a double click opens the window
// without a console flashing; the native main window is built in.
#include <cstdio>
#include <iostream>
#include <string>

#include <io.h>

#include "cli/CommandLine.h"
#include "config/ConfigSession.h"
#include "platform/win32/Win32Support.h"
#include "tool/ToolMain.h"
#include "tool/WindowProgram.h"
#include "win32/MainDlg.h"

namespace {

bool HasHandle(DWORD which)
{
    HANDLE handle = GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

// Run with a command: the output goes to the console of the program that
// started this one, when that has one and gave no other place.
void AttachParentConsole()
{
    // A place the parent gave (a pipe, a file) is kept.
    const bool out = HasHandle(STD_OUTPUT_HANDLE);
    const bool err = HasHandle(STD_ERROR_HANDLE);
    if (out && err)
        return;
    if (!AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    if (!out && std::freopen("CONOUT$", "w", stdout))
        SetStdHandle(STD_OUTPUT_HANDLE, reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stdout))));
    if (!err && std::freopen("CONOUT$", "w", stderr))
        SetStdHandle(STD_ERROR_HANDLE, reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stderr))));
}

// A one-line message of the window mode: on standard error when there is
// one, else in a message box.
void ShowWindowMessage(const std::string& text)
{
    if (HasHandle(STD_ERROR_HANDLE)) {
        std::cerr << text + "\n" << std::flush;
        return;
    }
    MessageBoxW(nullptr, Wide(text).c_str(), L"ravel_tool", MB_OK | MB_ICONINFORMATION);
}

int OpenWindow(int, char**, ConfigSession& session, bool terminal)
{
    if (terminal) {
        ShowWindowMessage(TERMINAL_WINDOW_ON_WINDOWS);
        return EXIT_ERROR;
    }
    std::string error;
    if (RunMainWindow(session, &error))
        return EXIT_OK;
    ShowWindowMessage("ravel_tool: the window cannot be opened: " + error);
    return EXIT_ERROR;
}

}  // namespace

int main(int argc, char** argv)
{
    // A command given from a shortcut or a console: its output is not lost.
    if (argc > 1)
        AttachParentConsole();
    return RunTool(argc, argv, OpenWindow);
}
