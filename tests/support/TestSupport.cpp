#include "support/TestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "config/SelectionRules.h"

namespace fs = std::filesystem;

ScratchDir::ScratchDir()
{
    std::string pattern = (fs::temp_directory_path() / "ravel_test_XXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = buf.data();
}

ScratchDir::~ScratchDir()
{
    std::error_code ec;
    // Give back write permission that tests took away, so removal works.
    for (auto it = fs::recursive_directory_iterator(m_path, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        std::error_code ignored;
        if (!it->is_symlink())
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(m_path, ec);
}

std::string ScratchDir::operator/(const std::string& name) const
{
    return m_path + "/" + name;
}

std::string ReadFileOrDie(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string ReadFileIfThere(const std::string& path)
{
    return fs::exists(path) ? ReadFileOrDie(path) : std::string();
}

void WriteFileOrDie(const std::string& path, const std::string& contents)
{
    fs::path p(path);
    if (p.has_parent_path())
        fs::create_directories(p.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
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

FileState StateOf(const std::string& path)
{
    FileState state;
    if (fs::is_regular_file(path))  // reading a FIFO would block
        state.bytes = ReadFileOrDie(path);
    struct stat st;
    if (stat(path.c_str(), &st) == 0) {
        state.inode = st.st_ino;
        state.modified = st.st_mtim;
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

void CopyTree(const std::string& from, const std::string& to)
{
    fs::create_directories(to);
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}
