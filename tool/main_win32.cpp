#include "win32/Entry.h"

#include <cstdio>

#include <io.h>

#include "platform/Path.h"
#include "platform/Process.h"
#include "platform/win32/Win32Support.h"

namespace {

bool HasHandle(DWORD which)
{
    HANDLE handle = GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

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

}  // namespace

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

void ShowWindowMessage(const std::string& text)
{
    if (HasHandle(STD_ERROR_HANDLE)) {
        std::fputs((text + "\n").c_str(), stderr);
        std::fflush(stderr);
        return;
    }
    MessageBoxW(nullptr, Wide(text).c_str(), L"ravel_tool", MB_OK | MB_ICONINFORMATION);
}
