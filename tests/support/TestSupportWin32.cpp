// The Windows side of the test helpers.
#include "support/TestSupport.h"

#include <cstdio>
#include <stdexcept>

#include "platform/Platform.h"
#include "platform/win32/Win32Support.h"

namespace fs = std::filesystem;

std::string JoinPath(const std::string& folder, const std::string& relative)
{
    return folder + PathSeparator() + ToHostSeparators(relative);
}

// "/opt/tool" becomes "C:\opt\tool", while "../x" has no root to replace and becomes "..\x". An
// empty text stays empty.
std::string HostPath(const std::string& posixStyle)
{
    if (!posixStyle.empty() && posixStyle[0] == '/')
        return "C:" + ToHostSeparators(posixStyle);
    return ToHostSeparators(posixStyle);
}

bool MakeSymlink(const std::string& target, const std::string& link)
{
    std::error_code ec;
    // Windows fixes at creation whether a link is to a folder or to a file. A relative target is
    // looked up from the link's own folder, as the link will be resolved; an absolute one replaces
    // that folder in the "/" expression. A target that does not exist yet gives a file link.
    const DWORD kind =
        fs::is_directory(FsPath(link).parent_path() / FsPath(target), ec) ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0;
    // Wine 8 answers success and makes nothing: only what is there counts.
    CreateSymbolicLinkW(FsPath(link).wstring().c_str(), FsPath(ToHostSeparators(target)).wstring().c_str(),
                        kind | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
    return IsSymlink(link);
}

bool IsSymlink(const std::string& path)
{
    // The attributes are those of the link itself, not of its target, so a dangling link is still
    // found.
    const DWORD attributes = GetFileAttributesW(FsPath(path).wstring().c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

std::string ThisProcessAsHolder()
{
    return FileNameOf(ExecutablePath()) + " (process " + std::to_string(GetCurrentProcessId()) + ")";
}

void SetEnvironmentEntry(const std::string& name, const char* value)
{
    // The program reads its environment through GetEnvironmentVariableW.
    SetEnvironmentVariableW(FsPath(name).wstring().c_str(), value ? FsPath(value).wstring().c_str() : nullptr);
}

namespace {

std::wstring WideOf(const std::string& utf8)
{
    return FsPath(utf8).wstring();
}

// One argument quoted so that CommandLineToArgvW gives it back as it is.
void AppendQuoted(std::wstring& line, const std::wstring& argument)
{
    // An empty argument must go through the quoting below: written bare, it would vanish from the
    // command line and shift the ones after it.
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        line += argument;
        return;
    }
    line.push_back(L'"');
    for (size_t i = 0;; ++i) {
        // Backslashes are special only in front of a quote, so each run is counted first and
        // written once the character after it is known.
        size_t backslashes = 0;
        while (i < argument.size() && argument[i] == L'\\') {
            ++i;
            ++backslashes;
        }
        if (i == argument.size()) {
            line.append(backslashes * 2, L'\\');
            break;
        }
        // A run before a quote is doubled, plus one backslash to escape the quote itself: one
        // backslash and a quote become three backslashes and a quote. Before other characters the
        // run stays as it is.
        if (argument[i] == L'"')
            line.append(backslashes * 2 + 1, L'\\');
        else
            line.append(backslashes, L'\\');
        line.push_back(argument[i]);
    }
    line.push_back(L'"');
}

// A file that the child writes its output to, read back afterwards: large
// outputs cannot block the child.
struct OutputFile {
    std::wstring path;
    HANDLE handle = INVALID_HANDLE_VALUE;
    explicit OutputFile(const wchar_t* kind)
    {
        wchar_t folder[MAX_PATH + 1];
        GetTempPathW(MAX_PATH, folder);
        wchar_t name[MAX_PATH + 1];
        // With 0 as the number, this picks an unused name and creates an empty file to hold it,
        // which is why the file is opened with CREATE_ALWAYS below.
        GetTempFileNameW(folder, kind, 0, name);
        path = name;
        // TRUE makes the handle inheritable; without it the child could not write through the
        // handle that RunProcess passes on.
        SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
        // Gone with the last handle, the child's copy included (deleting it
        // by name after closing ours left it behind under wine).
        handle = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (handle == INVALID_HANDLE_VALUE)
            throw std::runtime_error("cannot create a file for a child's output");
    }
    ~OutputFile()
    {
        CloseHandle(handle);
        DeleteFileW(path.c_str());
    }
    std::string Read()
    {
        std::string data;
        // The inherited handle shares its file position with this one, so after the child's writes
        // it stands at the end. Call this once the child has ended, or the output may be
        // incomplete.
        SetFilePointer(handle, 0, nullptr, FILE_BEGIN);
        char buf[4096];
        DWORD n = 0;
        while (ReadFile(handle, buf, sizeof buf, &n, nullptr) && n > 0)
            data.append(buf, n);
        return data;
    }
};

// The environment block for the child: this process's, with the changes.
std::wstring EnvironmentBlock(const std::vector<std::string>& changes)
{
    std::vector<std::wstring> entries;
    wchar_t* block = GetEnvironmentStringsW();
    // The block is a run of null-terminated strings closed by an empty one, where the loop stops.
    for (const wchar_t* p = block; *p; p += wcslen(p) + 1)
        entries.emplace_back(p);
    FreeEnvironmentStringsW(block);
    for (const std::string& change : changes) {
        const std::wstring wide = WideOf(change);
        const size_t eq = wide.find(L'=');
        const std::wstring name = wide.substr(0, eq);
        for (auto it = entries.begin(); it != entries.end();) {
            // Names are compared without case, as Windows does. Including the "=" keeps a change
            // to PATH from also removing PATHEXT.
            if (_wcsnicmp(it->c_str(), (name + L"=").c_str(), name.size() + 1) == 0)
                it = entries.erase(it);
            else
                ++it;
        }
        // "NAME=" and a bare "NAME" add nothing back, which leaves the variable unset.
        if (eq != std::wstring::npos && eq + 1 < wide.size())
            entries.push_back(wide);
    }
    std::wstring out;
    for (const std::wstring& e : entries) {
        out += e;
        out.push_back(L'\0');
    }
    // The extra null is the empty string that ends the block.
    out.push_back(L'\0');
    return out;
}

}  // namespace

FileState StateOf(const std::string& path)
{
    FileState state;
    // Asking only for attributes, and sharing everything, lets this open a file that others have
    // in use. FILE_FLAG_BACKUP_SEMANTICS is needed to open a folder.
    HANDLE h = CreateFileW(WideOf(path).c_str(), FILE_READ_ATTRIBUTES,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return state;
    BY_HANDLE_FILE_INFORMATION info = {};
    if (GetFileInformationByHandle(h, &info)) {
        // The two 32-bit halves form one 64-bit index: high 1 and low 2 give 4294967298.
        state.identity = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
        state.modifiedNs = ((static_cast<int64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                            info.ftLastWriteTime.dwLowDateTime) * 100;
    }
    CloseHandle(h);
    // A folder has no bytes to read, so only its identity and time are filled in.
    if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        state.bytes = ReadFileOrDie(path);
    return state;
}

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& workDir, const std::vector<std::string>& env)
{
    // Both objects must outlive the child and the reads below; their destructors close and remove
    // the files, also when starting the child throws.
    OutputFile out(L"out");
    OutputFile err(L"err");
    std::wstring line;
    // The program comes first on the line because the child takes the first item as its own name.
    AppendQuoted(line, WideOf(program));
    for (const std::string& a : args) {
        line.push_back(L' ');
        AppendQuoted(line, WideOf(a));
    }
    std::wstring environment = EnvironmentBlock(env);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = INVALID_HANDLE_VALUE;
    startup.hStdOutput = out.handle;
    startup.hStdError = err.handle;
    PROCESS_INFORMATION process = {};
    const std::wstring folder = WideOf(workDir);
    // CreateProcessW may write into the command line, so it gets the mutable buffer of `line`. The
    // handles pass to the child only because inheritance is TRUE, and CREATE_UNICODE_ENVIRONMENT
    // is required for a wide block. An empty `workDir` passes null, so the child starts in this
    // process's current folder.
    if (!CreateProcessW(WideOf(program).c_str(), line.data(), nullptr, nullptr, TRUE,
                        CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW, environment.data(),
                        workDir.empty() ? nullptr : folder.c_str(), &startup, &process))
        throw std::runtime_error("cannot start " + program + " (error " + std::to_string(GetLastError()) + ")");
    // Waits without a time limit. The exit code and the output are final only after this; a
    // running process would report STILL_ACTIVE.
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    ProcessResult result;
    // `signal` keeps its 0 here. Codes above the int range turn negative: 0xFFFFFFFF becomes -1.
    result.exitCode = static_cast<int>(code);
    result.out = out.Read();
    result.err = err.Read();
    return result;
}
