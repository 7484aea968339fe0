// The path texts of POSIX, written once: HostPath spells them for the host
// (on Windows "/opt" is "C:\\opt"); the Windows-only texts are in
// PathWin32Test.cpp.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/Platform.h"
#include "support/TestSupport.h"

namespace {

struct CombineCase {
    const char* base;
    const char* more;
    const char* expected;
};

// Dot steps are taken from left to right: "/opt/tool" with "../lib/./x/../driver" drops tool, adds
// lib, ignores ".", adds and drops x, then adds driver. Steps above the root stay at the root, but
// for a relative base they are kept: in "rel" with "../../x" the first ".." uses up rel and the
// second remains, giving "../x".
TEST(CombinePath, ResolvesRelativeAbsoluteAndDotSteps)
{
    const CombineCase cases[] = {
        {"/opt/tool", "driver", "/opt/tool/driver"},
        {"/opt/tool/", "driver", "/opt/tool/driver"},
        {"/opt/tool", "./driver", "/opt/tool/driver"},
        {"/opt/tool", ".", "/opt/tool"},
        {"/opt/tool", "..", "/opt"},
        {"/opt/tool", "../lib/./x/../driver", "/opt/lib/driver"},
        {"/opt/tool", "../../../..", "/"},
        {"/opt/tool", "/srv/driver", "/srv/driver"},
        {"/opt/tool", "driver/", "/opt/tool/driver/"},
        {"/opt//tool", "a//b", "/opt/tool/a/b"},
        {"", "driver", "driver"},
        {"/opt/tool", "", "/opt/tool"},
        {"rel", "../../x", "../x"},
    };
    for (const CombineCase& c : cases)
        EXPECT_EQ(CombinePath(HostPath(c.base), HostPath(c.more)), HostPath(c.expected)) << c.base << " + " << c.more;
}

TEST(PathPieces, LastComponentNameAndExtension)
{
    EXPECT_EQ(RemoveLastComponent(HostPath("/opt/tool/ravel_tool")), HostPath("/opt/tool"));
    EXPECT_EQ(RemoveLastComponent(HostPath("/ravel_tool")), HostPath("/"));
    // A separator at the end does not count as an empty last component, so tool is what goes.
    EXPECT_EQ(RemoveLastComponent(HostPath("/opt/tool/")), HostPath("/opt"));
    EXPECT_EQ(RemoveLastComponent("ravel_tool"), "");

    EXPECT_EQ(FileNameWithoutExtension(HostPath("/opt/tool/ravel_tool")), "ravel_tool");
    // Only the last dot starts the extension, so ".3" is cut and "ravel-1.2" stays. A dot that
    // begins the name starts none.
    EXPECT_EQ(FileNameWithoutExtension(HostPath("/opt/tool/ravel-1.2.3")), "ravel-1.2");
    EXPECT_EQ(FileNameWithoutExtension(HostPath("/opt/.hidden")), ".hidden");

    EXPECT_TRUE(HasExtension(HostPath("/opt/tool/ravel_tool.ini")));
    EXPECT_TRUE(HasExtension("ravel-1.2"));
    // The dot belongs to a folder, and only the last component is looked at.
    EXPECT_FALSE(HasExtension(HostPath("/opt/tool.d/ravel_tool")));
    EXPECT_FALSE(HasExtension(".hidden"));
    EXPECT_FALSE(HasExtension("name."));
}

// The result climbs from the first path to the common folder and then goes down: from
// "/opt/tool/bin" to "/srv" only the root is shared, so three ".." come before srv. Paths below
// start with "./", and a separator at the end of either path is not carried over.
TEST(RelativePath, BelowBesideAndSame)
{
    const struct {
        const char* from;
        const char* to;
        const char* expected;
    } cases[] = {
        {"/opt/tool", "/opt/tool/driver", "./driver"},
        {"/opt/tool/", "/opt/tool/driver/", "./driver"},
        {"/opt/tool", "/opt/tool", "."},
        {"/opt/tool", "/opt/lib/driver", "../lib/driver"},
        {"/opt/tool/bin", "/srv", "../../../srv"},
        {"/opt/tool", "/", "../.."},
        // No common root to start from.
        {"/opt/tool", "driver", ""},
        {"", "/opt", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RelativePath(HostPath(c.from), HostPath(c.to)), HostPath(c.expected)) << c.from << " -> " << c.to;
}

// For "/" the relative path is "../..", and combining it with "/opt/tool" climbs back to the root.
TEST(RelativePath, CombiningBackGivesTheSameFolder)
{
    const std::string from = HostPath("/opt/tool");
    const char* targets[] = {"/opt/tool/driver", "/opt/tool", "/opt/x/y", "/"};
    for (const char* t : targets)
        EXPECT_EQ(CombinePath(from, RelativePath(from, HostPath(t))), HostPath(t)) << t;
}

TEST(Separators, WhatTheHostSeparatesWithBecomesItsSeparator)
{
    std::string sep(1, PathSeparator());
    EXPECT_EQ(ToHostSeparators("./driver"), "." + sep + "driver");
    // A backslash separates on Windows; on POSIX it is a letter of the name.
    EXPECT_EQ(ToHostSeparators(".\\driver\\inc"), ".\\driver\\inc");
    // On Windows the slash turns into a backslash and the other is already one; on POSIX the text
    // stays as it is.
    EXPECT_EQ(ToHostSeparators("a/back\\slash"), "a" + sep + "back\\slash");
}

// The expected name is that of the built test program, so the two must change together.
TEST(ExecutablePath, NamesThisTestProgram)
{
    std::string exe = ExecutablePath();
    ASSERT_FALSE(exe.empty());
    EXPECT_TRUE(IsAbsolutePath(exe));
#ifdef _WIN32
    EXPECT_EQ(FileNameOf(exe), "platform_tests.exe");
#else
    EXPECT_EQ(FileNameOf(exe), "platform_tests");
#endif
    EXPECT_TRUE(PathExists(exe));
}

}  // namespace

namespace {

TEST(AbsoluteFromWorkingFolder, RelativePathsStartAtTheWorkingFolder)
{
    // The working folder is read at run time and normalized, because the results are compared as
    // text.
    const std::string cwd = Utf8Of(std::filesystem::current_path());
    EXPECT_EQ(AbsoluteFromWorkingFolder("lib/driver"), JoinPath(NormalizePath(cwd), "lib/driver"));
    EXPECT_EQ(AbsoluteFromWorkingFolder("."), NormalizePath(cwd));
    // An absolute path is not joined to the working folder, but its dot steps are still resolved.
    EXPECT_EQ(AbsoluteFromWorkingFolder(HostPath("/srv/./lib")), HostPath("/srv/lib"));
}

}  // namespace
