#include "support/TestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#ifdef _WIN32
#include "platform/win32/Win32Support.h"
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "config/SelectionRules.h"
#include "platform/Platform.h"

namespace fs = std::filesystem;

fs::path FsPath(const std::string& utf8)
{
#if defined(__cpp_char8_t)
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
#else
    return fs::u8path(utf8);
#endif
}

std::string Utf8Of(const fs::path& path)
{
#if defined(__cpp_char8_t)
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
#else
    return path.u8string();
#endif
}

ScratchDir::ScratchDir()
{
    const fs::path base = fs::temp_directory_path();
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, "ravel_test_%012llx",
                      static_cast<unsigned long long>(random() & 0xffffffffffffULL));
        std::error_code ec;
        if (fs::create_directory(base / name, ec)) {
            m_path = NormalizePath(Utf8Of(base / name));
            return;
        }
    }
    throw std::runtime_error("no scratch folder could be made under " + Utf8Of(base));
}

ScratchDir::~ScratchDir()
{
    std::error_code ec;
    const fs::path root = FsPath(m_path);
    // Give back write permission that tests took away, so removal works.
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        std::error_code ignored;
        if (!it->is_symlink())
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(root, ec);
}

std::string ScratchDir::operator/(const std::string& name) const
{
    return JoinPath(m_path, name);
}

std::string JoinPath(const std::string& folder, const std::string& relative)
{
#ifdef _WIN32
    return folder + PathSeparator() + ToHostSeparators(relative);
#else
    return folder + PathSeparator() + relative;
#endif
}

std::string HostPath(const std::string& posixStyle)
{
#ifdef _WIN32
    if (!posixStyle.empty() && posixStyle[0] == '/')
        return "C:" + ToHostSeparators(posixStyle);
    return ToHostSeparators(posixStyle);
#else
    return posixStyle;
#endif
}

bool MakeSymlink(const std::string& target, const std::string& link)
{
#ifdef _WIN32
    std::error_code ec;
    const DWORD kind =
        fs::is_directory(FsPath(link).parent_path() / FsPath(target), ec) ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0;
    // Wine 8 answers success and makes nothing: only what is there counts.
    CreateSymbolicLinkW(FsPath(link).wstring().c_str(), FsPath(ToHostSeparators(target)).wstring().c_str(),
                        kind | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
    return IsSymlink(link);
#else
    fs::create_symlink(target, link);
    return true;
#endif
}

bool IsSymlink(const std::string& path)
{
#ifdef _WIN32
    const DWORD attributes = GetFileAttributesW(FsPath(path).wstring().c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
#else
    return fs::is_symlink(path);
#endif
}

std::string ReadFileOrDie(const std::string& path)
{
    std::ifstream in(FsPath(path), std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string ReadFileIfThere(const std::string& path)
{
    std::error_code ec;
    return fs::exists(FsPath(path), ec) ? ReadFileOrDie(path) : std::string();
}

void WriteFileOrDie(const std::string& path, const std::string& contents)
{
    const fs::path p = FsPath(path);
    if (p.has_parent_path())
        fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    if (!out)
        throw std::runtime_error("cannot write " + path);
    out << contents;
}

std::unique_ptr<DriverConfig> NewConfig()
{
    auto config = std::make_unique<DriverConfig>();
    ClearConfig(*config);
    return config;
}

std::unique_ptr<DriverConfig> FirstRunConfig(const std::string& exePath)
{
    auto config = NewConfig();
    MakeFirstRunConfig(*config, exePath);
    NormalizeConfig(*config);
    return config;
}

namespace {

void SetEnvironmentEntry(const std::string& name, const char* value)
{
#ifdef _WIN32
    // The program reads its environment through GetEnvironmentVariableW.
    SetEnvironmentVariableW(FsPath(name).wstring().c_str(), value ? FsPath(value).wstring().c_str() : nullptr);
#else
    if (value)
        setenv(name.c_str(), value, 1);
    else
        unsetenv(name.c_str());
#endif
}

}  // namespace

ScopedEnv::ScopedEnv(const char* name, const char* value) : m_name(name)
{
    m_had = !EnvironmentValue(name).empty();
    m_old = EnvironmentValue(name);
    SetEnvironmentEntry(m_name, value);
}

ScopedEnv::~ScopedEnv()
{
    SetEnvironmentEntry(m_name, m_had ? m_old.c_str() : nullptr);
}

std::vector<int> TableChecks(const DriverConfig& config)
{
    std::vector<int> checks;
    const IpEntry* table = CurrentIpTable(config);
    for (int i = 0; i < CurrentIpRowCount(config); ++i)
        checks.push_back(table[i].checked ? 1 : 0);
    return checks;
}

std::vector<int> TableAvailability(const DriverConfig& config)
{
    std::vector<int> available;
    const IpEntry* table = CurrentIpTable(config);
    for (int i = 0; i < CurrentIpRowCount(config); ++i)
        available.push_back(table[i].available ? 1 : 0);
    return available;
}

void CopyTree(const std::string& from, const std::string& to)
{
    fs::create_directories(FsPath(to));
    fs::copy(FsPath(from), FsPath(to), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

#ifdef _WIN32

namespace {

std::wstring WideOf(const std::string& utf8)
{
    return FsPath(utf8).wstring();
}

// One argument quoted so that CommandLineToArgvW gives it back as it is.
void AppendQuoted(std::wstring& line, const std::wstring& argument)
{
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        line += argument;
        return;
    }
    line.push_back(L'"');
    for (size_t i = 0;; ++i) {
        size_t backslashes = 0;
        while (i < argument.size() && argument[i] == L'\\') {
            ++i;
            ++backslashes;
        }
        if (i == argument.size()) {
            line.append(backslashes * 2, L'\\');
            break;
        }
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
        GetTempFileNameW(folder, kind, 0, name);
        path = name;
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
    for (const wchar_t* p = block; *p; p += wcslen(p) + 1)
        entries.emplace_back(p);
    FreeEnvironmentStringsW(block);
    for (const std::string& change : changes) {
        const std::wstring wide = WideOf(change);
        const size_t eq = wide.find(L'=');
        const std::wstring name = wide.substr(0, eq);
        for (auto it = entries.begin(); it != entries.end();) {
            if (_wcsnicmp(it->c_str(), (name + L"=").c_str(), name.size() + 1) == 0)
                it = entries.erase(it);
            else
                ++it;
        }
        if (eq != std::wstring::npos && eq + 1 < wide.size())
            entries.push_back(wide);
    }
    std::wstring out;
    for (const std::wstring& e : entries) {
        out += e;
        out.push_back(L'\0');
    }
    out.push_back(L'\0');
    return out;
}

}  // namespace

FileState StateOf(const std::string& path)
{
    FileState state;
    HANDLE h = CreateFileW(WideOf(path).c_str(), FILE_READ_ATTRIBUTES,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return state;
    BY_HANDLE_FILE_INFORMATION info = {};
    if (GetFileInformationByHandle(h, &info)) {
        state.identity = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
        state.modifiedNs = ((static_cast<int64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                            info.ftLastWriteTime.dwLowDateTime) * 100;
    }
    CloseHandle(h);
    if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        state.bytes = ReadFileOrDie(path);
    return state;
}

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& workDir, const std::vector<std::string>& env)
{
    OutputFile out(L"out");
    OutputFile err(L"err");
    std::wstring line;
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
    if (!CreateProcessW(WideOf(program).c_str(), line.data(), nullptr, nullptr, TRUE,
                        CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW, environment.data(),
                        workDir.empty() ? nullptr : folder.c_str(), &startup, &process))
        throw std::runtime_error("cannot start " + program + " (error " + std::to_string(GetLastError()) + ")");
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    ProcessResult result;
    result.exitCode = static_cast<int>(code);
    result.out = out.Read();
    result.err = err.Read();
    return result;
}

#else

FileState StateOf(const std::string& path)
{
    FileState state;
    if (fs::is_regular_file(path))  // reading a FIFO would block
        state.bytes = ReadFileOrDie(path);
    struct stat st;
    if (stat(path.c_str(), &st) == 0) {
        state.identity = static_cast<uint64_t>(st.st_ino);
        state.modifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    }
    return state;
}

namespace {

std::string DrainFd(int fd)
{
    std::string data;
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0)
        data.append(buf, static_cast<size_t>(n));
    return data;
}

}  // namespace

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& workDir, const std::vector<std::string>& env)
{
    // Output goes to temporary files, so large outputs cannot block the child.
    FILE* outFile = tmpfile();
    FILE* errFile = tmpfile();
    if (!outFile || !errFile)
        throw std::runtime_error("tmpfile failed");
    pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        dup2(fileno(outFile), 1);
        dup2(fileno(errFile), 2);
        int devnull = open("/dev/null", O_RDONLY);
        if (devnull >= 0)
            dup2(devnull, 0);
        if (!workDir.empty() && chdir(workDir.c_str()) != 0)
            _exit(127);
        for (const std::string& e : env) {
            size_t eq = e.find('=');
            std::string name = e.substr(0, eq);
            std::string value = eq == std::string::npos ? std::string() : e.substr(eq + 1);
            if (value.empty())
                unsetenv(name.c_str());
            else
                setenv(name.c_str(), value.c_str(), 1);
        }
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    ProcessResult result;
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        result.signal = WTERMSIG(status);
    rewind(outFile);
    rewind(errFile);
    result.out = DrainFd(fileno(outFile));
    result.err = DrainFd(fileno(errFile));
    fclose(outFile);
    fclose(errFile);
    return result;
}

#endif
