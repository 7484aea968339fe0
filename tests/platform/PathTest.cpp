#include <gtest/gtest.h>

#include <unistd.h>

#include "platform/Platform.h"

namespace {

struct CombineCase {
    const char* base;
    const char* more;
    const char* expected;
};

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
        EXPECT_EQ(CombinePath(c.base, c.more), c.expected) << c.base << " + " << c.more;
}

TEST(PathPieces, LastComponentNameAndExtension)
{
    EXPECT_EQ(RemoveLastComponent("/opt/tool/ravel_tool"), "/opt/tool");
    EXPECT_EQ(RemoveLastComponent("/ravel_tool"), "/");
    EXPECT_EQ(RemoveLastComponent("/opt/tool/"), "/opt");
    EXPECT_EQ(RemoveLastComponent("ravel_tool"), "");

    EXPECT_EQ(FileNameWithoutExtension("/opt/tool/ravel_tool"), "ravel_tool");
    EXPECT_EQ(FileNameWithoutExtension("/opt/tool/ravel-1.2.3"), "ravel-1.2");
    EXPECT_EQ(FileNameWithoutExtension("/opt/.hidden"), ".hidden");

    EXPECT_TRUE(HasExtension("/opt/tool/ravel_tool.ini"));
    EXPECT_TRUE(HasExtension("ravel-1.2"));
    EXPECT_FALSE(HasExtension("/opt/tool.d/ravel_tool"));
    EXPECT_FALSE(HasExtension(".hidden"));
    EXPECT_FALSE(HasExtension("name."));
}

TEST(RelativePath, BelowBesideAndSame)
{
    EXPECT_EQ(RelativePath("/opt/tool", "/opt/tool/driver"), "./driver");
    EXPECT_EQ(RelativePath("/opt/tool/", "/opt/tool/driver/"), "./driver");
    EXPECT_EQ(RelativePath("/opt/tool", "/opt/tool"), ".");
    EXPECT_EQ(RelativePath("/opt/tool", "/opt/lib/driver"), "../lib/driver");
    EXPECT_EQ(RelativePath("/opt/tool/bin", "/srv"), "../../../srv");
    EXPECT_EQ(RelativePath("/opt/tool", "/"), "../..");
    // No common root to start from.
    EXPECT_EQ(RelativePath("/opt/tool", "driver"), "");
    EXPECT_EQ(RelativePath("", "/opt"), "");
}

TEST(RelativePath, CombiningBackGivesTheSameFolder)
{
    const char* targets[] = {"/opt/tool/driver", "/opt/tool", "/opt/x/y", "/"};
    for (const char* t : targets)
        EXPECT_EQ(CombinePath("/opt/tool", RelativePath("/opt/tool", t)), t) << t;
}

TEST(Separators, ForeignSeparatorsBecomeTheHostOne)
{
    std::string sep(1, PathSeparator());
    EXPECT_EQ(ToHostSeparators(".\\driver\\inc"), "." + sep + "driver" + sep + "inc");
    EXPECT_EQ(ToHostSeparators("./driver"), "." + sep + "driver");
}

TEST(ExecutablePath, NamesThisTestProgram)
{
    std::string exe = ExecutablePath();
    ASSERT_FALSE(exe.empty());
    EXPECT_TRUE(IsAbsolutePath(exe));
    EXPECT_EQ(FileNameOf(exe), "platform_tests");
}

}  // namespace

namespace {

TEST(AbsoluteFromWorkingFolder, RelativePathsStartAtTheWorkingFolder)
{
    char buf[4096];
    ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
    const std::string cwd(buf);
    EXPECT_EQ(AbsoluteFromWorkingFolder("lib/driver"), CombinePath(cwd, "lib/driver"));
    EXPECT_EQ(AbsoluteFromWorkingFolder("."), NormalizePath(cwd));
    EXPECT_EQ(AbsoluteFromWorkingFolder("/srv/./lib"), "/srv/lib");
}

}  // namespace
