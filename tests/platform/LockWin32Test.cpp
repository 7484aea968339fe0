// Folder locks on Windows: one lock per folder however it is spelled, and
// gone with a process that is killed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "platform/ChildWin32.h"
#include "platform/Platform.h"
#include "support/TestSupport.h"

namespace {

// While the first lock is held, a zero wait for each spelling must answer Busy. Once it is
// released the same spellings must answer Locked, which shows that each can be opened and that the
// lock, not the text, was what refused them.
TEST(Win32FolderLock, OneLockWhateverTheSpelling)
{
    ScratchDir dir;
    std::string error;
    ASSERT_TRUE(CreateDirectories(dir / "Driver", &error)) << error;
    const std::string folder = dir / "Driver";
    std::string upper = folder;
    // The parameter is unsigned char because toupper is undefined for a negative char, which a
    // byte outside ASCII can be.
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    std::string slashes = folder;
    std::replace(slashes.begin(), slashes.end(), '\\', '/');
    const std::string spellings[] = {
        folder, upper, slashes, folder + "\\", slashes + "/", "\\\\?\\" + folder, dir.Path() + "\\.\\Driver",
        dir.Path() + "\\Driver\\..\\Driver",
    };

    FolderLock first;
    ASSERT_TRUE(first.Acquire(folder, &error)) << error;
    for (const std::string& spelling : spellings) {
        FolderLock second;
        EXPECT_EQ(second.AcquireWithin(spelling, 0, &error), LockWait::Busy) << spelling << " " << error;
        EXPECT_FALSE(second.Held());
    }
    // Another folder is another lock.
    FolderLock beside;
    EXPECT_EQ(beside.AcquireWithin(dir.Path(), 0, &error), LockWait::Locked) << error;

    first.Release();
    // Each pass has its own lock, which must let go when it is destroyed, or the next spelling
    // would be Busy.
    for (const std::string& spelling : spellings) {
        FolderLock second;
        EXPECT_EQ(second.AcquireWithin(spelling, 0, &error), LockWait::Locked) << spelling << " " << error;
    }
}

TEST(Win32FolderLock, AKilledHolderLetsGo)
{
    ScratchDir dir;
    ChildProcess holder;
    std::string why;
    // The zero wait below answers Busy only if the child already has the lock when Start returns.
    ASSERT_TRUE(holder.Start(kTaskHoldLock, dir.Path(), dir.Path(), &why)) << why;
    std::string error;
    FolderLock lock;
    EXPECT_EQ(lock.AcquireWithin(dir.Path(), 0, &error), LockWait::Busy);
    EXPECT_EQ(lock.AcquireWithin(dir.Path(), 200, &error), LockWait::Busy);
    // Named by its program and process, which is not this one.
    const std::string named = dir.Path() + ": in use by " + FileNameOf(ExecutablePath()) + " (process ";
    // rfind with position 0 matches only at the start, so this is a test of the prefix. The
    // process number after it is not known here.
    EXPECT_EQ(error.rfind(named, 0), 0u) << error;
    // The ending is 16 characters long; min keeps substr in range when the error is shorter.
    EXPECT_EQ(error.substr(error.size() - std::min<size_t>(error.size(), 16)), "), waited 200 ms") << error;
    EXPECT_NE(error, dir.Path() + ": in use by " + ThisProcessAsHolder() + ", waited 200 ms");
    holder.Kill();
    // The wait leaves the system time to end the killed process and close what it held.
    EXPECT_EQ(lock.AcquireWithin(dir.Path(), 5000, &error), LockWait::Locked) << error;
}

TEST(Win32FolderLock, AFileIsNotAFolderToLock)
{
    ScratchDir dir;
    WriteFileOrDie(dir / "drv.c", "x");
    std::string error;
    FolderLock lock;
    EXPECT_EQ(lock.AcquireWithin(dir / "drv.c", 0, &error), LockWait::Failed);
    EXPECT_EQ(error, dir / "drv.c" + ": not a directory");
}

}  // namespace
