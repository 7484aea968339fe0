// Locks between processes: two generations on one library, and two changes
// of one configuration file, run one after the other.
#pragma once

#include <cstdint>
#include <string>

// How a bounded wait for a lock ended.
enum class LockWait {
    Locked,  // held now
    Busy,    // another holder kept it for the whole wait
    Failed,  // the folder cannot be locked at all (see the error)
};

// An exclusive advisory lock on a folder, held while the object lives:
// another process taking the same folder's lock waits until it is released.
// It goes away with the process that holds it. Nothing is written into the
// folder.
class FolderLock {
public:
    FolderLock() = default;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock() { Release(); }

    // Waits for the lock. False with "<folder>: <cause>" when the folder
    // cannot be locked (it cannot be opened, or the file system has no locks).
    bool Acquire(const std::string& folder, std::string* error);
    // Waits at most timeoutMs milliseconds (0: tries once). Failed comes
    // with "<folder>: <cause>" in *error.
    LockWait AcquireWithin(const std::string& folder, int timeoutMs, std::string* error);
    bool Held() const { return handle_ != kNoHandle; }
    void Release();

private:
    static constexpr std::intptr_t kNoHandle = -1;
    std::intptr_t handle_ = kNoHandle;
};

// The folder whose lock stands for a file that is replaced by rename (a lock
// on the file itself would stay with the old file): the folder of the file a
// symlink names, or, while that folder is missing, its nearest existing
// parent.
std::string LockFolderFor(const std::string& file);
