// Text in a Windows ANSI code page, as older tools wrote configuration files.
#include <gtest/gtest.h>

#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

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
    // The system's own when none is given.
    ASSERT_TRUE(AnsiToUtf8("abc", out, 0, &name));
    EXPECT_EQ(out, "abc");
    EXPECT_EQ(name, "ANSI code page " + std::to_string(GetACP()));
#else
    // Nothing here says what code page a file's bytes are in.
    EXPECT_FALSE(AnsiToUtf8("Pr\xfc" "fung", out, 0, &name));
    EXPECT_EQ(out, "untouched");
#endif
}

}  // namespace
