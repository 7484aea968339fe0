// Symbolic links are the system's to resolve: ".." after a link leads up
// from its target, a replacement writes the file the system opens for the
// path (the link's final target, beside which its temporary file goes), and
// a link that leads nowhere is named as such.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "support/LinkTree.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// The layout of a library reached through links, with decoys where ".."
// collapsed as text against a link's own path would lead.
const std::vector<std::string> kLayout = {
    "real/proj/lib/inc/",
    "real/proj/shared/drv.c",
    "real/proj/lib/drv.c -> ../shared/drv.c",
    "real/proj/sub/",
    "work/lib -> ../real/proj/lib",
    "work/sub -> ../real/proj/sub",
    "work/shared/drv.c",  // the decoy
    "work/plain/",
    "work/gone -> ../nowhere",
    "work/loop -> loop",
};

TEST(ResolveDotSteps, DotDotAfterALinkLeadsUpFromItsTarget)
{
    LinkTree dir(kLayout);
    const struct {
        const char* path;
        const char* expected;  // below the scratch folder
    } cases[] = {
        {"work/lib", "work/lib"},  // a link no ".." follows stays in the text
        {"work/lib/", "work/lib/"},
        {"work//lib/./inc", "work/lib/inc"},
        {"work/lib/..", "real/proj"},
        {"work/lib/../shared/drv.c", "real/proj/shared/drv.c"},
        {"work/sub/../lib/inc", "real/proj/lib/inc"},
        {"work/lib/inc/../..", "real/proj"},  // inc is no link: up by the text, then the link's way
        {"work/plain/../lib", "work/lib"},
        {"work/missing/../lib", "work/lib"},
        {"work/gone/../x", "work/gone/../x"},  // the system goes no further; neither does the text
        {"work/loop/../x", "work/loop/../x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResolveDotSteps(dir / c.path), dir / c.expected) << c.path;
    EXPECT_EQ(ResolvePath(dir / "work/lib", "../shared"), dir / "real/proj/shared");
    EXPECT_EQ(ResolvePath(dir / "work/lib", dir / "work/sub/.."), dir / "real/proj");
    EXPECT_EQ(ResolveDotSteps("/.."), "/");
    EXPECT_EQ(ResolveDotSteps("a/../../b"), "../b");
}

TEST(BrokenLinkText, NamesTheLinkThatLeadsNowhere)
{
    LinkTree dir(kLayout);
    dir.Add({
                       "work/dangling.c -> ../shared/none.c",
                       "work/chain.c -> dangling.c",
                       "work/abs.c -> @/real/none.c",
                       "work/a.ini -> b.ini",
                       "work/b.ini -> a.ini",
                   });
    const struct {
        const char* path;
        std::string expected;
    } cases[] = {
        {"work/lib/drv.c", ""},
        {"work/missing.c", ""},
        {"work/plain/missing/drv.c", ""},
        {"work/dangling.c", dir / "work/dangling.c" + ": dangling symbolic link to ../shared/none.c"},
        {"work/chain.c", dir / "work/chain.c" + ": dangling symbolic link to dangling.c (through links to " +
                             dir / "shared/none.c" + ", which does not exist)"},
        {"work/abs.c", dir / "work/abs.c" + ": dangling symbolic link to " + dir / "real/none.c"},
        {"work/gone/drv.c", dir / "work/gone" + ": dangling symbolic link to ../nowhere"},
        {"work/loop", dir / "work/loop" + ": symbolic link loop (to loop)"},
        {"work/loop/inc/drv.h", dir / "work/loop" + ": symbolic link loop (to loop)"},
        {"work/a.ini", dir / "work/a.ini" + ": symbolic link loop (to b.ini)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BrokenLinkText(dir / c.path), c.expected) << c.path;
}

// Each layout: the path given, the file the system opens for it, and the
// links that must still be links afterwards.
struct ReplaceCase {
    std::vector<std::string> tree;
    const char* path;
    const char* target;
    std::vector<const char*> links;
};

TEST(ReplaceFile, WritesTheFileTheSystemOpensAndKeepsEveryLink)
{
    const ReplaceCase cases[] = {
        // A folder link holding a file link with "..": the decoy work/shared/drv.c stays.
        {{}, "work/lib/drv.c", "real/proj/shared/drv.c", {"work/lib", "real/proj/lib/drv.c"}},
        // A chain, relative and absolute.
        {{"c/one.c -> two.c", "c/two.c -> @/real/proj/shared/drv.c"}, "c/one.c", "real/proj/shared/drv.c",
         {"c/one.c", "c/two.c"}},
        // A link whose target is named through a folder link and "..".
        {{"d/x.c -> ../work/sub/../shared/drv.c"}, "d/x.c", "real/proj/shared/drv.c", {"d/x.c"}},
        // A missing file in a folder reached through a link is made in the real folder.
        {{}, "work/lib/inc/new.h", "real/proj/lib/inc/new.h", {"work/lib"}},
        // A ".." in the path given is the system's too.
        {{}, "work/sub/../shared/drv.c", "real/proj/shared/drv.c", {"work/sub"}},
    };
    for (const ReplaceCase& c : cases) {
        LinkTree dir(kLayout);
        dir.Add(c.tree);
        const std::string decoy = ReadFileOrDie(dir / "work/shared/drv.c");
        std::string error;
        ASSERT_TRUE(ReplaceFile(dir / c.path, "new text\n", &error)) << c.path << ": " << error;
        EXPECT_EQ(ReadFileOrDie(dir / c.target), "new text\n") << c.path;
        EXPECT_EQ(ReadFileOrDie(dir / c.path), "new text\n") << c.path;
        for (const char* link : c.links)
            EXPECT_TRUE(fs::is_symlink(dir / link)) << c.path << ": " << link;
        EXPECT_EQ(ReadFileOrDie(dir / "work/shared/drv.c"), decoy) << c.path;
        for (const auto& entry : fs::recursive_directory_iterator(dir.Root()))
            EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
    }
}

TEST(ReplaceFile, RefusesALinkThatLeadsNowhereAndMakesNothing)
{
    LinkTree dir(kLayout);
    dir.Add({"work/dangling.c -> ../shared/none.c"});
    const struct {
        const char* path;
        std::string error;
    } cases[] = {
        {"work/dangling.c", dir / "work/dangling.c" + ": dangling symbolic link to ../shared/none.c"},
        {"work/gone/drv.c", dir / "work/gone" + ": dangling symbolic link to ../nowhere"},
        {"work/loop", dir / "work/loop" + ": symbolic link loop (to loop)"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(CanReplaceFile(dir / c.path, &error)) << c.path;
        EXPECT_EQ(error, c.error);
        error.clear();
        EXPECT_FALSE(ReplaceFile(dir / c.path, "x\n", &error)) << c.path;
        EXPECT_EQ(error, c.error);
    }
    EXPECT_FALSE(fs::exists(dir / "shared/none.c"));
    EXPECT_FALSE(fs::exists(dir / "nowhere"));
}

TEST(FinalPath, TheEndOfTheChainInTheRealFolder)
{
    LinkTree dir(kLayout);
    EXPECT_EQ(FinalPath(dir / "work/lib/drv.c"), dir / "real/proj/shared/drv.c");
    EXPECT_EQ(FinalPath(dir / "work/lib/new.c"), dir / "real/proj/lib/new.c");
    EXPECT_EQ(FinalPath(dir / "work/plain"), dir / "work/plain");
    EXPECT_TRUE(SamePlace(dir / "work/lib", dir / "real/proj/lib"));
    EXPECT_FALSE(SamePlace(dir / "work/shared/drv.c", dir / "work/lib/drv.c"));
    EXPECT_FALSE(SamePlace(dir / "work/none", dir / "work/none"));
}

}  // namespace
