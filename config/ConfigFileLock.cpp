/*
 * Shares one folder lock among the ConfigFileLock objects of a session. The session's m_locks has
 * an entry with a holder count for a locked folder: the first Acquire takes the lock, later ones
 * raise the count, and the Release that brings it to zero erases the entry.
 */
#include "config/ConfigFileLock.h"

#include <memory>
#include <mutex>

#include "config/ConfigSession.h"
#include "platform/Process.h"

int ConfigFileLock::Acquire(const std::string& path, std::string* error, int timeoutMs,
                            const std::function<bool(const std::string& waitingFor)>& keepWaiting)
{
    if (timeoutMs < 0)
        timeoutMs = LockWaitMs();
    // Must come before the guard below, as Release takes the same mutex. It also keeps this object
    // from counting in two entries.
    Release();
    const std::string file = AbsoluteFromWorkingFolder(path);
    const std::string folder = LockFolderFor(file);
    std::lock_guard<std::mutex> guard(m_session.m_locksMutex);
    for (const auto& held : m_session.m_locks) {
        if (held->folder == folder) {
            ++held->holders;
            m_folder = folder;
            return 1;
        }
    }
    auto shared = std::make_unique<ConfigSession::SharedFolderLock>();
    std::string why;
    KeepWaiting waitOn;
    if (keepWaiting)
        waitOn = [&](const std::string& holder) { return keepWaiting(file + ": in use by " + holder); };
    switch (shared->lock.AcquireWithin(folder, timeoutMs, &why, waitOn)) {
    case LockWait::Locked:
        shared->folder = folder;
        shared->holders = 1;
        m_session.m_locks.push_back(std::move(shared));
        m_folder = folder;
        return 1;
    case LockWait::Busy:
    case LockWait::Stopped:
        // The lock is the folder's, the message names the file it stands for.
        if (error) {
            // Drops the folder from the front of the reason, so that the message names the file
            // alone.
            const std::string prefix = (folder.empty() ? std::string(".") : folder) + ": ";
            *error = file + ": " + (why.compare(0, prefix.size(), prefix) == 0 ? why.substr(prefix.size()) : why);
        }
        return 0;
    // Returns 1 with m_folder empty: Held() is false and Release does nothing.
    case LockWait::Failed:
        break;
    }
    // Advisory only: where the folder cannot be locked, go on as without it.
    return 1;
}

void ConfigFileLock::Release()
{
    if (m_folder.empty())
        return;
    std::lock_guard<std::mutex> guard(m_session.m_locksMutex);
    for (auto it = m_session.m_locks.begin(); it != m_session.m_locks.end(); ++it) {
        if ((*it)->folder == m_folder) {
            if (--(*it)->holders == 0)
                m_session.m_locks.erase(it);
            break;
        }
    }
    m_folder.clear();
}
