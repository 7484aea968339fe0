// The driver folder, drv.c, inc/drv.h and the configuration file reached
// through symbolic links, run as the real executable from the folder a user
// would type the paths in: the file changed is the one the system opens for
// the path given, every link stays a link, the decoys where ".." collapsed
// as text would lead stay as they were, and a link that leads nowhere is
// named.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/LinkTree.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// Runs the command-line tool inside small trees of files and symbolic links, then compares its
// exit status, its messages and the files left behind with what each tree calls for. The cases are
// tables: a row holds a tree, the path as typed and the real files behind it, and one loop takes
// each row through the same steps. Where decoys are listed, their bytes are read before the tool
// runs and compared afterwards. Two tests cover links that lead somewhere, for the driver folder
// and for the configuration file, and two cover broken links. The constants below name the example
// library that fills the trees.
const std::string kExample = std::string(RAVEL_SOURCE_DIR) + "/examples/driver";
const std::string kSource = kExample + "/drv.c";
const std::string kHeader = kExample + "/inc/drv.h";

// The tree's root is the working folder, so relative arguments such as "lib" or "cfg.ini" are
// resolved inside the tree, as if typed there.
ProcessResult RunIn(const LinkTree& tree, const std::vector<std::string>& args)
{
    return RunProcess(RAVEL_TOOL_EXE, args, tree.Root());
}

// Lists leftovers of unfinished saves; an empty result is what the tests want. The iterator does
// not follow folder links by default, so a link back up the tree cannot trap it, and a linked
// folder inside the tree is still visited under its real path.
std::vector<std::string> TempFilesIn(const std::string& root)
{
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.path().filename().string().find(".tmp-") != std::string::npos)
            found.push_back(entry.path().string());
    }
    return found;
}

// One row of the generate test. All paths are relative to the tree's root, and source and header
// must name the real files at the end of the links, since they are read directly to see where the
// new text landed.
struct LibraryLayout {
    const char* name;
    std::vector<std::string> tree;
    const char* folder;  // as typed, from the tree's root
    const char* source;  // the files the system opens for drv.c and inc/drv.h
    const char* header;
    std::vector<const char*> links;   // still links afterwards
    std::vector<const char*> decoys;  // left as they were
};

TEST(LinkLayouts, GenerateWritesTheFilesTheSystemOpens)
{
    const std::string src = "< " + kSource;
    const std::string hdr = "< " + kHeader;
    // In the second row work/lib leads to real/proj/lib, whose drv.c points to ../shared/drv.c.
    // The system takes that ".." from real/proj/lib and opens real/proj/shared/drv.c; joined to
    // the typed path as text it would give work/shared/drv.c, the decoy. In the sixth row
    // work/sub/../lib is real/a/lib, because ".." applies to the folder the link leads to,
    // real/a/sub, which is created empty so that the link is not dangling.
    const LibraryLayout layouts[] = {
        {"folder link, absolute",
         {"real/lib/drv.c " + src, "real/lib/inc/drv.h " + hdr, "work/lib -> @/real/lib"},
         "work/lib", "real/lib/drv.c", "real/lib/inc/drv.h", {"work/lib"}, {}},
        {"folder link holding a file link with ..",
         {"real/proj/shared/drv.c " + src, "real/proj/lib/inc/drv.h " + hdr, "real/proj/lib/drv.c -> ../shared/drv.c",
          "work/lib -> ../real/proj/lib", "work/shared/drv.c " + src},
         "work/lib", "real/proj/shared/drv.c", "real/proj/lib/inc/drv.h", {"work/lib", "real/proj/lib/drv.c"},
         {"work/shared/drv.c"}},
        {"inc/drv.h a link with .. inside a folder link",
         {"real/lib/drv.c " + src, "real/lib/inc/drv.h -> ../../hdr/drv.h", "real/hdr/drv.h " + hdr,
          "work/lib -> ../real/lib", "work/hdr/drv.h " + hdr},
         "work/lib", "real/lib/drv.c", "real/hdr/drv.h", {"work/lib", "real/lib/inc/drv.h"}, {"work/hdr/drv.h"}},
        {"inc a folder link",
         {"lib/drv.c " + src, "lib/inc -> ../headers", "headers/drv.h " + hdr},
         "lib", "lib/drv.c", "headers/drv.h", {"lib/inc"}, {}},
        {"a chain, relative then absolute",
         {"lib/inc/drv.h " + hdr, "lib/drv.c -> one.c", "lib/one.c -> @/store/drv.c", "store/drv.c " + src},
         "lib", "store/drv.c", "lib/inc/drv.h", {"lib/drv.c", "lib/one.c"}, {}},
        {".. in the folder given, after a link",
         {"real/a/sub/", "real/a/lib/drv.c " + src, "real/a/lib/inc/drv.h " + hdr, "work/sub -> ../real/a/sub",
          "work/lib/drv.c " + src, "work/lib/inc/drv.h " + hdr},
         "work/sub/../lib", "real/a/lib/drv.c", "real/a/lib/inc/drv.h", {"work/sub"},
         {"work/lib/drv.c", "work/lib/inc/drv.h"}},
        {"the driver sub-folder a link",
         {"top/driver -> ../real/drv", "real/drv/drv.c " + src, "real/drv/inc/drv.h " + hdr},
         "top", "real/drv/drv.c", "real/drv/inc/drv.h", {"top/driver"}, {}},
    };

    // What a generation makes of the example library where no link is in the way.
    LinkTree plain({"cfg.ini < " + std::string(RAVEL_TEST_DATA_DIR) + "/first_run.ini", "ref/drv.c " + src,
                    "ref/inc/drv.h " + hdr});
    // The reference uses the same configuration and library contents as the rows below, so the
    // results can be compared byte for byte.
    ProcessResult ref = RunIn(plain, {"--config", "cfg.ini", "generate", "--folder", "ref"});
    ASSERT_EQ(ref.exitCode, 0) << ref.err;
    const std::string newSource = ReadFileOrDie(plain / "ref/drv.c");
    const std::string newHeader = ReadFileOrDie(plain / "ref/inc/drv.h");
    // If generation left drv.c as it was, the comparisons below would pass without anything having
    // been written.
    ASSERT_NE(newSource, ReadFileOrDie(kSource));

    for (const LibraryLayout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        LinkTree tree(layout.tree);
        tree.Add({"cfg.ini < " + std::string(RAVEL_TEST_DATA_DIR) + "/first_run.ini"});
        // Filled in the order of layout.decoys; the comparison after the run pairs the two lists
        // by index.
        std::vector<std::string> decoys;
        for (const char* decoy : layout.decoys)
            decoys.push_back(ReadFileOrDie(tree / decoy));
        // The folder is passed exactly as typed. Tidying "work/sub/../lib" here would remove the
        // very case under test.
        const std::vector<std::string> generate = {"--config", "cfg.ini", "generate", "--folder", layout.folder};
        std::vector<std::string> check = generate;
        check.push_back("--check");

        // This has to come before generate: status 1 says that files would change, and once they
        // have been written the same command gives 0.
        EXPECT_EQ(RunIn(tree, check).exitCode, 1);
        ProcessResult run = RunIn(tree, generate);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "");
        // Read by the real path, not through the link, so a new file put in the link's place
        // cannot pass for a changed target.
        EXPECT_EQ(ReadFileOrDie(tree / layout.source), newSource);
        EXPECT_EQ(ReadFileOrDie(tree / layout.header), newHeader);
        // is_symlink looks at the last name itself without following it. A save that renamed a new
        // file over the link would leave a regular file here and fail.
        for (const char* link : layout.links)
            EXPECT_TRUE(fs::is_symlink(tree / link)) << link;
        for (size_t i = 0; i < decoys.size(); ++i)
            EXPECT_EQ(ReadFileOrDie(tree / layout.decoys[i]), decoys[i]) << layout.decoys[i];
        EXPECT_EQ(TempFilesIn(tree.Root()), std::vector<std::string>());

        // The tool must find through the links what it has just written; a run that read one file
        // and wrote another would still report changes.
        ProcessResult upToDate = RunIn(tree, check);
        EXPECT_EQ(upToDate.exitCode, 0) << upToDate.out << upToDate.err;
        ProcessResult again = RunIn(tree, generate);
        // rfind with position 0 tests for a prefix: the output must begin with this text.
        EXPECT_EQ(again.out.rfind("nothing changed: ", 0), 0u) << again.out;
    }
}

TEST(LinkLayouts, ALinkThatLeadsNowhereIsNamedAndNothingIsMade)
{
    const std::string src = "< " + kSource;
    const std::string hdr = "< " + kHeader;
    // The expected message is put together from link and cause. An empty neverMade means there is
    // no target to look for, as with a link that points to itself.
    const struct {
        std::vector<std::string> tree;
        const char* link;  // the link named, which is also the folder when it is "lib"
        std::string cause;
        const char* neverMade;
    } cases[] = {
        {{"lib/inc/drv.h " + hdr, "lib/drv.c -> ../shared/drv.c"}, "lib/drv.c",
         "dangling symbolic link to ../shared/drv.c", "shared/drv.c"},
        {{"lib/drv.c " + src, "lib/inc/drv.h -> drv.h"}, "lib/inc/drv.h", "symbolic link loop (to drv.h)", ""},
        {{"lib -> ../gone"}, "lib", "dangling symbolic link to ../gone", "../gone"},
        {{"lib -> lib"}, "lib", "symbolic link loop (to lib)", ""},
        // A broken drv.c of the folder itself is not passed over for its driver sub-folder.
        {{"lib/drv.c -> none.c", "lib/inc/drv.h " + hdr, "lib/driver/drv.c " + src, "lib/driver/inc/drv.h " + hdr},
         "lib/drv.c", "dangling symbolic link to none.c", "lib/none.c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link + std::string(": ") + c.cause);
        LinkTree tree(c.tree);
        tree.Add({"cfg.ini < " + std::string(RAVEL_TEST_DATA_DIR) + "/first_run.ini"});
        // The modes that only report must fail just as the writing one does, with the same status
        // and message.
        std::vector<std::vector<std::string>> commands = {{"generate"}, {"generate", "--check"}, {"generate", "--diff"}};
        if (std::string(c.link) == "lib")
            commands.push_back({"set"});  // set takes any folder that is there
        for (std::vector<std::string> args : commands) {
            // The options go in front and the folder at the end, which leaves the command's name
            // at args[2] for the failure messages.
            args.insert(args.begin(), {"--config", "cfg.ini"});
            args.insert(args.end(), {"--folder", "lib"});
            ProcessResult run = RunIn(tree, args);
            EXPECT_EQ(run.exitCode, 2) << args[2];
            // The whole error output is compared, so a second line or an extra warning fails too.
            EXPECT_EQ(run.err, "ravel_tool: " + tree / c.link + ": " + c.cause + "\n") << args[2];
        }
        // Opening a dangling link for writing can create its target, for example lib/none.c; the
        // refusal has to come before that.
        if (*c.neverMade)
            EXPECT_FALSE(fs::exists(tree / c.neverMade));
        // With the error_code overload a "lib" that links to itself gives false here instead of
        // throwing. The sub-folder exists in the last case alone, where its drv.c must still equal
        // the example.
        std::error_code noSuchFolder;
        if (fs::is_directory(tree / "lib/driver", noSuchFolder))
            EXPECT_EQ(ReadFileOrDie(tree / "lib/driver/drv.c"), ReadFileOrDie(kSource));
    }
}

// The counterpart of LibraryLayout for --config: file is the real file at the end of the links,
// read directly after the save.
struct ConfigLayout {
    const char* name;
    std::vector<std::string> tree;
    const char* config;  // as typed
    const char* file;    // the file the system opens for it
    std::vector<const char*> links;
    std::vector<const char*> decoys;
};

TEST(LinkLayouts, SetChangesTheConfigurationFileTheSystemOpens)
{
    const std::string ini = "< " + std::string(RAVEL_TEST_DATA_DIR) + "/first_run.ini";
    // A relative target counts from the folder of the link that holds it: cfgs/r.ini leads to
    // store/a.ini, and its "b.ini" is then store/b.ini, not cfgs/b.ini.
    const ConfigLayout layouts[] = {
        {"folder link holding a file link with ..",
         {"real/x/dot.ini " + ini, "real/x/cfg/r.ini -> ../dot.ini", "work/cfg -> ../real/x/cfg", "work/dot.ini " + ini},
         "work/cfg/r.ini", "real/x/dot.ini", {"work/cfg", "real/x/cfg/r.ini"}, {"work/dot.ini"}},
        {"a chain, absolute then relative",
         {"cfgs/r.ini -> @/store/a.ini", "store/a.ini -> b.ini", "store/b.ini " + ini},
         "cfgs/r.ini", "store/b.ini", {"cfgs/r.ini", "store/a.ini"}, {}},
        {".. in the file given, after a link",
         {"real/x/cfg/", "real/x/dot.ini " + ini, "work/cfg -> ../real/x/cfg", "work/dot.ini " + ini},
         "work/cfg/../dot.ini", "real/x/dot.ini", {"work/cfg"}, {"work/dot.ini"}},
    };
    for (const ConfigLayout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        LinkTree tree(layout.tree);
        // A complete library, because set warns about a folder without one and the error output
        // must stay empty.
        tree.Add({"lib/drv.c < " + kSource, "lib/inc/drv.h < " + kHeader});
        std::vector<std::string> decoys;
        for (const char* decoy : layout.decoys)
            decoys.push_back(ReadFileOrDie(tree / decoy));

        ProcessResult set = RunIn(tree, {"--config", layout.config, "set", "--mcu", "ZR5B1", "--folder", "lib"});
        EXPECT_EQ(set.exitCode, 0) << set.err;
        EXPECT_EQ(set.err, "");
        const std::string saved = ReadFileOrDie(tree / layout.file);
        EXPECT_NE(saved.find("MCU=\"ZR5B1\""), std::string::npos) << saved;
        for (const char* link : layout.links)
            EXPECT_TRUE(fs::is_symlink(tree / link)) << link;
        for (size_t i = 0; i < decoys.size(); ++i)
            EXPECT_EQ(ReadFileOrDie(tree / layout.decoys[i]), decoys[i]) << layout.decoys[i];
        EXPECT_EQ(TempFilesIn(tree.Root()), std::vector<std::string>());

        // Read back, through the same links, the file names the folder saved.
        ProcessResult list = RunIn(tree, {"--config", layout.config, "list"});
        EXPECT_EQ(list.exitCode, 0) << list.err;
        // The folder was given as "lib" while the file sits elsewhere behind links, so the saved
        // value must still lead back to the lib folder of this tree.
        EXPECT_NE(list.out.find("Folder:        " + tree / "lib" + "\n"), std::string::npos) << list.out;
        EXPECT_NE(list.out.find("Current MCU:   ZR5B1\n"), std::string::npos) << list.out;
        // No --folder here: the folder has to come from the saved file. Status 1 is expected
        // because this library has not been generated yet.
        ProcessResult check = RunIn(tree, {"--config", layout.config, "generate", "--check"});
        EXPECT_EQ(check.exitCode, 1) << check.err;
        EXPECT_NE(check.out.find("would change: " + tree / "lib/drv.c"), std::string::npos) << check.out;
    }
}

TEST(LinkLayouts, AConfigurationLinkThatLeadsNowhereIsNamed)
{
    // The link is named as typed, relative to the working folder. In the last case the broken link
    // is the folder cfg, so the message names cfg and not cfg/r.ini.
    const struct {
        std::vector<std::string> tree;
        const char* config;
        std::string error;
        const char* neverMade;
    } cases[] = {
        {{"r.ini -> gone.ini"}, "r.ini", "r.ini: dangling symbolic link to gone.ini", "gone.ini"},
        {{"r.ini -> r.ini"}, "r.ini", "r.ini: symbolic link loop (to r.ini)", ""},
        {{"cfg -> ../gone"}, "cfg/r.ini", "cfg: dangling symbolic link to ../gone", "../gone"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.config);
        LinkTree tree(c.tree);
        // set matters most here: it creates a configuration file that does not exist yet, so a
        // dangling link must not be taken for a missing file.
        for (const std::vector<std::string>& command : {std::vector<std::string>{"list"},
                                                        std::vector<std::string>{"set", "--mcu", "ZR5B1"},
                                                        std::vector<std::string>{"generate"}}) {
            std::vector<std::string> args = {"--config", c.config};
            args.insert(args.end(), command.begin(), command.end());
            ProcessResult run = RunIn(tree, args);
            EXPECT_EQ(run.exitCode, 2) << command[0];
            EXPECT_EQ(run.err, "ravel_tool: " + c.error + "\n") << command[0];
        }
        // Checked after all three commands, so a target made by any of them is noticed.
        if (*c.neverMade)
            EXPECT_FALSE(fs::exists(tree / c.neverMade));
    }
}

}  // namespace
