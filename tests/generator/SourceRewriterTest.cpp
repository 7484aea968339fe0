#include <gtest/gtest.h>

#include <string>

#include "fuzz/LineReader.h"
#include "generator/SourceRewriter.h"
#include "support/TestSupport.h"

namespace {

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
        LineReader reader(rewriter.Text());
        while (reader.ReadLine(0, 0, 1))
            WriteCurrentLine(rewriter, reader);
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
        LineReader reader(rewriter.Text());
        while (reader.ReadLine(0, 0, 1))
            WriteCurrentLine(rewriter, reader);
        rewriter.Close();
        EXPECT_EQ(rewriter.output.ToString(), c.carried);
    }
}
