#include "config/ConfigFileLock.h"

#include <memory>
#include <mutex>

#include "config/ConfigSession.h"
#include "platform/Process.h"

namespace {

std::string WaitText(int timeoutMs)
{
    return timeoutMs % 1000 == 0 ? std::to_string(timeoutMs / 1000) + " s" : std::to_string(timeoutMs) + " ms";
}

}  // namespace

int ConfigFileLock::Acquire(const std::string& path, std::string* error, int timeoutMs)
{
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
    switch (shared->lock.AcquireWithin(folder, timeoutMs, nullptr)) {
    case LockWait::Locked:
        shared->folder = folder;
        shared->holders = 1;
        m_session.m_locks.push_back(std::move(shared));
        m_folder = folder;
        return 1;
    case LockWait::Busy:
        if (error)
            *error = file + ": in use by another ravel_tool (waited " + WaitText(timeoutMs) + ")";
        return 0;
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
