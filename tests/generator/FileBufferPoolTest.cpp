/*
 * Checks how whole files are held in pooled buffers: the capacity a length gets, which free block
 * is used again, and what is reported about length, zero bytes and errors. Files are written to a
 * scratch folder and read either through LoadWholeFile, whose buffer goes back with
 * ReturnFileBuffer, or through LoadedFile, which is closed instead. The pool is shared state of
 * the process, so tests that depend on its blocks empty it first with ReleaseFileBuffers.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "generator/FileBufferPool.h"
#include "generator/LoadedFile.h"
#include "platform/Platform.h"
#include "support/TestSupport.h"

namespace {

// One open or close in a sequence where every step builds on the blocks left by those before it.
// An open ignores `closeFile`, and a close ignores `fileLength` and `expectCapacity`.
struct PoolStep {
    const char* what;
    size_t fileLength;
    int file;               // which of the two files is opened; -1 closes `closeFile`
    int closeFile;
    size_t expectCapacity;  // capacity of the block the file got
    size_t expectBlocks;    // blocks in the pool afterwards
};

// A block needs one byte more than the file for the closing zero: 255 bytes fit in 256, while 256
// bytes move up to 1024. From 131072 bytes on, the block is exactly one byte larger than the file,
// so 200000 gives 200001.
TEST(FileBufferPool, SizeClassesOnAnEmptyPool)
{
    const struct {
        size_t length;
        size_t capacity;
    } cases[] = {
        {0, 256},          {255, 256},        {256, 1024},     {1023, 1024},     {1024, 4096},
        {16383, 16384},    {16384, 65536},    {65535, 65536},  {131071, 131072}, {131072, 131073},
        {200000, 200001},
    };
    ScratchDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        EXPECT_EQ(FileBufferCapacityFor(c.length), c.capacity);
        // A free block from an earlier load could be used again and report its own, larger
        // capacity instead of the class for this length.
        ReleaseFileBuffers();
        WriteFileOrDie(dir / "f", std::string(c.length, 'x'));
        size_t length = 0;
        std::string error;
        char* text = LoadWholeFile(dir / "f", &length, &error);
        ASSERT_NE(text, nullptr) << error;
        EXPECT_EQ(length, c.length);
        EXPECT_EQ(FileBufferCapacity(text), c.capacity);
        EXPECT_EQ(text[c.length], '\0');
        ReturnFileBuffer(text);
    }
    ReleaseFileBuffers();
}

TEST(FileBufferPool, FirstFitReuseAcrossFiles)
{
    // From the fourth step on the list holds 1024 and then 256. With both free, 100 bytes take the
    // 1024 block although 256 would do, and the next 100 bytes get the 256 one. When 5000 bytes
    // arrive only the 1024 block is free, which is too small, so a third block of 16384 is added.
    const PoolStep steps[] = {
        {"300 bytes on an empty pool take a new 1024-byte block", 300, 0, 0, 1024, 1},
        {"close it", 0, -1, 0, 0, 1},
        {"200 bytes reuse the free 1024-byte block", 200, 0, 0, 1024, 1},
        {"a second open file gets its own block", 200, 1, 0, 256, 2},
        {"close the first", 0, -1, 0, 0, 2},
        {"close the second", 0, -1, 1, 0, 2},
        {"first fit in list order, not best fit", 100, 0, 0, 1024, 2},
        {"the next free block that is large enough", 100, 1, 0, 256, 2},
        {"close the first", 0, -1, 0, 0, 2},
        {"too large for any free block: a new one at the tail", 5000, 0, 0, 16384, 3},
    };
    ReleaseFileBuffers();
    ScratchDir dir;
    LoadedFile files[2];
    for (const PoolStep& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.file < 0) {
            files[step.closeFile].Close();
        } else {
            WriteFileOrDie(dir / "f", std::string(step.fileLength, 'y'));
            ASSERT_EQ(files[step.file].Open(dir / "f"), 1);
            EXPECT_EQ(FileBufferCapacity(files[step.file].buffer), step.expectCapacity);
        }
        EXPECT_EQ(FileBufferPoolBlocks().size(), step.expectBlocks);
    }
    // Both files are still open after the last step; closing them frees their blocks for the reuse
    // check below.
    files[0].Close();
    files[1].Close();

    // A reused block holds nothing of the file it held before.
    WriteFileOrDie(dir / "long", std::string(900, 'L'));
    WriteFileOrDie(dir / "short", "s");
    LoadedFile file;
    ASSERT_EQ(file.Open(dir / "long"), 1);
    // Kept only to compare addresses after Close, not to read through.
    const char* first = file.buffer;
    file.Close();
    ASSERT_EQ(file.Open(dir / "short"), 1);
    // Were this another block, the comparison below would say nothing about reuse.
    ASSERT_EQ(file.buffer, first);
    // Compares the full capacity, not just the text: one "s" and then zeros up to the end, so any
    // "L" left from the 900 bytes would show.
    EXPECT_EQ(std::string(file.buffer, FileBufferCapacity(file.buffer)),
              "s" + std::string(FileBufferCapacity(file.buffer) - 1, '\0'));
    file.Close();

    EXPECT_EQ(ReleaseFileBuffers(), 1);
    EXPECT_TRUE(FileBufferPoolBlocks().empty());
    // The pool must still work after a release, starting again with a single block.
    ASSERT_EQ(file.Open(dir / "short"), 1);
    EXPECT_EQ(FileBufferPoolBlocks().size(), 1u);
    file.Close();
}

TEST(FileBufferPool, RefusesWhatIsNotARegularFile)
{
    ScratchDir dir;
    size_t length = 0;
    std::string error;
    EXPECT_EQ(LoadWholeFile(dir.Path(), &length, &error), nullptr);
    EXPECT_EQ(error, dir.Path() + ": is a directory, not a file");
    EXPECT_EQ(LoadWholeFile(dir / "missing", &length, &error), nullptr);
    EXPECT_EQ(error, (dir / "missing") + ": " + NoSuchFileText());
}

// The text ends at the first zero byte, found piece by piece while the file
// is read: before, on and after the edges of those pieces.
TEST(FileBufferPool, TheFirstZeroByteIsFoundAcrossReadPieces)
{
    const size_t piece = READ_PIECE_SIZE;
    // A start value that no case expects, so a load that leaves either output unset fails.
    const size_t none = SIZE_MAX;
    // With two zeros the earlier one counts, even when the other lies in a later piece. Lengths of
    // 3 * piece + 7 end in a partial piece of 7 bytes, and a zero at 3 * piece + 6 is its very
    // last byte. Without a zero the text length equals the file length.
    struct Case {
        size_t length;
        std::vector<size_t> zeros;
        size_t textLength;
    } cases[] = {
        {0, {}, 0},
        {10, {}, 10},
        {10, {0}, 0},
        {10, {9}, 9},
        {piece, {piece - 1}, piece - 1},
        {piece + 1, {piece}, piece},
        {3 * piece + 7, {piece + 1, 2 * piece}, piece + 1},
        {3 * piece + 7, {2 * piece}, 2 * piece},
        {3 * piece + 7, {3 * piece + 6}, 3 * piece + 6},
        {3 * piece + 7, {}, 3 * piece + 7},
    };
    ScratchDir dir;
    for (const Case& c : cases) {
        std::string bytes(c.length, 'x');
        for (size_t at : c.zeros)
            bytes[at] = '\0';
        WriteFileOrDie(dir / "f", bytes);
        size_t length = none;
        size_t textLength = none;
        std::string error;
        char* text = LoadWholeFile(dir / "f", &length, &error, &textLength);
        ASSERT_NE(text, nullptr) << error;
        // The length stays that of the whole file even where a zero byte ends the text earlier.
        EXPECT_EQ(length, c.length);
        EXPECT_EQ(textLength, c.textLength) << "a file of " << c.length << " bytes";
        ReturnFileBuffer(text);
    }
    ReleaseFileBuffers();
}

}  // namespace
