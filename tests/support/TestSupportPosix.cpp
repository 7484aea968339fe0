// The POSIX side of the test helpers.
#include "support/TestSupport.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/Platform.h"

namespace fs = std::filesystem;

// The separators inside `relative` need no conversion, since callers already write them as "/":
// folder "/tmp/a" and "inc/drv.h" give "/tmp/a/inc/drv.h".
std::string JoinPath(const std::string& folder, const std::string& relative)
{
    return folder + PathSeparator() + relative;
}

std::string HostPath(const std::string& posixStyle)
{
    return posixStyle;
}

bool MakeSymlink(const std::string& target, const std::string& link)
{
    // Throws filesystem_error when the link cannot be made, for example because `link` already
    // exists, so true is returned only for a link that is there.
    fs::create_symlink(target, link);
    return true;
}

bool IsSymlink(const std::string& path)
{
    // Looks at the link itself, not at what it points to, so a dangling link still counts.
    return fs::is_symlink(path);
}

std::string ThisProcessAsHolder()
{
    return FileNameOf(ExecutablePath()) + " (process " + std::to_string(getpid()) + ")";
}

void SetEnvironmentEntry(const std::string& name, const char* value)
{
    if (value)
        setenv(name.c_str(), value, 1);
    else
        unsetenv(name.c_str());
}

// A missing path leaves every field at its default, so two states of an absent file compare equal.
// stat follows links: the identity and time are those of the target.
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
        // Done before execv, so a relative `program` is looked up from `workDir`.
        if (!workDir.empty() && chdir(workDir.c_str()) != 0)
            _exit(127);
        // Split at the first "=", so "A=b=c" sets A to "b=c"; "A=" and a bare "A" both unset it.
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
        // execv returns only when it fails. _exit then skips the exit handlers and stdio buffers
        // copied from the parent, which would otherwise run or be written twice.
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    // Tries again when a signal interrupts the wait.
    while (waitpid(pid, &status, 0) < 0) {
    }
    ProcessResult result;
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        result.signal = WTERMSIG(status);
    // The child wrote through the same open file, so the shared offset stands at the end of its
    // output; without rewinding, DrainFd would read nothing.
    rewind(outFile);
    rewind(errFile);
    result.out = DrainFd(fileno(outFile));
    result.err = DrainFd(fileno(errFile));
    fclose(outFile);
    fclose(errFile);
    return result;
}
