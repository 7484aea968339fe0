// Bounded waits for a folder lock, and which folder stands for a file.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/Platform.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

TEST(FolderLockWithin, BusyWhileAnotherHoldsItLockedOnceReleased)
{
    ScratchDir dir;
    std::string error;
    FolderLock other;
    ASSERT_TRUE(other.Acquire(dir.Path(), &error)) << error;

    FolderLock lock;
    EXPECT_EQ(lock.AcquireWithin(dir.Path(), 0, &error), LockWait::Busy);
    EXPECT_EQ(lock.AcquireWithin(dir.Path(), 100, &error), LockWait::Busy);
    EXPECT_FALSE(lock.Held());

    // Released during the wait: the waiter gets it.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        other.Release();
    });
    EXPECT_EQ(lock.AcquireWithin(dir.Path(), 10000, &error), LockWait::Locked) << error;
    release.join();
    EXPECT_TRUE(lock.Held());
    EXPECT_EQ(other.AcquireWithin(dir.Path(), 0, &error), LockWait::Busy);

    FolderLock missing;
    EXPECT_EQ(missing.AcquireWithin(dir / "nope", 100, &error), LockWait::Failed);
    EXPECT_EQ(error, dir / "nope" + ": " + NoSuchFileText());
}

// A wait that ends says who kept the lock, as far as the system tells (here
// this very program, through another opening of the folder); one that the
// waiter stops ends at once; Acquire never waits.
TEST(FolderLockWithin, EveryWaitEndsNamingTheHolder)
{
    ScratchDir dir;
    std::string error;
    FolderLock other;
    ASSERT_TRUE(other.Acquire(dir.Path(), &error)) << error;
    EXPECT_EQ(FolderLockHolder(dir.Path()), ThisProcessAsHolder());

    FolderLock lock;
    EXPECT_FALSE(lock.Acquire(dir.Path(), &error));
    EXPECT_EQ(error, dir.Path() + ": in use by " + ThisProcessAsHolder());
    EXPECT_EQ(lock.AcquireWithin(dir.Path(), 150, &error), LockWait::Busy);
    EXPECT_EQ(error, dir.Path() + ": in use by " + ThisProcessAsHolder() + ", waited 150 ms");

    std::vector<std::string> told;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(lock.AcquireWithin(dir.Path(), 60000, &error,
                                 [&](const std::string& holder) {
                                     told.push_back(holder);
                                     return told.size() < 3;
                                 }),
              LockWait::Stopped);
    // Well before the wait's end: the third call stopped it.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
    EXPECT_EQ(told, std::vector<std::string>(3, ThisProcessAsHolder()));
    EXPECT_EQ(error, dir.Path() + ": in use by " + ThisProcessAsHolder() + "; stopped waiting");
    EXPECT_FALSE(lock.Held());

    // Asked while it waits, and released meanwhile: it is had, and keepWaiting was heard.
    int calls = 0;
    EXPECT_EQ(lock.AcquireWithin(dir.Path(), 60000, &error,
                                 [&](const std::string&) {
                                     if (++calls == 2)
                                         other.Release();
                                     return true;
                                 }),
              LockWait::Locked)
        << error;
    EXPECT_GE(calls, 2);
    // No one holds it now but this lock; once it is gone, no one is named.
    lock.Release();
    EXPECT_EQ(FolderLockHolder(dir.Path()), "another program");
}

TEST(LockWaitMs, TheEnvironmentSetsTheWait)
{
    const struct {
        const char* value;
        int ms;
    } cases[] = {
        {nullptr, DEFAULT_LOCK_WAIT_MS}, {"", DEFAULT_LOCK_WAIT_MS},      {"250", 250},
        {"0", 0},                        {"3600000", 3600000},            {"3600001", DEFAULT_LOCK_WAIT_MS},
        {"-5", DEFAULT_LOCK_WAIT_MS},    {"2.5", DEFAULT_LOCK_WAIT_MS},   {"10s", DEFAULT_LOCK_WAIT_MS},
        {" 10", DEFAULT_LOCK_WAIT_MS},   {"99999999999999", DEFAULT_LOCK_WAIT_MS},
    };
    for (const auto& c : cases) {
        ScopedEnv wait(LOCK_WAIT_VARIABLE, c.value);
        EXPECT_EQ(LockWaitMs(), c.ms) << (c.value ? c.value : "(unset)");
    }
    EXPECT_EQ(WaitText(10000), "10 s");
    EXPECT_EQ(WaitText(1500), "1500 ms");
}

TEST(LockFolderFor, TheFoldersThatStandForAFile)
{
    ScratchDir dir;
    fs::create_directories(FsPath(dir / "real"));
    fs::create_directories(FsPath(dir / "links"));
    struct Case {
        std::string file;
        std::string folder;
    };
    std::vector<Case> cases = {
        {dir / "a.ini", dir.Path()},
        {dir / "real/missing.ini", dir / "real"},
        {dir / "not/yet/made/a.ini", dir.Path()},
    };
    // Where the replacement happens. Windows makes symbolic links only with a
    // privilege, and wine makes none: the case is left out there.
    if (MakeSymlink(dir / "real/target.ini", dir / "links/link.ini"))
        cases.push_back({dir / "links/link.ini", dir / "real"});
    for (const auto& c : cases)
        EXPECT_EQ(LockFolderFor(c.file), c.folder) << c.file;
}

}  // namespace
