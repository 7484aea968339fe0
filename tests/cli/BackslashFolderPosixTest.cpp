// On POSIX a backslash is a letter of a folder's name: the folder `set`
// saves is the folder read back, a configuration written on Windows still
// finds its folder, and a Path naming two existing folders is refused,
// naming both. Run as the real executable.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/LinkTree.h"
#include "support/TestSupport.h"

namespace {

const std::string kExample = std::string(RAVEL_SOURCE_DIR) + "/examples/driver";
const std::string kFirstRun = std::string(RAVEL_TEST_DATA_DIR) + "/first_run.ini";

// The two files of a library under the given folder, each entry naming the file, then the example
// file it is made from.
std::vector<std::string> Library(const std::string& folder)
{
    return {folder + "/drv.c < " + kExample + "/drv.c", folder + "/inc/drv.h < " + kExample + "/inc/drv.h"};
}

// The option goes in front of the command. Its path is relative, so it depends on the tree's root
// being passed to RunProcess.
ProcessResult RunIn(const LinkTree& tree, std::vector<std::string> args)
{
    args.insert(args.begin(), {"--config", "cfg/r.ini"});
    return RunProcess(RAVEL_TOOL_EXE, args, tree.Root());
}

// The Path line of the configuration file.
std::string PathLine(const LinkTree& tree)
{
    const std::string text = ReadFileOrDie(tree / "cfg/r.ini");
    // The search includes the line break before Path=, so the key is matched only at the start of
    // a line. Adding 2 skips that break: in [Config], CR LF, Path="x", CR LF the match is at 8,
    // the line starts at 10 and ends at 18, and 18 - 8 - 2 gives its 8 characters.
    const size_t at = text.find("\r\nPath=");
    return at == std::string::npos ? std::string() : text.substr(at + 2, text.find("\r\n", at + 2) - at - 2);
}

TEST(BackslashFolder, TheFolderSavedIsTheFolderReadBack)
{
    LinkTree tree({"cfg/r.ini < " + kFirstRun});
    tree.Add(Library("back\\slash"));
    const std::string original = ReadFileOrDie(tree / "back\\slash/drv.c");

    ProcessResult set = RunIn(tree, {"set", "--folder", "back\\slash"});
    ASSERT_EQ(set.exitCode, 0) << set.err;
    // The folder was given from the tree's root but is saved relative to cfg, where the
    // configuration lies, hence the leading "../".
    EXPECT_EQ(PathLine(tree), "Path=\"../back\\slash\"");
    ProcessResult list = RunIn(tree, {"list"});
    EXPECT_NE(list.out.find("Folder:        " + tree / "back\\slash" + "\n"), std::string::npos) << list.out;
    ProcessResult generate = RunIn(tree, {"generate"});
    EXPECT_EQ(generate.exitCode, 0) << generate.err;
    // Searching backwards from position 0 can match only there, so this tests how the output
    // begins.
    EXPECT_EQ(generate.out.rfind("changed: " + tree / "back\\slash/drv.c\n", 0), 0u) << generate.out;
    const std::string generated = ReadFileOrDie(tree / "back\\slash/drv.c");
    EXPECT_NE(generated, original);

    // back/slash turns up: the saved Path now names two folders.
    tree.Add(Library("back/slash"));
    const std::string cause = "Path \"../back\\slash\" names two folders: " + tree / "back\\slash" +
                              " (with the backslash a letter of the name) and " + tree / "back/slash" +
                              " (with the backslash a separator, as Windows writes it); rename one of them, or set "
                              "another folder";
    const std::string twoFolders = "ravel_tool: " + tree / "cfg/r.ini" + ": " + cause + "\n";
    // Even a set that touches only the MCU is refused, and generate --check exits 2 here, not the
    // 1 that means files would change.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"list"},
                                                 std::vector<std::string>{"generate"},
                                                 std::vector<std::string>{"generate", "--check"},
                                                 std::vector<std::string>{"set", "--mcu", "ZR5B1"}}) {
        ProcessResult run = RunIn(tree, args);
        EXPECT_EQ(run.exitCode, 2) << args[0];
        EXPECT_EQ(run.err, twoFolders) << args[0];
    }
    // Neither library was written: the first still holds the generated text, the second the
    // example's.
    EXPECT_EQ(ReadFileOrDie(tree / "back\\slash/drv.c"), generated);
    EXPECT_EQ(ReadFileOrDie(tree / "back/slash/drv.c"), original);

    // The same folder cannot be saved so again; another one replaces the Path.
    const std::string saved = ReadFileOrDie(tree / "cfg/r.ini");
    // With --folder the ambiguous Path is only a warning, as it is about to be replaced. The
    // command still fails, because the new Path would be the same ambiguous text.
    ProcessResult again = RunIn(tree, {"set", "--folder", "back\\slash"});
    EXPECT_EQ(again.exitCode, 2);
    const std::string replaced = tree / "cfg/r.ini" + ": warning: " + cause + "; --folder replaces it\n";
    // The refusal ends in the same words as the cause, so they are cut from it, starting at "names
    // two".
    EXPECT_EQ(again.err, replaced + "ravel_tool: " + tree / "cfg/r.ini" +
                             ": the folder would be saved as Path \"../back\\slash\", which " +
                             cause.substr(cause.find("names two")) + "\n");
    EXPECT_EQ(ReadFileOrDie(tree / "cfg/r.ini"), saved);
    // A Path without a backslash has one reading, so this succeeds with just the warning about the
    // old one.
    ProcessResult other = RunIn(tree, {"set", "--folder", "back/slash"});
    EXPECT_EQ(other.exitCode, 0) << other.err;
    EXPECT_EQ(other.err, replaced);
    EXPECT_EQ(PathLine(tree), "Path=\"../back/slash\"");
    generate = RunIn(tree, {"generate"});
    EXPECT_EQ(generate.exitCode, 0) << generate.err;
    // The same settings on an equal library give the same text as in the first folder.
    EXPECT_EQ(ReadFileOrDie(tree / "back/slash/drv.c"), generated);
}

TEST(BackslashFolder, AConfigurationWrittenOnWindowsFindsItsFolder)
{
    // Each path is read from cfg, where the configuration lies. The drive path is not absolute on
    // POSIX, so it becomes folders below cfg, the first of them named "C:".
    const struct {
        const char* path;    // the Path text, as Windows writes it
        const char* folder;  // the library, from the tree's root
    } cases[] = {
        {"..\\lib", "lib"},
        {".\\driver", "cfg/driver"},
        {".\\sub\\lib", "cfg/sub/lib"},
        {"C:\\work\\lib", "cfg/C:/work/lib"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        LinkTree tree({"cfg/r.ini < " + kFirstRun});
        tree.Add(Library(c.folder));
        std::string text = ReadFileOrDie(tree / "cfg/r.ini");
        // 15 is the length of Path="./driver" with its quotes. If the text were not found, replace
        // would throw instead of leaving the file as it was.
        text.replace(text.find("Path=\"./driver\""), 15, "Path=\"" + std::string(c.path) + "\"");
        WriteFileOrDie(tree / "cfg/r.ini", text);

        ProcessResult list = RunIn(tree, {"list"});
        EXPECT_EQ(list.exitCode, 0) << list.err;
        EXPECT_NE(list.out.find("Folder:        " + tree / c.folder + "\n"), std::string::npos) << list.out;
        ProcessResult check = RunIn(tree, {"generate", "--check"});
        // Exit code 1 means files would change, which shows that the folder was found; a refusal
        // would give 2.
        EXPECT_EQ(check.exitCode, 1) << check.err;
        EXPECT_EQ(check.out, "would change: " + tree / c.folder + "/drv.c\nwould change: " + tree / c.folder +
                                 "/inc/drv.h\n");
    }
}

}  // namespace
