#include "platform/Process.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/Path.h"
#include "platform/PlatformSupport.h"
#include "platform/win32/Win32Support.h"

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

std::string ExecutablePath()
{
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0)
            return std::string();
        // A path that does not fit is cut and n equals the buffer size, so only a smaller n is a
        // whole path. The buffer grows from 260 to 520, 1040 and so on until it fits.
        if (n < buffer.size()) {
            buffer.resize(n);
            break;
        }
        buffer.resize(buffer.size() * 2);
    }
    // "\\?\UNC\server\share" becomes "\\server\share" and "\\?\C:\x" becomes "C:\x". Other "\\?\"
    // forms, such as a volume name, keep the prefix because they mean nothing without it.
    if (buffer.rfind(L"\\\\?\\UNC\\", 0) == 0)
        buffer = L"\\\\" + buffer.substr(8);
    else if (buffer.rfind(L"\\\\?\\", 0) == 0 && buffer.size() >= 6 && buffer[5] == L':')
        buffer = buffer.substr(4);
    return Utf8(buffer);
}

std::string AbsoluteFromWorkingFolder(std::string_view path)
{
    if (IsAbsolutePath(path))
        return NormalizePath(path);
    const std::wstring wide = Wide(path.empty() ? std::string_view(".") : path);
    // The system's rules, which also know "\dir" (the working folder's
    // drive) and "D:dir" (the working folder of drive D).
    const DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (n == 0)
        return NormalizePath(path);
    std::wstring full(n, L'\0');
    const DWORD got = GetFullPathNameW(wide.c_str(), n, full.data(), nullptr);
    // The first call counts the terminating null, the second does not, so success means got < n. A
    // larger value means that the working folder changed between the calls and the path no longer
    // fits.
    if (got == 0 || got >= n)
        return NormalizePath(path);
    full.resize(got);
    // GetFullPathNameW drops a trailing separator's meaning only in text;
    // keep what the caller wrote.
    std::string absolute = NormalizePath(Utf8(full));
    if (EndsWithSeparator(path) && !EndsWithSeparator(absolute) && FileNameOf(path) != "." && FileNameOf(path) != "..")
        absolute.push_back(PathSeparator());
    return absolute;
}

std::string EnvironmentValue(const char* name)
{
    const std::wstring wideName = Wide(name);
    const DWORD n = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
    // An unset variable gives 0 here; one set to nothing gives 1 for the null, then 0 below. Both
    // come back as an empty string.
    if (n == 0)
        return std::string();
    std::wstring value(n, L'\0');
    const DWORD got = GetEnvironmentVariableW(wideName.c_str(), value.data(), n);
    if (got == 0 || got >= n)
        return std::string();
    value.resize(got);
    return Utf8(value);
}

std::string UserSettingsRoot()
{
    const std::string appData = EnvironmentValue("APPDATA");
    // A relative value is dropped, since settings would otherwise move with the working folder.
    return IsAbsolutePath(appData) ? appData : std::string();
}

bool IsSystemProgramFolder(const std::string&)
{
    return false;
}

bool IsInstalledProgramFolder(const std::string& folder)
{
    const std::string local = EnvironmentValue("LOCALAPPDATA");
    const std::string roots[] = {
        local.empty() ? std::string() : CombinePath(local, "Programs"),
        EnvironmentValue("ProgramFiles"),
        EnvironmentValue("ProgramFiles(x86)"),
        EnvironmentValue("ProgramW6432"),
    };
    const std::string path = ToHostSeparators(folder);
    for (std::string root : roots) {
        if (!IsAbsolutePath(root))
            continue;
        root = ToHostSeparators(root);
        // Without its closing separators the root ends just where the test below looks for a '\'.
        while (EndsWithSeparator(root))
            root.pop_back();
        if (root.empty() || root.back() == ':')
            continue;  // a drive root would take in every program
        // The root must end at a component boundary. "C:\Program Files" has 16 characters:
        // "C:\Program Files\App" has '\' at index 16 and matches, "C:\Program Files (x86)\App" has
        // a space there and needs its own root.
        if (path.size() >= root.size() && SameTextIgnoringCase(std::string_view(path).substr(0, root.size()), root) &&
            (path.size() == root.size() || path[root.size()] == '\\'))
            return true;
    }
    return false;
}

std::vector<std::string> CommandLineArguments(int argc, char** argv)
{
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    // argv is in the process's ANSI code page, which may lack some characters, so it serves only
    // when the wide command line cannot be split.
    if (!wide)
        return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> arguments;
    arguments.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        arguments.push_back(Utf8(wide[i]));
    // The array and its strings are one block, freed by this single call.
    LocalFree(wide);
    return arguments;
}

namespace {

// The code page to restore at exit; 0 while nothing was changed.
UINT g_consoleCodePage = 0;

void RestoreConsoleCodePage()
{
    if (g_consoleCodePage != 0)
        SetConsoleOutputCP(g_consoleCodePage);
}

}  // namespace

void ReportFileSizeLimitAsErrors()
{
}

void PrepareStandardStreams()
{
    // The bytes as the program wrote them: "\n" stays "\n" (a diff or JSON
    // read by a script is exact), and a console shows UTF-8.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    const UINT current = GetConsoleOutputCP();
    if (current != 0 && current != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) {
        // The console outlives the program: its code page goes back.
        g_consoleCodePage = current;
        std::atexit(RestoreConsoleCodePage);
    }
    TakeOverStandardOutput();
}

namespace {

// The errno value FlushStandardOutput tells by. A pipe whose reader left
// says ERROR_NO_DATA ("the pipe is being closed"; wine says
// ERROR_PIPE_NOT_CONNECTED), which the C runtime would make EINVAL.
int ErrnoOfWindowsError(DWORD code)
{
    switch (code) {
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
    case ERROR_PIPE_NOT_CONNECTED:
        return EPIPE;
    case ERROR_INVALID_HANDLE:
        return EBADF;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
        return EACCES;
    default:
        return EIO;
    }
}

// A console takes characters: the text goes to it as UTF-16 in whole, so
// that it shows every character whatever its code page, and however the
// C runtime would have cut the bytes.
bool WriteConsoleText(HANDLE console, std::string_view text, int* error)
{
    const std::wstring wide = Wide(text);
    const wchar_t* data = wide.data();
    size_t left = wide.size();
    while (left > 0) {
        // Older consoles take at most about 64 KiB in one call.
        const DWORD piece = left > 16384 ? 16384 : static_cast<DWORD>(left);
        DWORD written = 0;
        if (!WriteConsoleW(console, data, piece, &written, nullptr)) {
            *error = ErrnoOfWindowsError(GetLastError());
            return false;
        }
        if (written == 0) {
            *error = EIO;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

}  // namespace

bool WriteStandardStream(StandardStream stream, const char* data, size_t size, int* error)
{
    // Through the C runtime's descriptor: the console program may have
    // reopened stdout on the console since.
    const int fd = _fileno(stream == StandardStream::Output ? stdout : stderr);
    const HANDLE handle = fd >= 0 ? reinterpret_cast<HANDLE>(_get_osfhandle(fd)) : INVALID_HANDLE_VALUE;
    DWORD mode = 0;
    if (handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode))
        return WriteConsoleText(handle, std::string_view(data, size), error);
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr) {
        *error = EBADF;
        return false;
    }
    // Anything else (a file, a pipe) gets the UTF-8 bytes as they are.
    while (size > 0) {
        const DWORD piece = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!WriteFile(handle, data, piece, &written, nullptr)) {
            *error = ErrnoOfWindowsError(GetLastError());
            return false;
        }
        if (written == 0) {
            *error = EIO;
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

void ZeroFillMemory(void* data, size_t size)
{
    // Heap memory cannot be handed back piecewise here; it is written.
    std::memset(data, 0, size);
}

void* AllocateZeroedMemory(size_t size)
{
    return std::calloc(1, size);
}

// Pairs with the calloc in AllocateZeroedMemory; the size is not needed here.
void FreeZeroedMemory(void* data, size_t)
{
    std::free(data);
}

bool RunInPlaceOfThisProcess(const std::string& program, const std::vector<std::string>&, std::string* error)
{
    SetError(error, program, "a Windows process cannot be replaced by another program");
    return false;
}

std::string SystemErrorText(int errorNumber)
{
    // Takes errno values; Win32 codes go through WindowsErrorText instead.
    char buf[256];
    if (strerror_s(buf, sizeof buf, errorNumber) != 0)
        return "error " + std::to_string(errorNumber);
    return std::string(buf);
}

std::string NoSuchFileText()
{
    return WindowsErrorText(ERROR_FILE_NOT_FOUND);
}
