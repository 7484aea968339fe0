// Locks between processes: two generations on one library, and two changes
// of one configuration file, run one after the other.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// How long a lock is waited for unless the environment says otherwise.
constexpr int DEFAULT_LOCK_WAIT_MS = 10000;
// The environment variable that sets it, in milliseconds (0: try once).
constexpr char LOCK_WAIT_VARIABLE[] = "RAVEL_TOOL_LOCK_WAIT_MS";

// How long every lock of this process is waited for: $RAVEL_TOOL_LOCK_WAIT_MS
// when it is a whole number of milliseconds (at most an hour), else
// DEFAULT_LOCK_WAIT_MS. No wait is without an end.
int LockWaitMs();

// "10 s", "250 ms": a wait as messages name it.
std::string WaitText(int ms);

// How a bounded wait for a lock ended.
enum class LockWait {
    Locked,   // held now
    Busy,     // another holder kept it for the whole wait
    Stopped,  // the waiter's keepWaiting said to stop
    Failed,   // the folder cannot be locked at all (see the error)
};

// Called on the waiting thread about every 50 ms while another process holds
// the lock, with that holder as FolderLockHolder names it; false stops the
// wait. A window runs its events here, so that it stays responsive.
using KeepWaiting = std::function<bool(const std::string& holder)>;

// An exclusive advisory lock on a folder, held while the object lives:
// another process taking the same folder's lock waits until it is released,
// for a bounded time. It goes away with the process that holds it. Nothing
// is written into the folder.
class FolderLock {
public:
    FolderLock() = default;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock() { Release(); }

    // Takes the lock when no one holds it, without waiting. False with
    // "<folder>: <cause>" when the folder cannot be locked (it cannot be
    // opened, or the file system has no locks) or another holds it.
    bool Acquire(const std::string& folder, std::string* error);
    // Waits at most timeoutMs milliseconds (0: tries once). Failed comes
    // with "<folder>: <cause>" in *error; Busy with "<folder>: in use by
    // <holder>, waited <time>" (without the wait when it tried once), Stopped with "<folder>: in use by <holder>;
    // stopped waiting".
    LockWait AcquireWithin(const std::string& folder, int timeoutMs, std::string* error,
                           const KeepWaiting& keepWaiting = nullptr);
    bool Held() const { return handle_ != kNoHandle; }
    void Release();

private:
    static constexpr std::intptr_t kNoHandle = -1;
    std::intptr_t handle_ = kNoHandle;
};

// Who holds the folder's lock, as far as the system tells: "ravel_tool
// (process 4242)", "process 4242", or "another program" when it does not
// say (or no one holds it any more).
std::string FolderLockHolder(const std::string& folder);

// The folder whose lock stands for a file that is replaced by rename (a lock
// on the file itself would stay with the old file): the folder of the file a
// symlink names, or, while that folder is missing, its nearest existing
// parent.
std::string LockFolderFor(const std::string& file);
