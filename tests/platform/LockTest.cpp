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
