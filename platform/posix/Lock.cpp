#include "platform/Lock.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "platform/Files.h"
#include "platform/Path.h"
#include "platform/posix/PosixSupport.h"

namespace {

// The process that holds an flock on this file, as Linux lists it in
// /proc/locks ("1: FLOCK ADVISORY WRITE <pid> <major>:<minor>:<inode> 0 EOF",
// numbers of the device in hex); 0 where the system does not say.
long LockHolderProcess(const struct stat& st)
{
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line)) {
        std::istringstream fields(line);
        std::string number, type, kind, access, pid, file;
        fields >> number >> type;
        // "->" marks a process waiting for the lock, not holding it.
        if (type == "->")
            continue;
        fields >> kind >> access >> pid >> file;
        unsigned devMajor = 0, devMinor = 0;
        unsigned long long inode = 0;
        if (std::sscanf(file.c_str(), "%x:%x:%llu", &devMajor, &devMinor, &inode) != 3)
            continue;
        if (devMajor != major(st.st_dev) || devMinor != minor(st.st_dev) || inode != st.st_ino)
            continue;
        const long holder = std::strtol(pid.c_str(), nullptr, 10);
        if (holder > 0)
            return holder;
    }
    return 0;
}

// The program a process runs: its executable's name, else the name the
// system keeps for it (which another user's process still shows).
std::string ProgramOf(long pid)
{
    const std::string proc = "/proc/" + std::to_string(pid);
    char target[PATH_MAX];
    const ssize_t n = readlink((proc + "/exe").c_str(), target, sizeof target - 1);
    if (n > 0) {
        std::string path(target, static_cast<size_t>(n));
        const std::string deleted = " (deleted)";
        if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
            path.resize(path.size() - deleted.size());
        return FileNameOf(path);
    }
    std::ifstream comm(proc + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

}  // namespace

std::string FolderLockHolder(const std::string& folder)
{
    struct stat st;
    if (stat(folder.empty() ? "." : folder.c_str(), &st) != 0)
        return "another program";
    const long pid = LockHolderProcess(st);
    return LockHolderText(pid, pid > 0 ? ProgramOf(pid) : std::string());
}

LockWait FolderLock::AcquireWithin(const std::string& folder, int timeoutMs, std::string* error,
                                   const KeepWaiting& keepWaiting)
{
    Release();
    const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        SetErrno(error, folder, errno);
        return LockWait::Failed;
    }
    // Never a blocking flock: one that waits cannot be given up.
    const LockWait end = WaitForLock(
        folder, timeoutMs,
        [&] {
            for (;;) {
                if (flock(fd, LOCK_EX | LOCK_NB) == 0)
                    return LockTake::Taken;
                const int err = errno;
                if (err == EINTR)
                    continue;
                if (err == EWOULDBLOCK)
                    return LockTake::Busy;
                SetErrno(error, folder, err);
                return LockTake::Failed;
            }
        },
        keepWaiting, error);
    if (end == LockWait::Locked)
        handle_ = fd;
    else
        close(fd);
    return end;
}

void FolderLock::Release()
{
    if (handle_ != kNoHandle) {
        // Closing the folder releases the lock.
        close(static_cast<int>(handle_));
        handle_ = kNoHandle;
    }
}
