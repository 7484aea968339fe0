// The configuration file's lock among ravel_tool processes.
#pragma once

#include <functional>
#include <string>

#include "platform/Lock.h"

class ConfigSession;

// Keeps other ravel_tool processes from changing the configuration file
// while held: `set` holds it from its load to its save, SaveConfigFile and a
// first-run write hold it while they write. Within one session it is shared,
// so taking it again while it is held does not wait. Nothing is created on
// disk. Where the file system has no locks it is not held and nothing waits.
class ConfigFileLock {
public:
    explicit ConfigFileLock(ConfigSession& session) : m_session(session) {}
    ConfigFileLock(const ConfigFileLock&) = delete;
    ConfigFileLock& operator=(const ConfigFileLock&) = delete;
    ~ConfigFileLock() { Release(); }

    // Waits up to timeoutMs (-1: LockWaitMs(), about 10 s) for other
    // processes to let go, calling keepWaiting meanwhile with "<file>: in
    // use by <holder>" (see KeepWaiting; it must not take this session's
    // locks).
    // 1 when held, or when it cannot be had on this file system; 0 with
    // "<file>: in use by <holder>, waited <time>" when another process kept
    // it (the holder as FolderLockHolder names it), or "<file>: in use by
    // <holder>; stopped waiting" when keepWaiting said to stop.
    int Acquire(const std::string& path, std::string* error, int timeoutMs = -1,
                const std::function<bool(const std::string& waitingFor)>& keepWaiting = nullptr);
    bool Held() const { return !m_folder.empty(); }
    void Release();

private:
    ConfigSession& m_session;
    std::string m_folder;
};
