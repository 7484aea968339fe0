// The temporary files of a replacement whose process died: the names the
// replacement gives are the ones RemoveReplacementLeftovers looks for, and
// it removes those and nothing else.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// Sorted, because directory_iterator gives the entries in no set order and the tests compare whole
// lists.
std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(FsPath(folder)))
        names.push_back(Utf8Of(entry.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ReplaceLeftovers, TheNameAReplacementGivesIsTheOneLookedFor)
{
    ScratchDir dir;
    const std::string path = dir / "drv.h";
    WriteFileOrDie(path, "old\n");
    PendingReplacement pending;
    std::string error;
    ASSERT_TRUE(PrepareReplaceFile(path, "new\n", pending, &error)) << error;
    // From here on the temporary file must show in the folder under its name; the scan below
    // relies on it.
    ASSERT_TRUE(pending.Name(&error)) << error;
    std::vector<std::string> temporary;
    for (const std::string& name : Names(dir.Path())) {
        if (name != "drv.h")
            temporary.push_back(name);
    }
    // Must stop the test when it fails, since the next check reads element 0.
    ASSERT_EQ(temporary.size(), 1u);
    EXPECT_TRUE(IsReplacementTempName(temporary[0], "drv.h")) << temporary[0];
    ASSERT_TRUE(pending.Commit(&error)) << error;
    EXPECT_EQ(ReadFileOrDie(path), "new\n");
    // Commit leaves the target alone in the folder: the temporary name is gone as well.
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"drv.h"});
}

// A name counts as a leftover only if it is a dot, the file's own name, ".tmp-" and exactly six
// letters or digits. The lookalikes each miss by one thing: five or seven characters, a space or
// "~" among the six, no leading dot or two of them, another middle part, another file's name, or
// text after the six.
TEST(ReplaceLeftovers, OnlyTheFilesTemporaryNamesAreRemoved)
{
    ScratchDir dir;
    const std::string path = dir / "drv.c";
    WriteFileOrDie(path, "kept\n");
    const std::vector<std::string> leftovers = {".drv.c.tmp-0a1b2c", ".drv.c.tmp-Zx9Qw1"};
    const std::vector<std::string> lookalikes = {
        ".drv.c.tmp-12345",  ".drv.c.tmp-1234567", ".drv.c.tmp-12 456", ".drv.c.tmp-12345~",
        "drv.c.tmp-123456",  ".drv.c.old-123456",  ".drv.h.tmp-123456", "..drv.c.tmp-123456",
        ".drv.c.tmp-123456.bak",
    };
    for (const std::string& name : leftovers)
        WriteFileOrDie(dir / name, "left\n");
    for (const std::string& name : lookalikes)
        WriteFileOrDie(dir / name, "kept\n");
    // A folder of that name is no temporary file.
    fs::create_directory(FsPath(dir / ".drv.c.tmp-f01d3r"));

    std::vector<std::string> removed = RemoveReplacementLeftovers(path);
    std::sort(removed.begin(), removed.end());
    // The call returns full paths, not bare names.
    EXPECT_EQ(removed, (std::vector<std::string>{dir / leftovers[0], dir / leftovers[1]}));
    std::vector<std::string> expected = lookalikes;
    // Its six characters fit the pattern, so by name alone it would match; it stays because it is
    // a folder.
    expected.push_back(".drv.c.tmp-f01d3r");
    expected.push_back("drv.c");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(dir.Path()), expected);
    EXPECT_EQ(ReadFileOrDie(path), "kept\n");
    // A second call finds nothing, and the folder that stayed is not reported as removed.
    EXPECT_TRUE(RemoveReplacementLeftovers(path).empty());
}

}  // namespace
