#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "generator/FileBufferPool.h"
#include "generator/LineReader.h"
#include "platform/Platform.h"
#include "support/TestSupport.h"

namespace {

struct PoolStep {
    const char* what;
    size_t fileLength;
    int reader;             // which of the two readers opens the file; -1 closes `closeReader`
    int closeReader;
    size_t expectCapacity;  // capacity of the block the reader got
    size_t expectBlocks;    // blocks in the pool afterwards
};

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

TEST(FileBufferPool, FirstFitReuseAcrossReaders)
{
    const PoolStep steps[] = {
        {"300 bytes on an empty pool take a new 1024-byte block", 300, 0, 0, 1024, 1},
        {"close it", 0, -1, 0, 0, 1},
        {"200 bytes reuse the free 1024-byte block", 200, 0, 0, 1024, 1},
        {"a second open reader gets its own block", 200, 1, 0, 256, 2},
        {"close the first", 0, -1, 0, 0, 2},
        {"close the second", 0, -1, 1, 0, 2},
        {"first fit in list order, not best fit", 100, 0, 0, 1024, 2},
        {"the next free block that is large enough", 100, 1, 0, 256, 2},
        {"close the first", 0, -1, 0, 0, 2},
        {"too large for any free block: a new one at the tail", 5000, 0, 0, 16384, 3},
    };
    ReleaseFileBuffers();
    ScratchDir dir;
    LineReader readers[2];
    for (const PoolStep& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.reader < 0) {
            readers[step.closeReader].Close();
        } else {
            WriteFileOrDie(dir / "f", std::string(step.fileLength, 'y'));
            ASSERT_EQ(readers[step.reader].Open(dir / "f"), 1);
            EXPECT_EQ(FileBufferCapacity(readers[step.reader].buffer), step.expectCapacity);
        }
        EXPECT_EQ(FileBufferPoolBlocks().size(), step.expectBlocks);
    }
    readers[0].Close();
    readers[1].Close();

    // A reused block holds nothing of the file it held before.
    WriteFileOrDie(dir / "long", std::string(900, 'L'));
    WriteFileOrDie(dir / "short", "s");
    LineReader reader;
    ASSERT_EQ(reader.Open(dir / "long"), 1);
    const char* first = reader.buffer;
    reader.Close();
    ASSERT_EQ(reader.Open(dir / "short"), 1);
    ASSERT_EQ(reader.buffer, first);
    EXPECT_EQ(std::string(reader.buffer, FileBufferCapacity(reader.buffer)),
              "s" + std::string(FileBufferCapacity(reader.buffer) - 1, '\0'));
    reader.Close();

    EXPECT_EQ(ReleaseFileBuffers(), 1);
    EXPECT_TRUE(FileBufferPoolBlocks().empty());
    ASSERT_EQ(reader.Open(dir / "short"), 1);
    EXPECT_EQ(FileBufferPoolBlocks().size(), 1u);
    reader.Close();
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
    const size_t none = SIZE_MAX;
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
        EXPECT_EQ(length, c.length);
        EXPECT_EQ(textLength, c.textLength) << "a file of " << c.length << " bytes";
        ReturnFileBuffer(text);
    }
    ReleaseFileBuffers();
}

std::vector<std::string> ReadAll(LineReader& reader, int trim, std::vector<size_t>* positions = nullptr)
{
    std::vector<std::string> lines;
    for (;;) {
        const size_t p = reader.Position();
        if (!reader.ReadLine(0, 0, trim))
            break;
        lines.emplace_back(reader.line);
        if (positions)
            positions->push_back(p);
    }
    return lines;
}

TEST(LineReader, SplitsLinesAtTheirTerminators)
{
    const struct {
        const char* what;
        std::string text;
        int trim;
        std::vector<std::string> lines;
    } cases[] = {
        {"empty file", "", 1, {}},
        {"CR LF, LF, and no terminator at the end", "a\r\nb\nc", 1, {"a", "b", "c"}},
        {"a CR not followed by LF is text", "a\rb\n", 1, {"a\rb"}},
        {"a lone CR at the end stays", "ab\r", 1, {"ab\r"}},
        {"no extra line after the last terminator", "x\n\n", 1, {"x", ""}},
        {"exactly one CR belongs to the terminator", "a\r\r\nb\r\r\r\n", 1, {"a\r", "b\r\r"}},
        {"trailing blanks and tabs trimmed", "a \t\r\nb  \n \t\n", 1, {"a", "b", ""}},
        {"kept without trimming", "a \t\r\nb  ", 0, {"a \t", "b  "}},
        {"a CR at the end of the text stops trimming", "a  \r\r\n", 1, {"a  \r"}},
        {"leading blanks stay", "  x\n", 1, {"  x"}},
    };
    ScratchDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFileOrDie(dir / "f", c.text);
        LineReader reader;
        ASSERT_EQ(reader.Open(dir / "f"), 1);
        EXPECT_EQ(ReadAll(reader, c.trim), c.lines);
        EXPECT_EQ(reader.lineNumber, static_cast<int>(c.lines.size()));
        EXPECT_EQ(reader.ReadLine(0, 0, 1), 0);  // stays at the end
    }
}

TEST(LineReader, RewindGivesTheSamePositions)
{
    ScratchDir dir;
    WriteFileOrDie(dir / "f", "one\r\ntwo\n\nfour   \r\nfive");
    LineReader reader;
    ASSERT_EQ(reader.Open(dir / "f"), 1);
    std::vector<size_t> first;
    std::vector<size_t> second;
    const auto lines = ReadAll(reader, 1, &first);
    reader.Rewind();
    EXPECT_EQ(ReadAll(reader, 1, &second), lines);
    EXPECT_EQ(first, (std::vector<size_t>{0, 5, 9, 10, 19}));
    EXPECT_EQ(second, first);
    EXPECT_EQ(reader.lineNumber, 10);
}

TEST(LineReader, CutsOverlongLinesButKeepsThemWhole)
{
    ScratchDir dir;
    const std::string exact(4095, 'x');
    const std::string longer = std::string(4096, 'y') + "tail";
    WriteFileOrDie(dir / "f", exact + "\r\n" + longer + "\r\nnext\r\n");
    LineReader reader;
    ASSERT_EQ(reader.Open(dir / "f"), 1);

    ASSERT_EQ(reader.ReadLine(0, 0, 1), 1);
    EXPECT_EQ(std::string(reader.line), exact);
    EXPECT_EQ(reader.lineLength, 4095u);
    EXPECT_EQ(reader.truncated, 0);

    ASSERT_EQ(reader.ReadLine(0, 0, 1), 1);
    EXPECT_EQ(std::string(reader.line), std::string(4095, 'y'));
    EXPECT_EQ(reader.lineLength, longer.size());
    EXPECT_EQ(reader.truncated, 1);
    EXPECT_EQ(std::string(reader.WholeLine()), longer);

    ASSERT_EQ(reader.ReadLine(0, 0, 1), 1);
    EXPECT_EQ(std::string(reader.line), "next");
    EXPECT_EQ(reader.truncated, 1);
}

TEST(LineReader, ExpandsTabsToTheNextStop)
{
    const struct {
        const char* text;
        int width;
        const char* expanded;
    } cases[] = {
        {"a\tb", 4, "a   b"},
        {"\tx", 4, "    x"},
        {"abcd\te", 4, "abcd    e"},
        {"ab\tc\td", 2, "ab  c d"},
        {"a\tb", 0, "a\tb"},  // no stops: tabs stay
    };
    ScratchDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        WriteFileOrDie(dir / "f", c.text);
        LineReader reader;
        ASSERT_EQ(reader.Open(dir / "f"), 1);
        ASSERT_EQ(reader.ReadLine(1, c.width, 1), 1);
        EXPECT_EQ(std::string(reader.line), c.expanded);
    }
}

TEST(SourceRewriter, RefusesZeroBytesAndCarriesLongLinesWhole)
{
    ScratchDir dir;
    WriteFileOrDie(dir / "zero", std::string("int a;\r\nint\0b;\r\n", 16));
    SourceRewriter rewriter;
    std::string error;
    EXPECT_EQ(rewriter.Open(dir / "zero", &error), 0);
    EXPECT_EQ(error, (dir / "zero") +
                         ": holds a zero byte (at offset 11); it is not a text file that can be carried over, so it "
                         "is left alone");
    EXPECT_FALSE(rewriter.open);

    // Whole, in a file of CR LF lines and in one that holds no CR LF.
    const std::string longLine = std::string(5000, 'z') + " \t";
    for (const std::string lineEnd : {"\r\n", "\n"}) {
        WriteFileOrDie(dir / "long", "a\r\n" + longLine + "\nb");
        if (lineEnd == "\n")
            WriteFileOrDie(dir / "long", "a\n" + longLine + "\nb");
        ASSERT_EQ(rewriter.Open(dir / "long", &error), 1) << error;
        while (rewriter.ReadLine(nullptr))
            rewriter.WriteCurrentLine();
        rewriter.Close();
        EXPECT_EQ(rewriter.output.ToString(), "a" + lineEnd + std::string(5000, 'z') + lineEnd + "b" + lineEnd);
    }
}

}  // namespace

// A CR that trimming leaves last on a line of a text without CR LF would
// form a CR LF with the line end: the next run would take the file for a
// CR LF one. Such a line goes over as it stood; the carried text is carried
// the same way again, and a text without CR LF never gains one.
TEST(SourceRewriter, StrayCrInAnLfTextMakesNoCrLf)
{
    const struct {
        const char* what;
        std::string text;
        std::string carried;
    } cases[] = {
        {"CR as the last byte", "a\nb\r", "a\nb\r"},
        {"CR then blanks as the last bytes", "a\nb\r \t", "a\nb\r \t"},
        {"CR then blanks before an LF", "// a note\r  \nc  \n", "// a note\r  \nc\n"},
        {"a line of a CR and blanks", "\r \n", "\r \n"},
        {"CR inside a line keeps the trimming", "a\rb  \n", "a\rb\n"},
        {"CR LF text: the CR stays before the new CR LF", "a\r\nb\r  \nc\r", "a\r\nb\r\r\nc\r\r\n"},
    };
    ScratchDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = c.text;
        for (int run = 0; run < 2; ++run) {
            WriteFileOrDie(dir / "f", text);
            SourceRewriter rewriter;
            std::string error;
            ASSERT_EQ(rewriter.Open(dir / "f", &error), 1) << error;
            EXPECT_EQ(rewriter.CarryLines(0, text.size()), text.size());
            rewriter.Close();
            EXPECT_EQ(rewriter.output.ToString(), c.carried) << "run " << run + 1;
            text = rewriter.output.ToString();
        }
        if (c.text.find("\r\n") == std::string::npos) {
            EXPECT_EQ(text.find("\r\n"), std::string::npos);
        }
        // Line by line through the reader, the same.
        WriteFileOrDie(dir / "f", c.text);
        SourceRewriter rewriter;
        ASSERT_EQ(rewriter.Open(dir / "f"), 1);
        while (rewriter.ReadLine(nullptr))
            rewriter.WriteCurrentLine();
        rewriter.Close();
        EXPECT_EQ(rewriter.output.ToString(), c.carried);
    }
}
