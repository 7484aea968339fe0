#include "platform/Lock.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/Files.h"
#include "platform/Path.h"
#include "platform/win32/Win32Support.h"

// A folder's lock is a named kernel object whose name is the folder's
// identity (volume serial number and file index), so that every spelling of
// the folder (letter case, "\\?\", a mapped drive) meets the same lock.
// Whoever creates the object holds the lock; it goes away when its last
// handle closes, which the system does for a process that is killed.
// Nothing is written into the folder.

namespace {

// The object's name for the folder; empty with the error when the folder
// cannot be opened.
std::wstring LockName(const std::string& folder, std::string* error)
{
    const std::string shown = folder.empty() ? std::string(".") : folder;
    HANDLE h = CreateFileW(WidePath(shown).c_str(), FILE_READ_ATTRIBUTES,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        SetWindowsError(error, shown, GetLastError());
        return std::wstring();
    }
    BY_HANDLE_FILE_INFORMATION info;
    const bool known = GetFileInformationByHandle(h, &info) != 0;
    const DWORD code = known ? 0 : GetLastError();
    CloseHandle(h);
    if (!known) {
        SetWindowsError(error, shown, code);
        return std::wstring();
    }
    if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        SetError(error, shown, "not a directory");
        return std::wstring();
    }
    wchar_t name[96];
    std::swprintf(name, sizeof name / sizeof name[0], L"ravel_tool.folder-lock.%08lx.%08lx%08lx",
                  static_cast<unsigned long>(info.dwVolumeSerialNumber),
                  static_cast<unsigned long>(info.nFileIndexHigh), static_cast<unsigned long>(info.nFileIndexLow));
    return name;
}

enum class Take { Taken, Busy, Failed };

// One attempt. Across sessions where the system allows it ("Global\"), else
// within this session.
Take TryTake(const std::wstring& name, HANDLE* held, DWORD* code)
{
    for (const wchar_t* scope : {L"Global\\", L"Local\\"}) {
        HANDLE h = CreateEventW(nullptr, TRUE, FALSE, (scope + name).c_str());
        if (!h) {
            *code = GetLastError();
            if (*code == ERROR_ACCESS_DENIED)
                continue;
            return Take::Failed;
        }
        if (GetLastError() == ERROR_ALREADY_EXISTS) {
            CloseHandle(h);
            return Take::Busy;
        }
        *held = h;
        return Take::Taken;
    }
    return Take::Failed;
}

LockWait Wait(const std::string& folder, bool forever, int timeoutMs, std::intptr_t* handle, std::string* error)
{
    const std::wstring name = LockName(folder, error);
    if (name.empty())
        return LockWait::Failed;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 0);
    auto pause = std::chrono::milliseconds(5);
    for (;;) {
        HANDLE held = nullptr;
        DWORD code = 0;
        switch (TryTake(name, &held, &code)) {
        case Take::Taken:
            *handle = reinterpret_cast<std::intptr_t>(held);
            return LockWait::Locked;
        case Take::Failed:
            SetWindowsError(error, folder, code);
            return LockWait::Failed;
        case Take::Busy:
            break;
        }
        const auto now = std::chrono::steady_clock::now();
        if (!forever && now >= deadline)
            return LockWait::Busy;
        auto sleep = std::chrono::duration_cast<std::chrono::steady_clock::duration>(pause);
        if (!forever)
            sleep = std::min(sleep, deadline - now);
        std::this_thread::sleep_for(sleep);
        pause = std::min(pause * 2, std::chrono::milliseconds(100));
    }
}

}  // namespace

bool FolderLock::Acquire(const std::string& folder, std::string* error)
{
    Release();
    return Wait(folder, true, 0, &handle_, error) == LockWait::Locked;
}

LockWait FolderLock::AcquireWithin(const std::string& folder, int timeoutMs, std::string* error)
{
    Release();
    return Wait(folder, false, timeoutMs, &handle_, error);
}

void FolderLock::Release()
{
    if (handle_ != kNoHandle) {
        CloseHandle(reinterpret_cast<HANDLE>(handle_));
        handle_ = kNoHandle;
    }
}
