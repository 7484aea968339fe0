// The configuration file's lock among ravel_tool processes.
#pragma once

#include <string>

class ConfigSession;

// How long a lock on the configuration file is waited for by default.
constexpr int CONFIG_LOCK_WAIT_MS = 10000;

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

    // Waits up to timeoutMs for other processes to let go. 1 when held, or
    // when it cannot be had on this file system; 0 with "<file>: in use by
    // another ravel_tool (waited <time>)" when another process kept it.
    int Acquire(const std::string& path, std::string* error, int timeoutMs = CONFIG_LOCK_WAIT_MS);
    bool Held() const { return !m_folder.empty(); }
    void Release();

private:
    ConfigSession& m_session;
    std::string m_folder;
};
