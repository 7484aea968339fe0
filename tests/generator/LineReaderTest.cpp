// The plain line reader that the fuzz targets' reference passes read with,
// on files loaded as the library loads them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fuzz/LineReader.h"
#include "generator/LoadedFile.h"
#include "support/TestSupport.h"

namespace {

// Runs a LineReader over small files written into a scratch folder and opened through LoadedFile,
// and checks what it hands back line by line. ReadAll drains a reader until ReadLine returns 0,
// while the later tests call ReadLine step by step to look at the state it leaves. That state
// belongs to the reader and changes with the calls, so the order of reads and checks matters.
std::vector<std::string> ReadAll(LineReader& reader, int trim, std::vector<size_t>* positions = nullptr)
{
    std::vector<std::string> lines;
    for (;;) {
        // Taken before the read, which moves the reader on, and kept only if a line came, so the
        // position at the end of the text is never listed.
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
        LoadedFile file;
        ASSERT_EQ(file.Open(dir / "f"), 1);
        LineReader reader(file.Text());
        EXPECT_EQ(ReadAll(reader, c.trim), c.lines);
        // The failed read that ended ReadAll is not counted: "a\r\nb\nc" gives three lines and
        // leaves lineNumber at 3.
        EXPECT_EQ(reader.lineNumber, static_cast<int>(c.lines.size()));
        EXPECT_EQ(reader.ReadLine(0, 0, 1), 0);  // stays at the end
    }
}

TEST(LineReader, RewindGivesTheSamePositions)
{
    ScratchDir dir;
    WriteFileOrDie(dir / "f", "one\r\ntwo\n\nfour   \r\nfive");
    LoadedFile file;
    ASSERT_EQ(file.Open(dir / "f"), 1);
    LineReader reader(file.Text());
    std::vector<size_t> first;
    std::vector<size_t> second;
    const auto lines = ReadAll(reader, 1, &first);
    reader.Rewind();
    EXPECT_EQ(ReadAll(reader, 1, &second), lines);
    EXPECT_EQ(first, (std::vector<size_t>{0, 5, 9, 10, 19}));
    EXPECT_EQ(second, first);
    // Rewind moves the position back but not the count, so two passes over five lines add up to
    // 10.
    EXPECT_EQ(reader.lineNumber, 10);
}

TEST(LineReader, CutsOverlongLinesButKeepsThemWhole)
{
    ScratchDir dir;
    // 4095 characters is the longest line that fits whole; the second line, 4100 long, is cut to
    // its first 4095.
    const std::string exact(4095, 'x');
    const std::string longer = std::string(4096, 'y') + "tail";
    WriteFileOrDie(dir / "f", exact + "\r\n" + longer + "\r\nnext\r\n");
    LoadedFile file;
    ASSERT_EQ(file.Open(dir / "f"), 1);
    LineReader reader(file.Text());

    ASSERT_EQ(reader.ReadLine(0, 0, 1), 1);
    EXPECT_EQ(std::string(reader.line), exact);
    EXPECT_EQ(reader.lineLength, 4095u);
    EXPECT_EQ(reader.truncated, 0);

    ASSERT_EQ(reader.ReadLine(0, 0, 1), 1);
    EXPECT_EQ(std::string(reader.line), std::string(4095, 'y'));
    // The length is that of the whole line, not of the cut text in reader.line.
    EXPECT_EQ(reader.lineLength, longer.size());
    EXPECT_EQ(reader.truncated, 1);
    EXPECT_EQ(std::string(reader.WholeLine()), longer);

    ASSERT_EQ(reader.ReadLine(0, 0, 1), 1);
    EXPECT_EQ(std::string(reader.line), "next");
    // The flag stays set once a line has been cut, so it tells nothing about "next", which fits.
    EXPECT_EQ(reader.truncated, 1);
}

TEST(LineReader, ExpandsTabsToTheNextStop)
{
    // Stops are counted in columns, so a tab fills up to the next multiple of the width and gives
    // at least one blank. In "ab\tc\td" with width 2, the first tab stands at column 2 and gives
    // two blanks, the second at column 5 and gives one.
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
        LoadedFile file;
        ASSERT_EQ(file.Open(dir / "f"), 1);
        LineReader reader(file.Text());
        ASSERT_EQ(reader.ReadLine(1, c.width, 1), 1);
        EXPECT_EQ(std::string(reader.line), c.expanded);
    }
}

}  // namespace
