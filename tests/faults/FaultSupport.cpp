/*
 * Runs the tool in a forked child, either to completion with its output captured or in the
 * background, and lists temporary files left in a folder. RunLimited applies the limits inside the
 * child before exec, then alternates between emptying two pipes and polling for the child's end
 * until the deadline. StartTool returns at once with a pid that the caller passes to WaitForTool,
 * which reaps it. Failures in the child before the tool starts show up only as exit codes 125 to
 * 127.
 */
#include "FaultSupport.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

[[noreturn]] void ExecTool(const std::vector<std::string>& args)
{
    // The pointers borrow from args, which must stay alive until execv replaces the process image.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(RAVEL_TOOL_EXE));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(RAVEL_TOOL_EXE, argv.data());
    // _exit skips the atexit handlers and stdio buffers inherited from the parent, which would
    // otherwise run or be flushed twice.
    _exit(127);
}

}  // namespace

LimitedResult RunLimited(const std::vector<std::string>& args, const Limits& limits)
{
    // Pipes, not files: a file-size limit would cut the child's own messages.
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0)
        throw std::runtime_error("pipe failed");
    pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        dup2(out[1], 1);
        dup2(err[1], 2);
        close(out[0]);
        close(err[0]);
        int devnull = open("/dev/null", O_RDONLY);
        if (devnull >= 0)
            dup2(devnull, 0);
        if (limits.userId >= 0) {
            const gid_t gid = static_cast<gid_t>(limits.groupId);
            const uid_t uid = static_cast<uid_t>(limits.userId);
            // Groups go first and the user last: once the user id is no longer root, the process
            // may not change its groups.
            if (setgroups(limits.groups.size(), limits.groups.data()) != 0 || setresgid(gid, gid, gid) != 0 ||
                setresuid(uid, uid, uid) != 0)
                _exit(125);
        }
        // Zero is a real limit under which no file can grow; only negative values mean none.
        if (limits.fileSizeBytes >= 0) {
            struct rlimit limit;
            limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(limits.fileSizeBytes);
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                _exit(126);
        }
        ExecTool(args);
    }
    close(out[1]);
    close(err[1]);
    // Non-blocking reads let drain return when a pipe is empty, so a silent child cannot hold up
    // the other pipe or the deadline check.
    fcntl(out[0], F_SETFL, O_NONBLOCK);
    fcntl(err[0], F_SETFL, O_NONBLOCK);
    LimitedResult result;
    auto drain = [](int fd, std::string& into) {
        char buf[4096];
        ssize_t n;
        while ((n = read(fd, buf, sizeof buf)) > 0)
            into.append(buf, static_cast<size_t>(n));
    };
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(limits.deadlineSeconds);
    int status = 0;
    // Both pipes are emptied while waiting, since a child blocked on a full pipe would never exit.
    for (;;) {
        drain(out[0], result.out);
        drain(err[0], result.err);
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            result.hung = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Picks up what the child wrote between the last drain and its end.
    drain(out[0], result.out);
    drain(err[0], result.err);
    close(out[0]);
    close(err[0]);
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        result.signal = WTERMSIG(status);
    return result;
}

pid_t StartTool(const std::vector<std::string>& args)
{
    pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        int devnull = open("/dev/null", O_RDWR);
        if (devnull >= 0) {
            dup2(devnull, 0);
            dup2(devnull, 1);
            dup2(devnull, 2);
        }
        ExecTool(args);
    }
    return pid;
}

int WaitForTool(pid_t pid, int* exitCode)
{
    int status = 0;
    // Retries when a signal handler interrupts the wait.
    while (waitpid(pid, &status, 0) < 0) {
    }
    if (exitCode)
        *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Exit status 2 gives 0 with *exitCode 2; death by SIGKILL gives SIGKILL with *exitCode -1.
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

std::vector<std::string> LeftoverTempFiles(const std::string& folder)
{
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // ".drv.c.tmp1" matches, "drv.c.tmp" does not.
        if (name.size() > 1 && name[0] == '.' && name.find(".tmp") != std::string::npos)
            found.push_back(name);
    }
    return found;
}
