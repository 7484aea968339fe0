// What only POSIX has: the umask, a folder's permission bits, flock().
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FileTestSupport.h"
#include "platform/Platform.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

void GivePosixMode(const std::string& path, mode_t mode)
{
    ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;
}

void ExpectPosixMode(const std::string& path, mode_t mode)
{
    EXPECT_EQ(ModeOf(path), mode) << path;
}

void ExpectLinkText(const std::string& link, const std::string& text)
{
    EXPECT_EQ(fs::read_symlink(link), text);
}

namespace {

// The umask is POSIX's.
TEST(ReplaceFile, NewFilesOnOneThreadLeaveFoldersMadeOnAnotherClosed)
{
    // Giving a new file the umask's mode must not set the umask to 0 even for
    // a moment: a folder another thread makes then would be open to everyone.
    ScratchDir dir;
    const mode_t saved = umask(022);
    std::atomic<bool> done{false};
    std::atomic<bool> stop{false};
    std::thread newFiles([&] {
        std::string error;
        for (int i = 0; i < 1000 && !stop; ++i) {
            PendingReplacement pending;
            if (!PrepareReplaceFile(dir / "new.ini", "", pending, &error)) {
                ADD_FAILURE() << error;
                break;
            }
        }
        done = true;
    });
    int made = 0;
    bool widened = false;
    const std::string folder = dir / "sub";
    while (!done && !widened) {
        if (mkdir(folder.c_str(), 0777) != 0) {
            ADD_FAILURE() << folder << ": " << SystemErrorText(errno);
            break;
        }
        ++made;
        widened = ModeOf(folder) != 0755u;
        rmdir(folder.c_str());
    }
    stop = true;
    newFiles.join();
    umask(saved);
    EXPECT_FALSE(widened) << "folder " << made << " got a wider mode than the umask allows";
}

// On Windows a folder's read-only attribute does not stop new files in it
// (its access control list would, and wine does not enforce those).
TEST(ReplaceFile, RefusesAReadOnlyFolder)
{
    ScratchDir dir;
    fs::create_directory(dir / "ro");
    std::string path = dir / "ro/drv.c";
    WriteFileOrDie(path, "keep me\n");
    ASSERT_EQ(chmod((dir / "ro").c_str(), 0555), 0);

    std::string error;
    EXPECT_FALSE(ReplaceFile(path, "changed\n", &error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_NE(error.find("read-only"), std::string::npos) << error;
    EXPECT_EQ(ReadFileOrDie(path), "keep me\n");
}

// flock() on the folder is how the POSIX side locks it.
TEST(FolderLock, HeldUntilReleasedAndRefusedForAMissingFolder)
{
    ScratchDir dir;
    auto lockedElsewhere = [&] {
        // Another open of the folder, as another process would make.
        const int fd = open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY);
        EXPECT_GE(fd, 0);
        const bool busy = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        close(fd);
        return busy;
    };
    std::string error;
    {
        FolderLock lock;
        ASSERT_TRUE(lock.Acquire(dir.Path(), &error)) << error;
        EXPECT_TRUE(lockedElsewhere());
        lock.Release();
        EXPECT_FALSE(lockedElsewhere());
        ASSERT_TRUE(lock.Acquire(dir.Path(), &error)) << error;
        EXPECT_TRUE(lockedElsewhere());
    }
    EXPECT_FALSE(lockedElsewhere());

    FolderLock missing;
    EXPECT_FALSE(missing.Acquire(dir / "nope", &error));
    EXPECT_EQ(error, dir / "nope" + ": " + NoSuchFileText());
}

// What is not a regular file is refused by both readers, at once: a FIFO
// with no writer would otherwise wait for one forever.
TEST(ReadersOfFiles, RefuseWhatIsNotARegularFile)
{
    ScratchDir dir;
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);
    fs::create_directory(FsPath(dir / "folder"));
    const std::string cases[][2] = {
        {dir / "fifo", "not a regular file"},
        {"/dev/null", "not a regular file"},
        {dir / "folder", "is a directory, not a file"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(ReadFileInPieces(c[0], 16, [](std::string_view) { return true; }, &error));
        EXPECT_EQ(error, c[0] + ": " + c[1]);
        size_t size = 0;
        std::string buffer;
        EXPECT_FALSE(ReadWholeFileInto(
            c[0], [&](size_t n) { buffer.resize(n + 1); return &buffer[0]; }, &size, &error));
        EXPECT_EQ(error, c[0] + ": " + c[1]);
    }
}

}  // namespace
