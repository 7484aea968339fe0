// Text in a Windows ANSI code page, as older tools wrote configuration files,
// and the way back, in which such a file is written again.
#include <gtest/gtest.h>

#include <string>

#include "platform/Platform.h"

namespace {

TEST(AnsiToUtf8, ConvertsFromTheGivenOrTheSystemsCodePageWhereThereIsOne)
{
    std::string out = "untouched";
    std::string name;
#ifdef _WIN32
    // 中文 in GBK, and Prüfung in Windows-1252.
    ASSERT_TRUE(AnsiToUtf8("[Config]\r\nPath=\"\xd6\xd0\xce\xc4\"", out, 936, &name));
    EXPECT_EQ(out, "[Config]\r\nPath=\"\xe4\xb8\xad\xe6\x96\x87\"");
    EXPECT_EQ(name, "ANSI code page 936");
    ASSERT_TRUE(AnsiToUtf8("Pr\xfc" "fung", out, 1252, &name));
    EXPECT_EQ(out, "Pr\xc3\xbc" "fung");
    // The system's own when none is given: its locale's, which the tests
    // set to 1252 (the manifest of ravel_tool.exe makes GetACP() 65001).
    EXPECT_EQ(SystemAnsiCodePage(), 1252u);
    ASSERT_TRUE(AnsiToUtf8("abc", out, 0, &name));
    EXPECT_EQ(out, "abc");
    EXPECT_EQ(name, "ANSI code page 1252");
    // Bytes that are no text in the code page are not taken: read so, they
    // could not be written back.
    out = "untouched";
    EXPECT_FALSE(AnsiToUtf8("ok\xd6", out, 936, &name));
    EXPECT_FALSE(AnsiToUtf8("Pr\xfc" "fung", out, 65001, &name));
    EXPECT_EQ(out, "untouched");
#else
    // Nothing here says what code page a file's bytes are in.
    EXPECT_EQ(SystemAnsiCodePage(), 0u);
    EXPECT_FALSE(AnsiToUtf8("Pr\xfc" "fung", out, 0, &name));
    EXPECT_EQ(out, "untouched");
#endif
}

TEST(Utf8ToAnsi, GivesTheBytesBackOrRefusesWhatTheCodePageCannotHold)
{
    const struct {
        unsigned codePage;
        std::string text;
        bool held;
        std::string bytes;
    } cases[] = {
        {936, "; \xe5\x9b\xa2\xe9\x98\x9f\xe8\xaf\xb4\xe6\x98\x8e", true, "; \xcd\xc5\xb6\xd3\xcb\xb5\xc3\xf7"},  // 团队说明
        {936, "\xe4\xb8\xad\xe6\x96\x87", true, "\xd6\xd0\xce\xc4"},
        {936, "\xf0\x9f\x98\x80", false, ""},  // an emoji has no GBK form
        {1252, "Pr\xc3\xbc" "fung", true, "Pr\xfc" "fung"},
        {1252, "\xe4\xb8\xad", false, ""},
        {1252, "\xc4\x81", false, ""},  // ā is no "a": no best-fit stand-ins
        {1252, "ok", true, "ok"},
        {1252, "", true, ""},
        {1252, "Pr\xfc" "fung", false, ""},  // no UTF-8 to begin with
    };
    for (const auto& c : cases) {
        std::string out = "untouched";
#ifdef _WIN32
        EXPECT_EQ(Utf8ToAnsi(c.text, out, c.codePage), c.held) << c.codePage << " " << c.text;
        EXPECT_EQ(out, c.held ? c.bytes : "untouched") << c.codePage << " " << c.text;
        if (c.held) {
            std::string back;
            ASSERT_TRUE(AnsiToUtf8(out, back, c.codePage));
            EXPECT_EQ(back, c.text);
        }
#else
        EXPECT_FALSE(Utf8ToAnsi(c.text, out, c.codePage));
        EXPECT_EQ(out, "untouched");
#endif
    }
}

}  // namespace
