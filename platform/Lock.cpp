/*
 * Waits for a folder's lock for a bounded time and finds the folder whose lock stands for a file.
 * WaitForLock repeats an attempt that its caller supplies, with growing pauses, until it succeeds,
 * fails, is stopped or runs out of time. LockWaitMs reads a time limit from the environment, and
 * FolderLock::Acquire is a wait of zero length.
 */
#include "platform/Lock.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <thread>

#include "platform/Files.h"
#include "platform/Path.h"
#include "platform/PlatformSupport.h"
#include "platform/Process.h"

namespace {

constexpr int LONGEST_LOCK_WAIT_MS = 3600 * 1000;
// Between two attempts at most this long, so that a window waiting runs its
// events as often as its pump would.
constexpr auto LONGEST_PAUSE = std::chrono::milliseconds(50);

}  // namespace

int LockWaitMs()
{
    const std::string text = EnvironmentValue(LOCK_WAIT_VARIABLE);
    int ms = 0;
    const char* end = text.data() + text.size();
    const auto [stop, failure] = std::from_chars(text.data(), end, ms);
    // The whole text must be a number, so "500ms" falls back to the default, as do a negative
    // value, an overflow and anything above 3600000.
    if (text.empty() || failure != std::errc() || stop != end || ms < 0 || ms > LONGEST_LOCK_WAIT_MS)
        return DEFAULT_LOCK_WAIT_MS;
    return ms;
}

std::string WaitText(int ms)
{
    // Only whole seconds are shown as such: 10000 gives "10 s", 1500 gives "1500 ms".
    return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

LockWait WaitForLock(const std::string& folder, int timeoutMs, const std::function<LockTake()>& tryOnce,
                     const KeepWaiting& keepWaiting, std::string* error)
{
    const std::string shown = folder.empty() ? std::string(".") : folder;
    const int waitMs = std::max(timeoutMs, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    auto pause = std::chrono::milliseconds(5);
    std::string holder;
    for (;;) {
        // The attempt comes before the deadline check, so a timeout of 0 still tries once. On
        // Failed nothing is written to *error here; tryOnce has to supply the cause.
        switch (tryOnce()) {
        case LockTake::Taken:
            return LockWait::Locked;
        case LockTake::Failed:
            return LockWait::Failed;
        case LockTake::Busy:
            break;
        }
        // Asked once for the waiter, and again for the message at the end:
        // the holder may have changed meanwhile.
        if (holder.empty())
            holder = FolderLockHolder(folder);
        // Asked before the deadline is looked at, so a waiter is called at least once when the
        // lock is busy, even with a timeout of 0.
        if (keepWaiting && !keepWaiting(holder)) {
            SetError(error, shown, "in use by " + holder + "; stopped waiting");
            return LockWait::Stopped;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            SetError(error, shown,
                     "in use by " + FolderLockHolder(folder) + (waitMs > 0 ? ", waited " + WaitText(waitMs) : ""));
            return LockWait::Busy;
        }
        // Pauses run 5, 10, 20, 40 and then 50 ms. The last one is cut to the time left, so one
        // more attempt follows at the deadline.
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
        pause = std::min<std::chrono::milliseconds>(pause * 2, LONGEST_PAUSE);
    }
}

std::string LockFolderFor(const std::string& file)
{
    std::string folder = RemoveLastComponent(ResolveLinks(file));
    // Climbs until a folder exists: for /a/b/c.ini with only /a present, it goes from /a/b to /a.
    // A root is its own parent, which ends the loop there.
    while (!folder.empty() && !IsDirectory(folder)) {
        const std::string parent = RemoveLastComponent(folder);
        if (parent == folder)
            break;
        folder = parent;
    }
    return folder.empty() ? std::string(".") : folder;
}

std::string LockHolderText(long pid, const std::string& program)
{
    // A pid of 0 or less means the holder is unknown, and program is then ignored.
    if (pid <= 0)
        return "another program";
    const std::string process = "process " + std::to_string(pid);
    return program.empty() ? process : program + " (" + process + ")";
}

bool FolderLock::Acquire(const std::string& folder, std::string* error)
{
    return AcquireWithin(folder, 0, error) == LockWait::Locked;
}
