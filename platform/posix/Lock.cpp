/*
 * Takes an exclusive flock on the folder itself, so no lock file is created. One way in waits
 * without limit, the other polls until a deadline; both first drop a lock this object already
 * holds. The open descriptor kept in handle_ is the lock: it lasts until Release closes it.
 */
#include "platform/Lock.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/Files.h"
#include "platform/Path.h"
#include "platform/posix/PosixSupport.h"

bool FolderLock::Acquire(const std::string& folder, std::string* error)
{
    Release();
    const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        SetErrno(error, folder, errno);
        return false;
    }
    // A signal handler can interrupt the wait with EINTR; that is no failure, so the wait starts
    // over.
    while (flock(fd, LOCK_EX) != 0) {
        if (errno == EINTR)
            continue;
        // Saved first, because close may overwrite errno.
        const int err = errno;
        close(fd);
        SetErrno(error, folder, err);
        return false;
    }
    handle_ = fd;
    return true;
}

LockWait FolderLock::AcquireWithin(const std::string& folder, int timeoutMs, std::string* error)
{
    Release();
    const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        SetErrno(error, folder, errno);
        return LockWait::Failed;
    }
    // A zero or negative timeout puts the deadline at now: the lock is still tried once before
    // Busy is returned.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 0);
    auto pause = std::chrono::milliseconds(5);
    for (;;) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            handle_ = fd;
            return LockWait::Locked;
        }
        const int err = errno;
        if (err == EINTR)
            continue;
        if (err != EWOULDBLOCK) {
            close(fd);
            SetErrno(error, folder, err);
            return LockWait::Failed;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            close(fd);
            // Busy leaves *error untouched; only Failed fills it.
            return LockWait::Busy;
        }
        // Pauses run 5, 10, 20, 40, 80, then 100 ms, cut to the time left so the last try comes at
        // the deadline.
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
        pause = std::min(pause * 2, std::chrono::milliseconds(100));
    }
}

void FolderLock::Release()
{
    if (handle_ != kNoHandle) {
        // Closing the folder releases the lock.
        close(static_cast<int>(handle_));
        handle_ = kNoHandle;
    }
}
