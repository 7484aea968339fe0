#include "platform/Lock.h"

#include <cstdio>

#include "platform/Files.h"
#include "platform/Path.h"
#include "platform/PlatformSupport.h"
#include "platform/win32/WideText.h"
#include "platform/win32/Win32Support.h"

// A folder's lock is a named kernel object whose name is the folder's
// identity (volume serial number and file index), so that every spelling of
// the folder (letter case, "\\?\", a mapped drive) meets the same lock.
// Whoever creates the object holds the lock (and writes its process id into
// it, for a waiter to name); it goes away when its last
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

// The object's names, in the order they are tried: across sessions where the
// system allows it ("Global\\"), else within this session.
const wchar_t* const SCOPES[] = {L"Global\\", L"Local\\"};

// One attempt. The object is a small shared memory that holds the holder's
// process id, so that a waiter can name it.
LockTake TryTake(const std::wstring& name, HANDLE* held, DWORD* code)
{
    for (const wchar_t* scope : SCOPES) {
        HANDLE h = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(DWORD),
                                      (scope + name).c_str());
        if (!h) {
            *code = GetLastError();
            if (*code == ERROR_ACCESS_DENIED)
                continue;
            // An object of another kind by that name: the lock of an older
            // ravel_tool, which made it an event.
            if (*code == ERROR_INVALID_HANDLE)
                return LockTake::Busy;
            return LockTake::Failed;
        }
        if (GetLastError() == ERROR_ALREADY_EXISTS) {
            CloseHandle(h);
            return LockTake::Busy;
        }
        if (void* view = MapViewOfFile(h, FILE_MAP_WRITE, 0, 0, sizeof(DWORD))) {
            *static_cast<volatile DWORD*>(view) = GetCurrentProcessId();
            UnmapViewOfFile(view);
        }
        *held = h;
        return LockTake::Taken;
    }
    return LockTake::Failed;
}

// The process id the holder wrote; 0 when there is none to read.
DWORD HolderProcess(const std::wstring& name)
{
    for (const wchar_t* scope : SCOPES) {
        HANDLE h = OpenFileMappingW(FILE_MAP_READ, FALSE, (scope + name).c_str());
        if (!h)
            continue;
        DWORD pid = 0;
        if (const void* view = MapViewOfFile(h, FILE_MAP_READ, 0, 0, sizeof(DWORD))) {
            pid = *static_cast<const volatile DWORD*>(view);
            UnmapViewOfFile(view);
        }
        CloseHandle(h);
        if (pid != 0)
            return pid;
    }
    return 0;
}

// The file name of the program a process runs; empty when it cannot be asked.
std::string ProgramOf(DWORD pid)
{
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process)
        return std::string();
    std::wstring path(32768, L'\0');
    DWORD size = static_cast<DWORD>(path.size());
    const bool known = QueryFullProcessImageNameW(process, 0, path.data(), &size) != 0;
    CloseHandle(process);
    if (!known)
        return std::string();
    path.resize(size);
    return FileNameOf(Utf8(path));
}

}  // namespace

std::string FolderLockHolder(const std::string& folder)
{
    const std::wstring name = LockName(folder, nullptr);
    const DWORD pid = name.empty() ? 0 : HolderProcess(name);
    return LockHolderText(static_cast<long>(pid), pid != 0 ? ProgramOf(pid) : std::string());
}

LockWait FolderLock::AcquireWithin(const std::string& folder, int timeoutMs, std::string* error,
                                   const KeepWaiting& keepWaiting)
{
    Release();
    const std::wstring name = LockName(folder, error);
    if (name.empty())
        return LockWait::Failed;
    HANDLE held = nullptr;
    const LockWait end = WaitForLock(
        folder, timeoutMs,
        [&] {
            DWORD code = 0;
            const LockTake take = TryTake(name, &held, &code);
            if (take == LockTake::Failed)
                SetWindowsError(error, folder, code);
            return take;
        },
        keepWaiting, error);
    if (end == LockWait::Locked)
        handle_ = reinterpret_cast<std::intptr_t>(held);
    return end;
}

void FolderLock::Release()
{
    if (handle_ != kNoHandle) {
        CloseHandle(reinterpret_cast<HANDLE>(handle_));
        handle_ = kNoHandle;
    }
}
