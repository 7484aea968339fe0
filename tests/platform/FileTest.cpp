/*
 * Runs the platform's file and memory calls on real files in a scratch folder of each test's own.
 * Most tests are about replacing a file: PrepareReplaceFile sets the new contents aside, Flush
 * leaves the target as it was, and Commit puts them in its place, while ReplaceFile does the work
 * in one call. After a refusal the tests look for the old contents, and Leftovers shows whether a
 * helper file stayed behind. Permission modes and link texts are checked through helpers that each
 * platform defines for itself. The memory tests fill, clear and refill ranges to find bytes missed
 * or touched by mistake.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include <sys/stat.h>

#include "FileTestSupport.h"
#include "platform/Platform.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

TEST(ExistenceTests, FilesAndFolders)
{
    ScratchDir dir;
    WriteFileOrDie(dir / "f.txt", "x");
    EXPECT_TRUE(PathExists(dir / "f.txt"));
    EXPECT_FALSE(IsDirectory(dir / "f.txt"));
    EXPECT_TRUE(IsDirectory(dir.Path()));
    EXPECT_FALSE(PathExists(dir / "missing"));
    EXPECT_FALSE(PathExists(""));
    // Sizes past 4 GB do not fit 32 bits: a sparse file shows the high part.
    WriteFileOrDie(dir / "big", "");
    // Cut to 32 bits this size would read as (1 << 30) + 7, so losing the high part cannot go
    // unnoticed.
    fs::resize_file(fs::u8path(dir / "big"), (5ull << 30) + 7);
    EXPECT_EQ(PathSize(dir / "big"), (5ull << 30) + 7);
    EXPECT_EQ(PathSize(dir / "f.txt"), 1u);
    // A missing file and an empty path give 0 like an empty file does; only PathExists tells them
    // apart.
    EXPECT_EQ(PathSize(dir / "missing"), 0u);
    EXPECT_EQ(PathSize(""), 0u);
}

TEST(CreateDirectories, MakesMissingParents)
{
    ScratchDir dir;
    std::string deep = dir / "a/b/c";
    std::string error;
    ASSERT_TRUE(CreateDirectories(deep, &error)) << error;
    EXPECT_TRUE(IsDirectory(deep));
    EXPECT_TRUE(CreateDirectories(deep, &error)) << "an existing folder is fine";

    WriteFileOrDie(dir / "file", "x");
    // A regular file stands where a parent folder is needed, so nothing can be made below it.
    EXPECT_FALSE(CreateDirectories(dir / "file/sub", &error));
    EXPECT_NE(error.find(dir / "file"), std::string::npos) << error;
    EXPECT_FALSE(CreateDirectories("", &error));
}

TEST(FileStamp, TellsWhetherTheBytesChanged)
{
    ScratchDir dir;
    const std::string path = dir / "stamped";
    const FileStamp missing = StampFile(path);
    EXPECT_FALSE(missing.exists);

    const std::string bytes = "[A]\r\nk=\"v\"\r\n";
    // Computed from the bytes alone, before the file exists, and still equal to the stamp taken
    // from disk afterwards.
    const FileStamp written = StampOfBytes(bytes);
    WriteFileOrDie(path, bytes);
    EXPECT_TRUE(written.exists && written.readable);
    EXPECT_EQ(written, StampFile(path));
    EXPECT_NE(written, missing);

    // The same size with other bytes is a change; the same bytes written again are not.
    WriteFileOrDie(path, "[A]\r\nk=\"w\"\r\n");
    // Both texts are 12 bytes long, so a comparison by size would miss the change.
    EXPECT_NE(StampFile(path), written);
    WriteFileOrDie(path, bytes);
    // Written twice since, the file still matches, so the time of writing has no part in the
    // comparison.
    EXPECT_EQ(StampFile(path), written);

    std::string error;
    ASSERT_TRUE(CreateDirectories(dir / "folder", &error)) << error;
    // A folder is there but has no bytes to stamp: exists and readable are separate answers.
    const FileStamp folder = StampFile(dir / "folder");
    EXPECT_TRUE(folder.exists);
    EXPECT_FALSE(folder.readable);
}

TEST(ReadWholeFile, ReadsBytesExactlyAndNamesFailures)
{
    ScratchDir dir;
    // The length keeps the NUL inside. Reading as a C string would stop there, and text mode on
    // Windows would turn CR LF into LF.
    std::string bytes("a\0b\r\n\xff", 6);
    WriteFileOrDie(dir / "bin", bytes);
    std::string contents;
    std::string error;
    ASSERT_TRUE(ReadWholeFile(dir / "bin", contents, &error)) << error;
    EXPECT_EQ(contents, bytes);

    EXPECT_FALSE(ReadWholeFile(dir / "missing", contents, &error));
    EXPECT_EQ(error, dir / "missing" + ": " + NoSuchFileText());

    EXPECT_FALSE(ReadWholeFile(dir.Path(), contents, &error));
    EXPECT_NE(error.find("is a directory"), std::string::npos) << error;
}

TEST(ReplaceFile, ReplacesContentsAndKeepsPermissions)
{
    ScratchDir dir;
    std::string path = dir / "drv.c";
    WriteFileOrDie(path, "old text\n");
    // A failed ASSERT in a helper only leaves the helper; this wrapper ends the test as well.
    // Under a umask of 022 a new file would get 0644, so 0640 shows that the old mode was carried
    // over.
    ASSERT_NO_FATAL_FAILURE(GivePosixMode(path, 0640));

    std::string error;
    ASSERT_TRUE(ReplaceFile(path, "new text\r\n", &error)) << error;
    EXPECT_EQ(ReadFileOrDie(path), "new text\r\n");
    ExpectPosixMode(path, 0640);
    EXPECT_TRUE(Leftovers(dir.Path(), {"drv.c"}).empty());
}

TEST(ReplaceFile, CreatesAMissingFile)
{
    ScratchDir dir;
    std::string error;
    ASSERT_TRUE(ReplaceFile(dir / "new.ini", "[A]\r\n", &error)) << error;
    EXPECT_EQ(ReadFileOrDie(dir / "new.ini"), "[A]\r\n");
    // Only the owner's bits are certain, the others depend on the umask.
    EXPECT_EQ(ModeOf(dir / "new.ini") & 0600u, 0600u);
}

TEST(ReplaceFile, RefusesAReadOnlyFileAndLeavesItAlone)
{
    ScratchDir dir;
    std::string path = dir / "drv.h";
    WriteFileOrDie(path, "keep me\n");
    // On POSIX a rename needs write permission for the folder, not for the file, so the refusal
    // has to come from a check of the file itself.
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);

    std::string error;
    EXPECT_FALSE(CanReplaceFile(path, &error));
    EXPECT_EQ(error, path + ": file is read-only");
    // Cleared so that the next comparison cannot pass on the message of CanReplaceFile.
    error.clear();
    EXPECT_FALSE(ReplaceFile(path, "changed\n", &error));
    EXPECT_EQ(error, path + ": file is read-only");
    EXPECT_EQ(ReadFileOrDie(path), "keep me\n");
    EXPECT_TRUE(Leftovers(dir.Path(), {"drv.h"}).empty());
}

TEST(ReplaceFile, FollowsASymlinkAndKeepsTheLink)
{
    ScratchDir dir;
    fs::create_directory(FsPath(dir / "real"));
    WriteFileOrDie(dir / "real/drv.c", "old\n");
    // The target is relative to the link's folder and must keep that form. Renaming over link.c
    // itself would put a plain file in the link's place.
    if (!MakeSymlink("real/drv.c", dir / "link.c"))
        GTEST_SKIP() << "this Windows makes no symbolic links (no privilege, or wine)";

    std::string error;
    ASSERT_TRUE(ReplaceFile(dir / "link.c", "new\n", &error)) << error;
    EXPECT_TRUE(IsSymlink(dir / "link.c"));
    ExpectLinkText(dir / "link.c", "real/drv.c");
    EXPECT_EQ(ReadFileOrDie(dir / "real/drv.c"), "new\n");
    EXPECT_TRUE(Leftovers(dir.Path(), {"real", "link.c"}).empty());
    // Both folders are checked, as a helper file could have been made beside the link or beside
    // its target.
    EXPECT_TRUE(Leftovers(dir / "real", {"drv.c"}).empty());
}

TEST(ReplaceFile, RefusesAFileWithSeveralHardLinks)
{
    ScratchDir dir;
    WriteFileOrDie(dir / "a.c", "shared\n");
    // Putting a new file in the place of a.c would leave b.c with the old contents and part the
    // two names, hence the refusal.
    fs::create_hard_link(dir / "a.c", dir / "b.c");

    std::string error;
    EXPECT_FALSE(ReplaceFile(dir / "a.c", "changed\n", &error));
    EXPECT_NE(error.find("hard links"), std::string::npos) << error;
    EXPECT_EQ(ReadFileOrDie(dir / "a.c"), "shared\n");
    EXPECT_EQ(ReadFileOrDie(dir / "b.c"), "shared\n");
}

TEST(ReplaceFile, RefusesADirectory)
{
    ScratchDir dir;
    fs::create_directory(dir / "cfg.ini");
    std::string error;
    EXPECT_FALSE(ReplaceFile(dir / "cfg.ini", "x", &error));
    EXPECT_NE(error.find("is a directory"), std::string::npos) << error;
    EXPECT_TRUE(IsDirectory(dir / "cfg.ini"));
}

TEST(ReplaceFile, MissingFolderIsNamed)
{
    ScratchDir dir;
    std::string error;
    EXPECT_FALSE(ReplaceFile(dir / "nope/x.ini", "x", &error));
    // The message names the missing folder and not the file that was to be written into it.
    EXPECT_EQ(error, dir / "nope" + ": " + NoSuchFileText());
}

TEST(PrepareReplaceFile, TouchesNothingUntilCommittedAndLeavesNothingWhenDropped)
{
    ScratchDir dir;
    const std::string path = dir / "drv.h";
    WriteFileOrDie(path, "old\r\n");
    ASSERT_NO_FATAL_FAILURE(GivePosixMode(path, 0604));
    std::string error;
    {
        // The inner scope ends without a Commit, so the destructor has to remove what was
        // prepared.
        PendingReplacement dropped;
        ASSERT_TRUE(PrepareReplaceFile(path, "dropped\r\n", dropped, &error)) << error;
        EXPECT_TRUE(dropped.Pending());
        EXPECT_EQ(ReadFileOrDie(path), "old\r\n");
    }
    EXPECT_EQ(ReadFileOrDie(path), "old\r\n");
    EXPECT_TRUE(Leftovers(dir.Path(), {"drv.h"}).empty());

    PendingReplacement pending;
    ASSERT_TRUE(PrepareReplaceFile(path, "new\r\n", pending, &error)) << error;
    ASSERT_TRUE(pending.Flush(&error)) << error;
    // Flush must not make the change visible; that is left to Commit.
    EXPECT_EQ(ReadFileOrDie(path), "old\r\n");
    ASSERT_TRUE(pending.Commit(&error)) << error;
    EXPECT_FALSE(pending.Pending());
    EXPECT_EQ(ReadFileOrDie(path), "new\r\n");
    ExpectPosixMode(path, 0604);
    EXPECT_TRUE(Leftovers(dir.Path(), {"drv.h"}).empty());
    // A replacement can be committed once. Pending() is false by now, and a second call reports
    // failure.
    EXPECT_FALSE(pending.Commit(&error));
}

TEST(PrepareReplaceFile, ACommitThatCannotRenameChangesNothing)
{
    // Between preparing and committing the file was replaced by a folder:
    // the rename fails, the folder stays, the error names the path.
    ScratchDir dir;
    const std::string path = dir / "drv.c";
    WriteFileOrDie(path, "old\n");
    std::string error;
    PendingReplacement pending;
    ASSERT_TRUE(PrepareReplaceFile(path, "new\n", pending, &error)) << error;
    ASSERT_TRUE(fs::remove(FsPath(path)));
    fs::create_directory(FsPath(path));
    // The file inside shows that the folder was neither emptied nor swapped for another.
    WriteFileOrDie(JoinPath(path, "kept.txt"), "kept");
    EXPECT_FALSE(pending.Commit(&error));
    EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
    EXPECT_EQ(ReadFileOrDie(JoinPath(path, "kept.txt")), "kept");
    // The replacement object is still alive here, so the failed Commit itself must have cleaned
    // up, not the destructor.
    EXPECT_TRUE(Leftovers(dir.Path(), {"drv.c"}).empty());
}

TEST(ZeroFillMemory, ClearsExactlyTheRangeLargeOrSmall)
{
    // Large ranges are handed back to the system page by page; the bytes
    // around them and unaligned ends must still come out right.
    for (size_t size : {size_t{0}, size_t{1}, size_t{4095}, size_t{1} << 20, (size_t{3} << 20) + 1234}) {
        SCOPED_TRACE(size);
        // The 64 extra bytes are guards: 7 before the range and 57 after it, all 0xAB. The odd
        // offset also keeps the start off a page boundary.
        std::vector<unsigned char> memory(size + 64, 0xAB);
        ZeroFillMemory(memory.data() + 7, size);
        EXPECT_EQ(std::count(memory.begin(), memory.begin() + 7, 0xAB), 7);
        EXPECT_EQ(static_cast<size_t>(std::count(memory.begin() + 7, memory.begin() + 7 + static_cast<long>(size), 0)),
                  size);
        EXPECT_EQ(std::count(memory.begin() + 7 + static_cast<long>(size), memory.end(), 0xAB), 57);
        // Still ours to use.
        std::fill(memory.begin(), memory.end(), 0x5A);
        // Pages handed back to the system must take new bytes again, including those at the edges
        // of the range.
        EXPECT_EQ(static_cast<size_t>(std::count(memory.begin(), memory.end(), 0x5A)), memory.size());
    }
}

TEST(AllocateZeroedMemory, HandsOutZeroedMemoryOfEverySize)
{
    // Small sizes come from the heap, large ones are mapped and trimmed to a
    // large-page boundary: both must be zero, wholly usable, given back
    // whole, and usable again after ZeroFillMemory hands pages back.
    for (size_t size : {size_t{1}, size_t{4096}, (size_t{2} << 20) - 1, size_t{2} << 20, (size_t{5} << 20) + 777}) {
        // The sizes lie on both sides of 2 MB, and the last is no multiple of a page, so the tail
        // is tested too.
        SCOPED_TRACE(size);
        auto* memory = static_cast<unsigned char*>(AllocateZeroedMemory(size));
        ASSERT_NE(memory, nullptr);
        EXPECT_EQ(static_cast<size_t>(std::count(memory, memory + size, 0)), size);
        std::fill(memory, memory + size, 0x5A);
        EXPECT_EQ(static_cast<size_t>(std::count(memory, memory + size, 0x5A)), size);
        ZeroFillMemory(memory, size);
        EXPECT_EQ(static_cast<size_t>(std::count(memory, memory + size, 0)), size);
        // Touches the last byte after its page may have been handed back, which shows the whole
        // range is still mapped.
        memory[size - 1] = 1;
        // Freeing takes the size as well, and it is the one the memory was allocated with.
        FreeZeroedMemory(memory, size);
    }
}

TEST(PrepareReplaceFile, PiecesAreWrittenInOrderWhateverTheirSizes)
{
    // Many small pieces (more than one gathered write takes), empty ones,
    // and pieces longer than one write.
    ScratchDir dir;
    const std::string path = dir / "drv.c";
    WriteFileOrDie(path, "old");
    std::vector<std::string> storage;
    // Every seventh piece lacks the line end, so lengths vary between 1 and 7 bytes: "0",
    // "1,\r\n", "2999,\r\n".
    for (int i = 0; i < 3000; ++i)
        storage.push_back(std::to_string(i) + (i % 7 == 0 ? std::string() : ",\r\n"));
    storage.push_back(std::string((size_t{5} << 20) / 2 + 3, 'x'));
    storage.push_back(std::string());
    storage.push_back(std::string(size_t{3} << 20, 'y'));
    // The views point into storage, so they are taken only once it is complete: growing the vector
    // could move the strings and leave the views dangling.
    std::vector<std::string_view> pieces;
    std::string expected;
    for (const std::string& piece : storage) {
        pieces.push_back(piece);
        expected += piece;
    }
    size_t next = 0;
    // The end is told by the return value alone. An empty piece comes with true and must not stop
    // the writing before the pieces behind it.
    auto source = [&](std::string_view* piece) {
        if (next == pieces.size())
            return false;
        *piece = pieces[next++];
        return true;
    };
    std::string error;
    PendingReplacement pending;
    ASSERT_TRUE(PrepareReplaceFile(path, source, pending, &error)) << error;
    ASSERT_TRUE(pending.Commit(&error)) << error;
    // Compared inside EXPECT_TRUE, so that a mismatch does not print more than 5 MB of text.
    EXPECT_TRUE(ReadFileOrDie(path) == expected);
}

}  // namespace
