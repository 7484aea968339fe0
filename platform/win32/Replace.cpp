#include "platform/Replace.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>
#include <thread>

#include "platform/Files.h"
#include "platform/Path.h"
#include "platform/win32/Win32Support.h"

#include <aclapi.h>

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

#ifndef FILE_RENAME_FLAG_POSIX_SEMANTICS
#define FILE_RENAME_FLAG_REPLACE_IF_EXISTS 0x00000001
#define FILE_RENAME_FLAG_POSIX_SEMANTICS 0x00000002
#endif

// Renames the open file `h` over `target` in one step. With POSIX semantics
// (Windows 10 1607 and later, on NTFS) a target that other programs hold
// open with delete sharing (a compiler reading it, another run checking it)
// is replaced all the same; elsewhere the classic rename is used.
bool RenameOver(HANDLE h, const std::wstring& target, DWORD* code)
{
    // FILE_RENAME_INFO with its Windows 10 flags in place of ReplaceIfExists.
    struct RenameInfo {
        DWORD flags;
        HANDLE root;
        DWORD length;
        WCHAR name[1];
    };
    std::vector<char> buffer(offsetof(RenameInfo, name) + (target.size() + 1) * sizeof(WCHAR));
    RenameInfo* info = reinterpret_cast<RenameInfo*>(buffer.data());
    info->root = nullptr;
    info->length = static_cast<DWORD>(target.size() * sizeof(WCHAR));
    std::memcpy(info->name, target.c_str(), (target.size() + 1) * sizeof(WCHAR));
    info->flags = FILE_RENAME_FLAG_REPLACE_IF_EXISTS | FILE_RENAME_FLAG_POSIX_SEMANTICS;
    // FileRenameInfoEx, which the headers name only for Windows 10 builds.
    constexpr auto kRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);
    if (SetFileInformationByHandle(h, kRenameInfoEx, info, static_cast<DWORD>(buffer.size())))
        return true;
    *code = GetLastError();
    if (*code != ERROR_INVALID_PARAMETER && *code != ERROR_NOT_SUPPORTED && *code != ERROR_INVALID_FUNCTION &&
        *code != ERROR_CALL_NOT_IMPLEMENTED)
        return false;
    info->flags = TRUE;  // ReplaceIfExists
    if (SetFileInformationByHandle(h, FileRenameInfo, info, static_cast<DWORD>(buffer.size())))
        return true;
    *code = GetLastError();
    return false;
}

// Whether a refused rename over the target was for another program holding
// it (open without delete sharing, or, for the classic rename, open at all).
bool HeldByAnother(const std::wstring& target)
{
    HANDLE probe = CreateFileW(target.c_str(), DELETE, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
    if (probe != INVALID_HANDLE_VALUE) {
        CloseHandle(probe);
        return true;
    }
    return IsInUseError(GetLastError());
}

// Puts the temporary file (open as `h`, with the old file's facts already)
// in the target's place by one rename over it, so that the name holds the
// old text or the new one at every moment: another program opening the file
// meanwhile (a second run, a compiler) never finds it missing. (ReplaceFileW
// moves the old file away first when given a backup name, and without one
// may fail with the old file gone; a two-file generation puts a file back by
// replacing it once more, so it needs no backup.) On failure both stay as
// they were.
bool PutInPlace(HANDLE h, const std::string& target, DWORD* code)
{
    const std::wstring wideTarget = WidePath(target);
    // Readers hold the file for moments (the classic rename cannot replace
    // it meanwhile): tried more often, as long in all.
    constexpr int kAttempts = kInUseAttempts * 10;
    const auto pause = kInUsePause / 10;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (attempt > 0)
            std::this_thread::sleep_for(pause);
        if (RenameOver(h, wideTarget, code)) {
            FlushFileBuffers(h);
            return true;
        }
        if (*code == ERROR_ACCESS_DENIED && HeldByAnother(wideTarget))
            *code = ERROR_SHARING_VIOLATION;
        if (!IsInUseError(*code))
            return false;
    }
    return false;
}

std::string FactWarning(const std::string& path, const std::string& fact, DWORD code)
{
    return path + ": " + fact + " could not be kept: " + WindowsErrorText(code);
}

// The attributes a replacement carries over; read-only files are refused,
// and the archive mark is the system's to set on a changed file.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// The old file's named streams (a download's Zone.Identifier, say), copied
// to the same names of the new file.
void KeepNamedStreams(const std::string& target, HANDLE tempHandle, const std::string& temp,
                      const std::string& shownPath, std::vector<std::string>* warnings)
{
    WIN32_FIND_STREAM_DATA stream;
    HANDLE search = FindFirstStreamW(WidePath(target).c_str(), FindStreamInfoStandard, &stream, 0);
    if (search == INVALID_HANDLE_VALUE)
        return;  // none, or a file system without them
    // A file waiting to be deleted opens no stream.
    bool unmarked = false;
    do {
        // "::$DATA" is the file's text; the others are ":<name>:$DATA".
        const std::wstring name = stream.cStreamName;
        if (name == L"::$DATA")
            continue;
        const std::string fact = "named stream " + Utf8(name);
        if (!unmarked)
            unmarked = SetDeleteOnClose(tempHandle, false);
        HANDLE from = CreateFileW((WidePath(target) + name).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                  0, nullptr);
        HANDLE to = from == INVALID_HANDLE_VALUE ? INVALID_HANDLE_VALUE
                                                 : CreateFileW((WidePath(temp) + name).c_str(), GENERIC_WRITE, 0,
                                                               nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD code = to == INVALID_HANDLE_VALUE ? GetLastError() : 0;
        char piece[65536];
        DWORD got = 0;
        while (code == 0) {
            if (!ReadFile(from, piece, sizeof piece, &got, nullptr)) {
                code = GetLastError();
                break;
            }
            if (got == 0)
                break;
            WriteAll(to, std::string_view(piece, got), &code);
        }
        if (to != INVALID_HANDLE_VALUE)
            CloseHandle(to);
        if (from != INVALID_HANDLE_VALUE)
            CloseHandle(from);
        if (code != 0)
            warnings->push_back(FactWarning(shownPath, fact, code));
    } while (FindNextStreamW(search, &stream));
    FindClose(search);
    if (unmarked)
        SetDeleteOnClose(tempHandle, true);
}

// Gives the new file (open as `to`) the old file's attributes, creation time
// and security: the access control list, protected or inheriting as it was,
// and owner and group where the process may set them. What it cannot set is
// one warning each.
void KeepFileFacts(const std::string& target, HANDLE to, const std::string& shownPath,
                   std::vector<std::string>* warnings)
{
    HANDLE from = CreateFileW(WidePath(target).c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (from == INVALID_HANDLE_VALUE) {
        warnings->push_back(FactWarning(shownPath, "attributes and security", GetLastError()));
        return;
    }
    FILE_BASIC_INFO old = {};
    FILE_BASIC_INFO now = {};
    if (!GetFileInformationByHandleEx(from, FileBasicInfo, &old, sizeof old) ||
        !GetFileInformationByHandleEx(to, FileBasicInfo, &now, sizeof now)) {
        warnings->push_back(FactWarning(shownPath, "attributes and creation time", GetLastError()));
    } else {
        FILE_BASIC_INFO set = {};
        set.CreationTime = old.CreationTime;
        set.FileAttributes = (now.FileAttributes & ~kKeptAttributes) | (old.FileAttributes & kKeptAttributes);
        if (set.FileAttributes == 0)
            set.FileAttributes = FILE_ATTRIBUTE_NORMAL;
        if (!SetFileInformationByHandle(to, FileBasicInfo, &set, sizeof set))
            warnings->push_back(FactWarning(shownPath, "attributes and creation time", GetLastError()));
    }

    PSID owner = nullptr;
    PSID group = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    DWORD code = GetSecurityInfo(from, SE_FILE_OBJECT,
                                 OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                 &owner, &group, &dacl, nullptr, &descriptor);
    CloseHandle(from);
    if (code != ERROR_SUCCESS) {
        warnings->push_back(FactWarning(shownPath, "security", code));
        return;
    }
    PSID newOwner = nullptr;
    PSID newGroup = nullptr;
    PSECURITY_DESCRIPTOR newDescriptor = nullptr;
    const bool known = GetSecurityInfo(to, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION,
                                       &newOwner, &newGroup, nullptr, nullptr, &newDescriptor) == ERROR_SUCCESS;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(descriptor, &control, &revision);
    // Inherited entries are the folder's to give: an inheriting list gets
    // them afresh from the folder, as the old file had them.
    const SECURITY_INFORMATION daclInfo =
        DACL_SECURITY_INFORMATION |
        ((control & SE_DACL_PROTECTED) ? PROTECTED_DACL_SECURITY_INFORMATION : UNPROTECTED_DACL_SECURITY_INFORMATION);
    if ((control & SE_DACL_PRESENT) &&
        (code = SetSecurityInfo(to, SE_FILE_OBJECT, daclInfo, nullptr, nullptr, dacl, nullptr)) != ERROR_SUCCESS)
        warnings->push_back(FactWarning(shownPath, "access control list", code));
    if (owner && !(known && newOwner && EqualSid(owner, newOwner)) &&
        (code = SetSecurityInfo(to, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, owner, nullptr, nullptr, nullptr)) !=
            ERROR_SUCCESS)
        warnings->push_back(FactWarning(shownPath, "owner", code));
    if (group && !(known && newGroup && EqualSid(group, newGroup)) &&
        (code = SetSecurityInfo(to, SE_FILE_OBJECT, GROUP_SECURITY_INFORMATION, nullptr, group, nullptr, nullptr)) !=
            ERROR_SUCCESS)
        warnings->push_back(FactWarning(shownPath, "group", code));
    if (newDescriptor)
        LocalFree(newDescriptor);
    LocalFree(descriptor);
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
    // A folder put in the file's place meanwhile is refused, not replaced.
    const DWORD now = GetFileAttributesW(WidePath(target_).c_str());
    const bool folderNow = now != INVALID_FILE_ATTRIBUTES && (now & FILE_ATTRIBUTE_DIRECTORY);
    DWORD code = 0;
    // The mark that removes a dropped temporary file comes off first: it
    // would go with the file into its new place.
    if (folderNow || !SetDeleteOnClose(h, false) || !PutInPlace(h, target_, &code)) {
        if (!folderNow && code == 0)
            code = GetLastError();
        Discard();  // marks it again, and closes it
        if (folderNow)
            SetError(error, path_, "is a directory, not a file");
        else if (IsInUseError(code))
            SetError(error, path_, kInUse);
        else
            SetWindowsError(error, path_, code);
        return false;
    }
    CloseHandle(h);
    handle_ = kNoHandle;
    tempPath_.clear();
    return true;
}

bool PrepareReplaceFile(const std::string& path, const TextPieceSource& next, PendingReplacement& pending,
                        std::string* error)
{
    pending.Discard();
    pending.m_warnings.clear();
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
    // Allowed to take the old file's security. Where the folder does not
    // give the creator the right to change the owner, the new file's owner
    // stays the creator (and a warning says so when that differs).
    DWORD access = GENERIC_READ | GENERIC_WRITE | DELETE | READ_CONTROL | WRITE_DAC | WRITE_OWNER;
    for (int attempt = 0; attempt < 100 && h == INVALID_HANDLE_VALUE; ++attempt) {
        tempPath = NameBeside(target, "tmp");
        h = CreateFileW(WidePath(tempPath).c_str(), access, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        code = h == INVALID_HANDLE_VALUE ? GetLastError() : 0;
        if (code == ERROR_ACCESS_DENIED && (access & WRITE_OWNER)) {
            access &= ~static_cast<DWORD>(WRITE_OWNER);
            continue;
        }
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
    std::vector<std::string> warnings;
    if (exists) {
        KeepFileFacts(target, h, path, &warnings);
        KeepNamedStreams(target, h, tempPath, path, &warnings);
    }
    pending.m_warnings = std::move(warnings);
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
