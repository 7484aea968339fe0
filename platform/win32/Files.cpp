/*
 * Does file and folder work through the wide-character Windows API and converts text between UTF-8
 * and ANSI code pages. Paths pass through WidePath on their way to the system, and failures come
 * back as a false, empty or zero result, with a message where the caller gave an error string.
 * Both readers get their handle from OpenForReading, which refuses whatever is not a regular file,
 * then loop over ReadSome and close the handle themselves. The conversions accept a text only if
 * converting it back gives exactly what went in.
 */
#include "platform/Files.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "platform/Path.h"
#include "platform/Text.h"
#include "platform/win32/Win32Support.h"

namespace {

// Sharing all three lets other programs go on writing, renaming or deleting the file while it is
// open here. Without the write share, opening would fail whenever another program has the file
// open for writing.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The attributes are those of the last name itself: for a symbolic link the link's own, not its
// target's. An empty path counts as missing without asking the system.
DWORD AttributesOf(const std::string& path)
{
    return path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(WidePath(path).c_str());
}

// Opens a file for reading, as other programs may be using it. Folders,
// devices ("CON", "NUL") and pipes are refused as not regular files.
HANDLE OpenForReading(const std::string& path, std::string* error)
{
    // Asked first because CreateFileW without FILE_FLAG_BACKUP_SEMANTICS refuses a folder with a
    // mere "access denied". A missing path passes here and gets its error from the open below.
    const DWORD attributes = AttributesOf(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        SetError(error, path, "is a directory, not a file");
        return INVALID_HANDLE_VALUE;
    }
    // A program holding the file without sharing it usually lets go within
    // a moment; the same wait as before a replacement calls a file in use.
    HANDLE h = INVALID_HANDLE_VALUE;
    DWORD code = 0;
    // Ten tries with 100 ms between them wait 900 ms at most. Only sharing and lock violations are
    // tried again; success (code 0) and other errors leave the loop at once.
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (attempt > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        h = CreateFileW(WidePath(path).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
        code = h == INVALID_HANDLE_VALUE ? GetLastError() : 0;
        if (code != ERROR_SHARING_VIOLATION && code != ERROR_LOCK_VIOLATION)
            break;
    }
    if (h == INVALID_HANDLE_VALUE) {
        if (code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION)
            SetError(error, path, "in use by another program");
        else
            SetWindowsError(error, path, code);
        return h;
    }
    // Device names open without error, so only the handle's type tells them from a file.
    if (GetFileType(h) != FILE_TYPE_DISK) {
        CloseHandle(h);
        SetError(error, path, "not a regular file");
        return INVALID_HANDLE_VALUE;
    }
    return h;
}

// Reads up to `size` bytes; false with the error code on failure.
bool ReadSome(HANDLE h, char* data, size_t size, size_t* got, DWORD* code)
{
    // ReadFile takes a 32-bit count: a request of exactly 4 GiB would be cut to 0 and look like
    // the end of the file. Callers must therefore expect fewer bytes than they asked for and loop.
    constexpr size_t kMostAtOnce = size_t{1} << 30;
    DWORD n = 0;
    if (!ReadFile(h, data, static_cast<DWORD>(size < kMostAtOnce ? size : kMostAtOnce), &n, nullptr)) {
        *code = GetLastError();
        return false;
    }
    *got = n;
    // Success with *got at 0 is how the callers learn of the end of the file.
    return true;
}

}  // namespace

std::string ResolveDotSteps(const std::string& path)
{
    // The system's own path rules take ".." as text.
    return NormalizePath(path);
}

std::string ResolvePath(const std::string& base, const std::string& more)
{
    return CombinePath(base, more);
}

std::string FinalPath(const std::string& path)
{
    return ResolveLinks(path);
}

std::string BrokenLinkText(const std::string& path)
{
    // Links of the folders on the way are followed by the system; the last
    // name is looked at without following it.
    const DWORD attributes = AttributesOf(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return std::string();
    // This open follows the link, as FILE_FLAG_OPEN_REPARSE_POINT is not given, so success proves
    // that the target exists. Access 0 asks for no right to the contents, and
    // FILE_FLAG_BACKUP_SEMANTICS lets a folder be opened.
    HANDLE h = CreateFileW(WidePath(path).c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                           nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        CloseHandle(h);
        return std::string();
    }
    const DWORD code = GetLastError();
    if (code == ERROR_CANT_RESOLVE_FILENAME)
        return path + ": symbolic link loop";
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND)
        return path + ": dangling symbolic link";
    // Other failures, such as a denied access, do not prove the link broken, so nothing is
    // reported.
    return std::string();
}

// Compares volume serial number and file index instead of text, so different spellings, links and
// hard links of one file match. False also when either path cannot be opened or asked.
bool SamePlace(const std::string& a, const std::string& b)
{
    BY_HANDLE_FILE_INFORMATION info[2];
    const std::string* paths[2] = {&a, &b};
    for (int i = 0; i < 2; ++i) {
        HANDLE h = CreateFileW(WidePath(*paths[i]).c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            return false;
        const bool known = GetFileInformationByHandle(h, &info[i]) != 0;
        CloseHandle(h);
        if (!known)
            return false;
    }
    return info[0].dwVolumeSerialNumber == info[1].dwVolumeSerialNumber &&
           info[0].nFileIndexHigh == info[1].nFileIndexHigh && info[0].nFileIndexLow == info[1].nFileIndexLow;
}

bool PathExists(const std::string& path)
{
    // A link counts as existing even when its target is gone.
    return AttributesOf(path) != INVALID_FILE_ATTRIBUTES;
}

bool IsDirectory(const std::string& path)
{
    const DWORD attributes = AttributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

unsigned long long PathSize(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (path.empty() || !GetFileAttributesExW(WidePath(path).c_str(), GetFileExInfoStandard, &data))
        return 0;
    // The size comes in two halves: high 1 and low 5 make 4294967301. The 0 returned above for a
    // failure looks the same as an empty file's size.
    return (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

bool CreateDirectories(const std::string& path, std::string* error)
{
    if (path.empty()) {
        SetError(error, path, "empty folder path");
        return false;
    }
    if (IsDirectory(path))
        return true;
    // Missing parents are made first, by recursion: with only "a" there, "a/b/c" makes "a/b" and
    // then itself. Comparing parent with path ends the recursion where no component is left to
    // remove.
    const std::string parent = RemoveLastComponent(path);
    if (!parent.empty() && parent != path && !PathExists(parent)) {
        if (!CreateDirectories(parent, error))
            return false;
    }
    if (!CreateDirectoryW(WidePath(path).c_str(), nullptr)) {
        const DWORD code = GetLastError();
        // Another program may have made the folder since the check above. A file of that name
        // gives the same code, so IsDirectory decides.
        if (code == ERROR_ALREADY_EXISTS && IsDirectory(path))
            return true;
        SetWindowsError(error, path, code);
        return false;
    }
    return true;
}

// Calls allocate once with the file's size, even when that is 0, and takes null as a failure; the
// memory stays the caller's. *size remains 0 unless the whole file was read.
bool ReadWholeFileInto(const std::string& path, const std::function<char*(size_t size)>& allocate, size_t* size,
                       std::string* error, const std::function<void(const char* data, size_t n)>& piece)
{
    *size = 0;
    HANDLE h = OpenForReading(path, error);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    // Callers build the cause before this runs, so CloseHandle cannot overwrite the last error it
    // is made from.
    auto fail = [&](std::string_view cause) {
        CloseHandle(h);
        SetError(error, path, cause);
        return false;
    };
    LARGE_INTEGER length;
    if (!GetFileSizeEx(h, &length))
        return fail(WindowsErrorText(GetLastError()));
    const size_t expected = static_cast<size_t>(length.QuadPart);
    char* data = allocate(expected);
    if (!data)
        return fail("not enough memory to load the file");
    size_t done = 0;
    DWORD code = 0;
    while (done < expected) {
        size_t got = 0;
        // With a piece callback the reads are kept short, so that it gets the data as it arrives.
        // Pieces already handed on are not taken back if a later read fails.
        const size_t want = piece ? std::min(expected - done, READ_PIECE_SIZE) : expected - done;
        if (!ReadSome(h, data + done, want, &got, &code))
            return fail(WindowsErrorText(code));
        if (got == 0)
            break;
        if (piece)
            piece(data + done, got);
        done += got;
    }
    // One byte beyond the expected end shows whether the file grew. Of an expected 100 bytes, a
    // file cut to 60 leaves done at 60, and one grown to 101 sets extra to 1; both fail.
    char probe;
    size_t extra = 0;
    if (!ReadSome(h, &probe, 1, &extra, &code))
        return fail(WindowsErrorText(code));
    if (done != expected || extra != 0)
        return fail("could not be read whole (it changed while being read, or a read failed)");
    CloseHandle(h);
    *size = done;
    return true;
}

bool ReadFileInPieces(const std::string& path, size_t pieceSize, const std::function<bool(std::string_view)>& take,
                      std::string* error)
{
    HANDLE h = OpenForReading(path, error);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    // Not cleared first: every byte handed on was read into it.
    const size_t room = pieceSize > 0 ? pieceSize : 1;
    // The room is at least one byte, since a read of 0 bytes would look like the end of the file.
    const std::unique_ptr<char[]> piece(new char[room]);
    for (;;) {
        size_t got = 0;
        DWORD code = 0;
        if (!ReadSome(h, piece.get(), room, &got, &code)) {
            CloseHandle(h);
            SetWindowsError(error, path, code);
            return false;
        }
        // A false from take ends the reading early but is no error: the result is still true. The
        // view is valid only during the call, as the next read overwrites the buffer.
        if (got == 0 || !take(std::string_view(piece.get(), got)))
            break;
    }
    CloseHandle(h);
    return true;
}

bool MoveFile(const std::string& from, const std::string& to, std::string* error)
{
    // MOVEFILE_COPY_ALLOWED is left out, so a move to another volume fails instead of turning into
    // a copy and a delete.
    if (!MoveFileExW(WidePath(from).c_str(), WidePath(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        SetWindowsError(error, from, GetLastError());
        return false;
    }
    return true;
}

bool CanCreateFilesIn(const std::string& folder)
{
    // Access control lists decide, and only trying tells: a file that is
    // gone again when its handle closes.
    if (!IsDirectory(folder))
        return false;
    // The process id keeps programs apart and the counter keeps threads and repeated tries apart.
    static std::atomic<unsigned> serial{0};
    for (int attempt = 0; attempt < 10; ++attempt) {
        const std::string name = ".ravel_tool-write-check-" + std::to_string(GetCurrentProcessId()) + "-" +
                                 std::to_string(serial.fetch_add(1));
        // CREATE_NEW must stay: opening an existing file with FILE_FLAG_DELETE_ON_CLOSE would
        // delete it.
        HANDLE h = CreateFileW(WidePath(CombinePath(folder, name)).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            CloseHandle(h);
            return true;
        }
        // A name already taken says nothing about the folder's rights, so the next number is
        // tried; another error is the answer.
        if (GetLastError() != ERROR_FILE_EXISTS)
            return false;
    }
    return false;
}

namespace {

// The system counts in ints.
constexpr size_t kMostConverted = 0x3FFFFFFF;

// Bytes in a code page as UTF-16; false where the system has no such code
// page. Bytes that are no text in it become U+FFFD.
bool CodePageToWide(std::string_view bytes, UINT page, std::wstring& wide)
{
    wide.clear();
    if (bytes.empty())
        return true;
    if (bytes.size() > kMostConverted)
        return false;
    const int size = static_cast<int>(bytes.size());
    // The first call only counts the units, and the second must produce just as many.
    const int units = MultiByteToWideChar(page, 0, bytes.data(), size, nullptr, 0);
    if (units <= 0)
        return false;
    wide.resize(static_cast<size_t>(units));
    return MultiByteToWideChar(page, 0, bytes.data(), size, wide.data(), units) == units;
}

// UTF-16 in a code page; false when a character has no form in it (no
// best-fit stand-ins: "é" never becomes "e").
bool WideToCodePage(std::wstring_view wide, UINT page, std::string& bytes)
{
    bytes.clear();
    if (wide.empty())
        return true;
    if (wide.size() > kMostConverted)
        return false;
    const int units = static_cast<int>(wide.size());
    BOOL usedDefault = FALSE;
    DWORD flags = WC_NO_BEST_FIT_CHARS;
    BOOL* usedDefaultOut = &usedDefault;
    // usedDefault tells of a character replaced by the default one, as "Ж" would be in code page
    // 1252.
    int size = WideCharToMultiByte(page, flags, wide.data(), units, nullptr, 0, nullptr, usedDefaultOut);
    if (size <= 0 && GetLastError() == ERROR_INVALID_FLAGS) {
        // Code pages such as UTF-8 take neither; the way back checks them.
        flags = 0;
        usedDefaultOut = nullptr;
        size = WideCharToMultiByte(page, flags, wide.data(), units, nullptr, 0, nullptr, nullptr);
    }
    if (size <= 0 || usedDefault)
        return false;
    bytes.resize(static_cast<size_t>(size));
    if (WideCharToMultiByte(page, flags, wide.data(), units, bytes.data(), size, nullptr, usedDefaultOut) != size ||
        usedDefault)
        return false;
    // What has no exact form may still come out as something else.
    std::wstring back;
    // In UTF-8, for instance, a lone surrogate is written as U+FFFD and so differs on the way
    // back. bytes may be filled even when the result is false.
    return CodePageToWide(bytes, page, back) && back == wide;
}

}  // namespace

unsigned SystemAnsiCodePage()
{
    // The system locale's, which a manifest's activeCodePage does not
    // change, as it changes GetACP() for this program.
    DWORD page = 0;
    // With LOCALE_RETURN_NUMBER the number is written straight into page, but the room is still
    // counted in wchar_t: 4 / 2 = 2.
    const int units = sizeof page / sizeof(wchar_t);
    if (GetLocaleInfoEx(LOCALE_NAME_SYSTEM_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER,
                        reinterpret_cast<LPWSTR>(&page), units) > 0 && page != 0)
        return page;
    // Wine 8 knows no LOCALE_NAME_SYSTEM_DEFAULT; the identifier form asks the same.
    if (GetLocaleInfoW(LOCALE_SYSTEM_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER,
                       reinterpret_cast<LPWSTR>(&page), units) > 0 && page != 0)
        return page;
    return 0;
}

bool AnsiToUtf8(std::string_view bytes, std::string& out, unsigned codePage, std::string* name)
{
    const UINT page = codePage == 0 ? SystemAnsiCodePage() : codePage;
    if (name)
        *name = "ANSI code page " + std::to_string(page);
    // Zero must not reach the conversion calls, which take it as CP_ACP, this program's own code
    // page.
    if (page == 0)
        return false;
    std::wstring wide;
    std::string back;
    // In code page 1252 the byte 0xE9 becomes "é" and then 0xE9 again, so it passes. On failure
    // out keeps its old value, though name is already set.
    if (!CodePageToWide(bytes, page, wide) || !WideToCodePage(wide, page, back) || back != bytes)
        return false;
    out = Utf8(wide);
    return true;
}

// Unlike in AnsiToUtf8, code page 0 is refused here and does not stand for the system's.
bool Utf8ToAnsi(std::string_view text, std::string& out, unsigned codePage)
{
    if (codePage == 0 || FirstNotUtf8(text) != std::string_view::npos)
        return false;
    // A local string, because WideToCodePage may leave bytes behind when it fails; out changes
    // only on success.
    std::string bytes;
    if (!WideToCodePage(Wide(text), codePage, bytes))
        return false;
    out = std::move(bytes);
    return true;
}
