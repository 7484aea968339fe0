// Path texts only Windows has: drive roots, UNC roots, "\\?\" paths, both
// separators, letter case that does not matter.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/Platform.h"
#include "support/TestSupport.h"

namespace {

// A drive counts as a root only with a separator after its colon, and a UNC root needs both the
// server and the share. What falls short of that depends on the process's current drive or folder,
// so it is not absolute.
TEST(Win32PathText, AbsoluteOnlyWithAWholeRoot)
{
    const struct {
        const char* path;
        bool absolute;
    } cases[] = {
        {"C:\\", true},
        {"c:/x", true},
        {"C:\\lib\\driver", true},
        {"\\\\server\\share\\dir", true},
        {"//server/share", true},
        {"\\\\?\\C:\\lib", true},
        {"\\\\?\\UNC\\server\\share\\x", true},
        {"C:", false},        // the working folder of drive C
        {"C:lib", false},     // the same
        {"\\lib", false},     // the working folder's drive
        {"/lib", false},
        {"\\\\server", false},  // no share
        {"lib\\driver", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsAbsolutePath(c.path), c.absolute) << c.path;
}

// Three tables: normalizing one path, combining two, and cutting one into parent and name. The
// first two give normalized texts; the third leaves the spelling it was given.
TEST(Win32PathText, NormalizeCombineAndCut)
{
    const struct {
        const char* path;
        // Drive letters become upper case and each separator a single backslash. In
        // "//server/share/dir/../.." the first ".." removes "dir" and the second stops at the
        // share, whose root keeps its trailing backslash. In the relative "a\..\..\b" one ".."
        // cancels "a" and the other has to stay.
        const char* expected;
    } normalized[] = {
        {"c:/x", "C:\\x"},
        {"C:\\a/b\\\\c", "C:\\a\\b\\c"},
        {"C:\\..\\x", "C:\\x"},  // ".." at a root stays there
        {"C:\\a\\..\\..", "C:\\"},
        {"C:\\a\\", "C:\\a\\"},
        {"//server/share/dir/../..", "\\\\server\\share\\"},
        {"\\\\server\\share\\a\\.\\b", "\\\\server\\share\\a\\b"},
        {"\\\\?\\C:\\a\\..\\b", "\\\\?\\C:\\b"},
        {"a\\..\\..\\b", "..\\b"},
        {"a/./b", "a\\b"},
    };
    for (const auto& c : normalized)
        EXPECT_EQ(NormalizePath(c.path), c.expected) << c.path;

    const struct {
        const char* base;
        const char* more;
        // An absolute second path replaces the base, even across drives or from a drive to a
        // share. The share is part of the root, so ".." from "\\server\share" does not climb to
        // the server.
        const char* expected;
    } combined[] = {
        {"C:\\lib", "driver/inc", "C:\\lib\\driver\\inc"},
        {"C:\\lib\\", "..\\src", "C:\\src"},
        {"C:\\lib", "D:\\x", "D:\\x"},
        {"C:\\lib", "\\\\server\\share\\x", "\\\\server\\share\\x"},
        {"\\\\server\\share", "..\\x", "\\\\server\\share\\x"},
        {"C:\\", "..", "C:\\"},
        {"\\\\?\\C:\\long", "x", "\\\\?\\C:\\long\\x"},
    };
    for (const auto& c : combined)
        EXPECT_EQ(CombinePath(c.base, c.more), c.expected) << c.base << " + " << c.more;

    const struct {
        const char* path;
        const char* parent;
        // Forward slashes come back as they were, as in "C:/lib". A root is its own parent and has
        // an empty name, so a loop that climbs by RemoveLastComponent must stop when the text no
        // longer changes.
        const char* name;
    } pieces[] = {
        {"C:\\lib\\drv.c", "C:\\lib", "drv.c"},
        {"C:/lib/drv.c", "C:/lib", "drv.c"},
        {"C:\\lib/inc\\drv.h", "C:\\lib/inc", "drv.h"},
        {"C:\\drv.c", "C:\\", "drv.c"},
        {"C:\\", "C:\\", ""},
        {"C:\\lib\\", "C:\\", "lib"},
        {"\\\\server\\share\\dir", "\\\\server\\share\\", "dir"},
        {"\\\\server\\share\\", "\\\\server\\share\\", ""},
        {"\\\\?\\C:\\x.ini", "\\\\?\\C:\\", "x.ini"},
        {"lib\\drv.c", "lib", "drv.c"},
    };
    for (const auto& c : pieces) {
        EXPECT_EQ(RemoveLastComponent(c.path), c.parent) << c.path;
        EXPECT_EQ(FileNameOf(c.path), c.name) << c.path;
    }
}

// Case is ignored for comparing only; the steps that lead down keep the spelling of the target.
// The "ü" row needs a comparison that folds more than the ASCII letters.
TEST(Win32PathText, RelativePathIgnoresLetterCaseAndNeedsOneRoot)
{
    const struct {
        const char* from;
        const char* to;
        const char* expected;
    } cases[] = {
        {"C:\\Lib\\Driver", "c:\\lib\\driver\\inc", ".\\inc"},
        {"C:\\Lib\\Driver", "c:/LIB/DRIVER", "."},
        {"C:/x/y", "C:\\x\\z", "..\\z"},
        {"C:\\a\\b", "C:\\", "..\\.."},
        {"C:\\Prüfung", "c:\\PRÜFUNG\\x", ".\\x"},
        {"\\\\server\\share\\a", "\\\\SERVER\\share\\b\\c", "..\\b\\c"},
        // Different drives or servers: no relative path leads there.
        {"C:\\lib", "D:\\lib", ""},
        {"\\\\server\\share\\a", "\\\\other\\share\\a", ""},
        {"C:\\lib", "\\\\server\\share\\lib", ""},
        {"C:\\lib", "\\lib", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RelativePath(c.from, c.to), c.expected) << c.from << " -> " << c.to;
}

TEST(Win32PathText, ARootOnlyPathStartsAtTheWorkingFoldersDrive)
{
    const std::string cwd = Utf8Of(std::filesystem::current_path());
    ASSERT_GE(cwd.size(), 2u);
    // The expected text takes its drive from the first two characters, so the test needs a working
    // folder on a drive letter and stops here on a UNC one.
    ASSERT_EQ(cwd[1], ':') << cwd;
    EXPECT_EQ(AbsoluteFromWorkingFolder("\\srv\\lib"), cwd.substr(0, 2) + "\\srv\\lib");
    // The trailing separator survives, turned into a backslash like the one in the middle.
    EXPECT_EQ(AbsoluteFromWorkingFolder("lib/driver/"), JoinPath(NormalizePath(cwd), "lib\\driver\\"));
}

}  // namespace
