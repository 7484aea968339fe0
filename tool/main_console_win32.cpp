// ravel_tool.com: the same program as a console program, which the shell
// runs before ravel_tool.exe when the user types "ravel_tool". The window is
// ravel_tool.exe's, which has no console.
#include <iostream>
#include <string>

#include "cli/CommandLine.h"
#include "config/ConfigSession.h"
#include "platform/Path.h"
#include "platform/Process.h"
#include "platform/win32/Win32Support.h"
#include "tool/ToolMain.h"
#include "tool/WindowProgram.h"

namespace {

// The command line after the program's name, as typed (quotes kept), by the
// rule the system uses for the name: a quoted run, or up to the first blank.
std::wstring ArgumentsAsTyped()
{
    const wchar_t* p = GetCommandLineW();
    if (*p == L'"') {
        ++p;
        while (*p && *p != L'"')
            ++p;
        if (*p)
            ++p;
    } else {
        while (*p && *p != L' ' && *p != L'\t')
            ++p;
    }
    return p;
}

// Starts ravel_tool.exe beside this program with the same arguments and does
// not wait.
bool StartWindowProgram(std::string* error)
{
    const std::string exe = CombinePath(RemoveLastComponent(ExecutablePath()), "ravel_tool.exe");
    const std::wstring wideExe = WidePath(exe);
    std::wstring commandLine = L"\"" + Wide(exe) + L"\"" + ArgumentsAsTyped();
    // No standard handles: the console goes back to the user as this
    // program returns, and the window program must not write into it later.
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(wideExe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        SetWindowsError(error, exe, GetLastError());
        return false;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

int OpenWindow(int, char**, ConfigSession&, bool terminal)
{
    if (terminal) {
        std::cerr << TERMINAL_WINDOW_ON_WINDOWS << std::endl;
        return EXIT_ERROR;
    }
    std::string error;
    if (StartWindowProgram(&error))
        return EXIT_OK;
    std::cerr << "ravel_tool: the window cannot be opened: " << error << std::endl;
    return EXIT_ERROR;
}

}  // namespace

int main(int argc, char** argv)
{
    return RunTool(argc, argv, OpenWindow);
}
