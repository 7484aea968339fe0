#include "platform/Replace.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/Files.h"
#include "platform/Path.h"
#include "platform/win32/Win32Support.h"

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Another program holding a file open without sharing it (an editor, a
// virus scanner) usually lets go within a moment: tried this often, this far
// apart, before the file is called in use.
constexpr int kInUseAttempts = 10;
constexpr auto kInUsePause = std::chrono::milliseconds(100);
const char kInUse[] = "in use by another program";

bool IsInUseError(DWORD code)
{
    return code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION || code == ERROR_USER_MAPPED_FILE ||
           code == ERROR_UNABLE_TO_REMOVE_REPLACED;
}

HANDLE AsHandle(std::intptr_t handle)
{
    return reinterpret_cast<HANDLE>(handle);
}

std::intptr_t FromHandle(HANDLE handle)
{
    return reinterpret_cast<std::intptr_t>(handle);
}

// Checks the resolved target; *exists tells whether there is a file now.
bool CheckTarget(const std::string& target, const std::string& shownPath, bool* exists, std::string* error)
{
    *exists = false;
    const std::wstring wide = WidePath(target);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        *exists = true;
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
            SetError(error, shownPath, "is a directory, not a file");
            return false;
        }
        if (attributes & FILE_ATTRIBUTE_READONLY) {
            SetError(error, shownPath, "file is read-only");
            return false;
        }
        // Opened the way the replacement needs it (to be renamed away), so
        // that a program holding it without sharing shows now, before
        // anything is written.
        HANDLE h = INVALID_HANDLE_VALUE;
        DWORD code = 0;
        for (int attempt = 0; attempt < kInUseAttempts; ++attempt) {
            if (attempt > 0)
                std::this_thread::sleep_for(kInUsePause);
            h = CreateFileW(wide.c_str(), GENERIC_READ | DELETE, kShareAll, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
            code = h == INVALID_HANDLE_VALUE ? GetLastError() : 0;
            if (!IsInUseError(code))
                break;
        }
        if (h == INVALID_HANDLE_VALUE) {
            if (IsInUseError(code))
                SetError(error, shownPath, kInUse);
            else
                SetWindowsError(error, shownPath, code);
            return false;
        }
        BY_HANDLE_FILE_INFORMATION info;
        const bool regular = GetFileType(h) == FILE_TYPE_DISK;
        const bool known = GetFileInformationByHandle(h, &info) != 0;
        CloseHandle(h);
        if (!regular) {
            SetError(error, shownPath, "not a regular file");
            return false;
        }
        if (known && info.nNumberOfLinks > 1) {
            SetError(error, shownPath,
                     "has " + std::to_string(info.nNumberOfLinks) +
                         " hard links; replacing it would split them, so it is left alone");
            return false;
        }
    } else {
        const DWORD code = GetLastError();
        if (code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND) {
            SetWindowsError(error, shownPath, code);
            return false;
        }
    }

    std::string folder = RemoveLastComponent(target);
    if (folder.empty())
        folder = ".";
    const DWORD folderAttributes = GetFileAttributesW(WidePath(folder).c_str());
    if (folderAttributes == INVALID_FILE_ATTRIBUTES) {
        SetWindowsError(error, folder, GetLastError());
        return false;
    }
    if (!(folderAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        SetError(error, folder, "not a directory");
        return false;
    }
    // Whether the folder may be written to, its access control list decides;
    // creating the temporary file finds out, before the file is touched.
    return true;
}

// A name beside the target that no file has: ".<name>.<kind>-<6 hex digits>".
std::string NameBeside(const std::string& target, const char* kind)
{
    static std::atomic<unsigned> counter{0};
    const unsigned serial = counter.fetch_add(1) + 1;
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%06x",
                  (static_cast<unsigned>(GetCurrentProcessId()) * 2654435761u + serial * 40503u +
                   static_cast<unsigned>(GetTickCount())) & 0xffffffu);
    const std::string folder = RemoveLastComponent(target);
    const std::string name = "." + FileNameOf(target) + "." + kind + "-" + suffix;
    return folder.empty() ? name : CombinePath(folder, name);
}

// Marks the open file to be deleted when its last handle closes, or takes
// the mark off again. A process killed while the new text waits leaves no
// file behind.
bool SetDeleteOnClose(HANDLE h, bool remove)
{
    FILE_DISPOSITION_INFO info;
    info.DeleteFile = remove ? TRUE : FALSE;
    return SetFileInformationByHandle(h, FileDispositionInfo, &info, sizeof info) != 0;
}

bool WriteAll(HANDLE h, std::string_view data, DWORD* code)
{
    constexpr size_t kPiece = size_t{1} << 20;
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        DWORD n = 0;
        if (!WriteFile(h, p, static_cast<DWORD>(left < kPiece ? left : kPiece), &n, nullptr)) {
            *code = GetLastError();
            return false;
        }
        if (n == 0) {
            *code = ERROR_DISK_FULL;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

// Puts the temporary file in the target's place; on failure both stay as
// they were. ReplaceFileW keeps the old file's attributes, security and
// creation time; the old file is first renamed to a backup name, so that a
// replacement that fails half-way can be undone.
bool PutInPlace(const std::string& temp, const std::string& target, bool existed, DWORD* code)
{
    const std::wstring wideTemp = WidePath(temp);
    const std::wstring wideTarget = WidePath(target);
    if (!existed || GetFileAttributesW(wideTarget.c_str()) == INVALID_FILE_ATTRIBUTES) {
        if (MoveFileExW(wideTemp.c_str(), wideTarget.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return true;
        *code = GetLastError();
        return false;
    }
    const std::string backup = NameBeside(target, "old");
    const std::wstring wideBackup = WidePath(backup);
    for (int attempt = 0; attempt < kInUseAttempts; ++attempt) {
        if (attempt > 0)
            std::this_thread::sleep_for(kInUsePause);
        if (ReplaceFileW(wideTarget.c_str(), wideTemp.c_str(), wideBackup.c_str(), REPLACEFILE_IGNORE_MERGE_ERRORS,
                         nullptr, nullptr)) {
            // The old text under the backup name has done its job.
            for (int tries = 0; tries < kInUseAttempts && !DeleteFileW(wideBackup.c_str()); ++tries)
                std::this_thread::sleep_for(kInUsePause);
            return true;
        }
        *code = GetLastError();
        if (*code == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) {
            // The old file went to the backup name and the new one could not
            // follow into its place: the old one goes back.
            MoveFileExW(wideBackup.c_str(), wideTarget.c_str(), MOVEFILE_WRITE_THROUGH);
        }
        if (!IsInUseError(*code))
            return false;
    }
    return false;
}

}  // namespace

bool IsReadOnlyFile(const std::string& path)
{
    const std::wstring wide = WidePath(ResolveLinks(path));
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    if (attributes & FILE_ATTRIBUTE_READONLY)
        return true;
    // Opening for writing changes nothing; only a refusal of access counts,
    // not another program holding the file.
    HANDLE h = CreateFileW(wide.c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        CloseHandle(h);
        return false;
    }
    return GetLastError() == ERROR_ACCESS_DENIED;
}

bool CanReplaceFile(const std::string& path, std::string* error)
{
    bool exists = false;
    return !IsBrokenLink(path, error) && CheckTarget(ResolveLinks(path), path, &exists, error);
}

void PendingReplacement::Discard()
{
    if (handle_ == kNoHandle)
        return;
    // Marked for deletion while it waits: closing it removes it.
    HANDLE h = AsHandle(handle_);
    SetDeleteOnClose(h, true);
    CloseHandle(h);
    handle_ = kNoHandle;
    if (!tempPath_.empty())
        DeleteFileW(WidePath(tempPath_).c_str());
    tempPath_.clear();
}

bool PendingReplacement::Flush(std::string* error)
{
    if (handle_ == kNoHandle) {
        SetError(error, path_, "no replacement is pending");
        return false;
    }
    if (flushed_)
        return true;
    if (!FlushFileBuffers(AsHandle(handle_))) {
        const DWORD code = GetLastError();
        Discard();
        SetWindowsError(error, path_, code);
        return false;
    }
    flushed_ = true;
    return true;
}

bool PendingReplacement::Name(std::string* error)
{
    // The temporary file has had its name since it was made.
    return Flush(error);
}

bool PendingReplacement::Commit(std::string* error)
{
    if (!Flush(error))
        return false;
    HANDLE h = AsHandle(handle_);
    if (!SetDeleteOnClose(h, false)) {
        const DWORD code = GetLastError();
        Discard();
        SetWindowsError(error, path_, code);
        return false;
    }
    const bool closed = CloseHandle(h) != 0;
    DWORD code = closed ? 0 : GetLastError();
    handle_ = kNoHandle;  // closed either way
    // A folder put in the file's place meanwhile: ReplaceFileW would move it
    // away to the backup name (wine does), so it is refused here.
    const DWORD now = GetFileAttributesW(WidePath(target_).c_str());
    const bool folderNow = now != INVALID_FILE_ATTRIBUTES && (now & FILE_ATTRIBUTE_DIRECTORY);
    if (!closed || folderNow || !PutInPlace(tempPath_, target_, existed_, &code)) {
        DeleteFileW(WidePath(tempPath_).c_str());
        tempPath_.clear();
        if (closed && folderNow)
            SetError(error, path_, "is a directory, not a file");
        else if (IsInUseError(code))
            SetError(error, path_, kInUse);
        else
            SetWindowsError(error, path_, code);
        return false;
    }
    tempPath_.clear();
    return true;
}

bool PrepareReplaceFile(const std::string& path, const TextPieceSource& next, PendingReplacement& pending,
                        std::string* error)
{
    pending.Discard();
    if (IsBrokenLink(path, error))
        return false;
    // The temporary file goes beside the link's final target, which the
    // rename then replaces: the link stays a link.
    const std::string target = ResolveLinks(path);
    bool exists = false;
    if (!CheckTarget(target, path, &exists, error))
        return false;

    std::string tempPath;
    HANDLE h = INVALID_HANDLE_VALUE;
    DWORD code = 0;
    for (int attempt = 0; attempt < 100 && h == INVALID_HANDLE_VALUE; ++attempt) {
        tempPath = NameBeside(target, "tmp");
        h = CreateFileW(WidePath(tempPath).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
        code = h == INVALID_HANDLE_VALUE ? GetLastError() : 0;
        if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS)
            break;
    }
    if (h == INVALID_HANDLE_VALUE) {
        SetWindowsError(error, path, code);
        return false;
    }
    // Where the file system cannot mark it, the temporary file is removed on
    // every error path instead.
    SetDeleteOnClose(h, true);
    if (!WritePiecesBuffered(next, [h, &code](std::string_view run) { return WriteAll(h, run, &code); })) {
        CloseHandle(h);
        DeleteFileW(WidePath(tempPath).c_str());
        SetWindowsError(error, path, code);
        return false;
    }
    pending.handle_ = FromHandle(h);
    pending.path_ = path;
    pending.target_ = target;
    pending.tempPath_ = tempPath;
    pending.flushed_ = false;
    pending.existed_ = exists;
    return true;
}

std::vector<std::string> RemoveReplacementLeftovers(const std::string& path)
{
    std::vector<std::string> removed;
    const std::string target = ResolveLinks(path);
    const std::string fileName = FileNameOf(target);
    const std::string folder = RemoveLastComponent(target);
    const std::string pattern = "." + fileName + ".tmp-*";
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(WidePath(folder.empty() ? pattern : CombinePath(folder, pattern)).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return removed;
    do {
        const std::string name = Utf8(found.cFileName);
        if (!IsReplacementTempName(name, fileName) ||
            (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
            continue;
        const std::string leftover = folder.empty() ? name : CombinePath(folder, name);
        if (DeleteFileW(WidePath(leftover).c_str()))
            removed.push_back(leftover);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return removed;
}
