/*
 * Compares the output of UnifiedDiff with diffs written out in full, so one wrong count, context
 * line or carriage return fails a row. Every table row holds an old text, a new text and the
 * expected diff, and a loop runs the rows under the file name f.c. The small text helpers build
 * the longer inputs, so that a row shows just what differs. The tables cover the layout of hunks,
 * line ends that differ between the texts, and a last line without a newline.
 */
#include <gtest/gtest.h>

#include <string>

#include "generator/Diff.h"

namespace {

// "1\n2\n...\nn\n"
std::string Numbered(int n)
{
    std::string text;
    for (int i = 1; i <= n; ++i)
        text += std::to_string(i) + "\n";
    return text;
}

// Changes the first match only, and matches characters rather than whole lines: "2\n" replaced by
// "two\n" in "12\n2\n" gives "1two\n2\n". `from` must occur in the text, because
// std::string::replace throws std::out_of_range when given npos as its position.
std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    text.replace(text.find(from), from.size(), to);
    return text;
}

// Every LF made CR LF, as a generation writes a library checked out with LF.
std::string WithCrLf(const std::string& text)
{
    // The input must have plain LF ends: a CR goes before every LF, so "a\r\n" would become
    // "a\r\r\n".
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

TEST(UnifiedDiff, HunksAsDiffToolsWriteThem)
{
    const std::string ten = Numbered(10);
    const std::string twenty = Numbered(20);
    const struct {
        const char* what;
        std::string oldText;
        std::string newText;
        std::string diff;
    } cases[] = {
        {"equal texts give nothing", ten, ten, ""},
        {"one changed line with three lines of context", ten, Replace(ten, "5\n", "five\n"),
         "--- a/f.c\n+++ b/f.c\n@@ -2,7 +2,7 @@\n 2\n 3\n 4\n-5\n+five\n 6\n 7\n 8\n"},
        {"context is cut at the start of the file", ten, Replace(ten, "1\n", "one\n"),
         "--- a/f.c\n+++ b/f.c\n@@ -1,4 +1,4 @@\n-1\n+one\n 2\n 3\n 4\n"},
        {"changes far apart make two hunks", twenty, Replace(Replace(twenty, "\n2\n", "\ntwo\n"), "19\n", ""),
         "--- a/f.c\n+++ b/f.c\n@@ -1,5 +1,5 @@\n 1\n-2\n+two\n 3\n 4\n 5\n@@ -16,5 +16,4 @@\n 16\n 17\n 18\n-19\n 20\n"},
        {"changes six lines apart share one hunk", twenty, Replace(Replace(twenty, "\n5\n", "\n"), "12\n", "twelve\n"),
         "--- a/f.c\n+++ b/f.c\n@@ -2,14 +2,13 @@\n 2\n 3\n 4\n-5\n 6\n 7\n 8\n 9\n 10\n 11\n-12\n+twelve\n 13\n 14\n 15\n"},
        {"lines added to an empty file", "", "a\r\nb\r\n", "--- a/f.c\n+++ b/f.c\n@@ -0,0 +1,2 @@\n+a\r\n+b\r\n"},
        {"a last line without a line end keeps saying so", "x\ny", "x\nY",
         "--- a/f.c\n+++ b/f.c\n@@ -1,2 +1,2 @@\n x\n-y\n\\ No newline at end of file\n+Y\n"
         "\\ No newline at end of file\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(UnifiedDiff("f.c", c.oldText, c.newText), c.diff);
    }
}

// New line ends alone are one summary line before the headers, where patch
// tools skip text; the hunks show the changes of text.
TEST(UnifiedDiff, LineEndChangesAreSummedUpNotListed)
{
    const std::string ten = Numbered(10);
    const struct {
        const char* what;
        std::string oldText;
        std::string newText;
        std::string diff;
    } cases[] = {
        {"CR LF in place of LF, nothing else", ten, WithCrLf(ten),
         "line ends: 10 lines LF -> CR LF\n--- a/f.c\n+++ b/f.c\n"},
        {"a text change among new line ends: context as it was, new lines as they are", ten,
         WithCrLf(Replace(ten, "5\n", "five\n")),
         "line ends: 9 lines LF -> CR LF\n--- a/f.c\n+++ b/f.c\n"
         "@@ -2,7 +2,7 @@\n 2\n 3\n 4\n-5\n+five\r\n 6\n 7\n 8\n"},
        {"trailing blanks removed is a text change", "a  \nb\n", "a\r\nb\r\n",
         "line ends: 1 line LF -> CR LF\n--- a/f.c\n+++ b/f.c\n@@ -1,2 +1,2 @@\n-a  \n+a\r\n b\n"},
        {"one entry per kind of change, in order", "a\r\nb\nc\n", "a\nb\r\nc\r\n",
         "line ends: 1 line CR LF -> LF, 2 lines LF -> CR LF\n--- a/f.c\n+++ b/f.c\n"},
        {"a CR that is text, not line end, stays text", "a\r\r\n", "a\r\n",
         "--- a/f.c\n+++ b/f.c\n@@ -1 +1 @@\n-a\r\r\n+a\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(UnifiedDiff("f.c", c.oldText, c.newText), c.diff);
    }
}

// A last line that gains or loses its newline is a change of that line, as
// `diff -u` shows it, not a line-end count.
TEST(UnifiedDiff, ALastLineWithoutNewlineIsShownAsDiffShowsIt)
{
    const struct {
        const char* what;
        std::string oldText;
        std::string newText;
        std::string diff;
    } cases[] = {
        {"the new text ends the last line", "x\ny", "x\ny\n",
         "--- a/f.c\n+++ b/f.c\n@@ -1,2 +1,2 @@\n x\n-y\n\\ No newline at end of file\n+y\n"},
        {"the new text leaves it open", "x\ny\n", "x\ny",
         "--- a/f.c\n+++ b/f.c\n@@ -1,2 +1,2 @@\n x\n-y\n+y\n\\ No newline at end of file\n"},
        {"with CR LF for every line, the others are counted", "x\ny", "x\r\ny\r\n",
         "line ends: 1 line LF -> CR LF\n--- a/f.c\n+++ b/f.c\n@@ -1,2 +1,2 @@\n x\n-y\n"
         "\\ No newline at end of file\n+y\r\n"},
        {"a one-line file", "only", "only\r\n",
         "--- a/f.c\n+++ b/f.c\n@@ -1 +1 @@\n-only\n\\ No newline at end of file\n+only\r\n"},
        {"an open last line far from other changes gets a hunk of its own", Numbered(12) + "13",
         Replace(Numbered(12), "2\n", "two\n") + "13\n",
         "--- a/f.c\n+++ b/f.c\n@@ -1,5 +1,5 @@\n 1\n-2\n+two\n 3\n 4\n 5\n@@ -10,4 +10,4 @@\n 10\n 11\n 12\n"
         "-13\n\\ No newline at end of file\n+13\n"},
        {"open in both, unchanged: nothing", "x\ny", "x\ny", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(UnifiedDiff("f.c", c.oldText, c.newText), c.diff);
    }
}

}  // namespace
