// The catalog commands (`ip remove|rename|series`, `series
// add|remove|parts`), run as the real executable against a small
// configuration file: the file after each is a golden file, a refusal exits 2
// with one line and leaves the file as it was, and a renamed IP's lines in
// the library are named by the next generate until --force replaces them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Platform.h"
#include "support/HostText.h"
#include "support/TestSupport.h"

namespace {

const std::string kExample = std::string(RAVEL_SOURCE_DIR) + "/examples/driver";

class CatalogCommands : public ::testing::Test {
protected:
    void SetUp() override { UseFixture(); }

    // The goldens go through the same WithHostPathValue as this input, so the two can be compared
    // byte for byte.
    void UseFixture() { WriteFileOrDie(m_config, WithHostPathValue(TestData("catalog/input.ini"))); }

    ProcessResult Run(std::vector<std::string> args)
    {
        args.insert(args.begin(), {"--config", m_config});
        return RunProcess(RAVEL_TOOL_EXE, args);
    }

    ScratchDir m_dir;
    // Initialised from m_dir, so it has to be declared after it.
    const std::string m_config = m_dir / "ravel_tool.ini";
};

// The commands of a case share one file: the golden is its content after the last of them, and err
// is what they print on stderr, joined in order.
struct CommandCase {
    std::vector<std::vector<std::string>> commands;  // run one after the other
    const char* golden;                              // tests/data/catalog/<golden>
    std::string err;                                 // all they print (nothing on stdout)
};

// Runs each case on a fresh copy of the input and compares the whole file, so a line changed by
// accident shows up as well as a missing change.
TEST_F(CatalogCommands, EachCommandRewritesItsLinesInPlace)
{
    // Names are given in either case here: "gpio" is reported as GPIO, and "zr5a1" stands for
    // ZR5A1. Only the rename and the removal of the current series have something to say; the
    // other commands succeed in silence.
    const CommandCase cases[] = {
        {{{"ip", "remove", "uart"}}, "remove_uart.ini", ""},
        {{{"ip", "rename", "gpio", "PORT"}},
         "rename_gpio.ini",
         "ravel_tool: IP GPIO is now PORT: lines of GPIO in the library's regions are no longer ravel_tool's own; the "
         "next generate names them, and generate --force replaces them by those of PORT\n"},
        {{{"ip", "series", "SPI", "--set", "zr5a1,ZR7A1"}}, "ip_series_set.ini", ""},
        {{{"ip", "series", "UART", "--add", "ZR5A1"}, {"ip", "series", "GPIO", "--remove", "ZR7A1"}},
         "ip_series_add_remove.ini",
         ""},
        {{{"series", "add", "ZR8C1", "--parts", "KQ8800; KQ8810", "--like", "zr5a1"}}, "series_add_like.ini", ""},
        {{{"series", "add", "ZR8C1", "--parts", "KQ8800"}}, "series_add_catalog.ini", ""},
        {{{"series", "remove", "ZR5A1"}}, "series_remove_current.ini", "ravel_tool: the current series is now ZR7A1\n"},
        {{{"series", "parts", "ZR7A1", "KQ4410;KQ4460;KQ4470"}}, "series_parts.ini", ""},
    };
    for (const CommandCase& test : cases) {
        SCOPED_TRACE(test.golden);
        // Put back for each case, so that no golden depends on the case before it.
        UseFixture();
        std::string err;
        for (const auto& command : test.commands) {
            const ProcessResult r = Run(command);
            // Stops at the first failing command, since the comparisons below mean nothing after
            // it.
            ASSERT_EQ(r.exitCode, 0) << r.err;
            EXPECT_EQ(r.out, "");
            err += r.err;
        }
        EXPECT_EQ(err, test.err);
        EXPECT_EQ(ReadFileOrDie(m_config), WithHostPathValue(TestData(std::string("catalog/") + test.golden)));
        // These commands leave no .bak file behind when they succeed.
        EXPECT_FALSE(PathExists(m_config + ".bak"));
    }

    // A change that changes nothing writes nothing; the same command given
    // again finds nothing to do.
    UseFixture();
    // Taken after the fixture is written again, so any later difference comes from the commands
    // below.
    const FileState before = StateOf(m_config);
    // Each command asks for what the file already says. Renaming ADC to itself is accepted here,
    // while a rename to the name of another IP is refused in the next test.
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"ip", "series", "SPI", "--add", "ZR7A1"},
          std::vector<std::string>{"series", "parts", "ZR5A1", "KQ2260"},
          std::vector<std::string>{"ip", "rename", "ADC", "ADC"}}) {
        const ProcessResult r = Run(command);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        // Both streams are joined, so one check covers them.
        EXPECT_EQ(r.out + r.err, "");
    }
    EXPECT_TRUE(StateOf(m_config) == before);
}

// Covers two kinds of refusal: a command line that is incomplete or contradictory, and one that is
// well formed but does not fit the catalog. The second kind says that nothing was changed.
TEST_F(CatalogCommands, RefusalsExitTwoWithOneLineAndChangeNothing)
{
    // With GPIO and USB given together, the unknown USB also keeps GPIO from being removed: the
    // names are taken all or none. A trailing comma, as in "GPIO,", counts as an empty name and is
    // refused too. ZR9X1 is not among the known series, yet it cannot be added, because its IP
    // list is already in the file.
    const struct {
        std::vector<std::string> args;
        std::string err;
    } refusals[] = {
        {{"ip"}, "ravel_tool: ip: needs a command: add, remove, rename or series (see ravel_tool ip --help)\n"},
        {{"series"}, "ravel_tool: series: needs a command: add, remove or parts (see ravel_tool series --help)\n"},
        {{"ip", "remove"}, "ravel_tool: ip remove: needs IP (see ravel_tool ip remove --help)\n"},
        {{"ip", "rename", "GPIO"}, "ravel_tool: ip rename: needs NEW (see ravel_tool ip rename --help)\n"},
        {{"series", "add", "ZR8C1"}, "ravel_tool: --parts: required (see ravel_tool series add --help)\n"},
        {{"ip", "frobnicate"}, "ravel_tool: frobnicate: unknown command (see ravel_tool ip --help)\n"},
        {{"ip", "remove", "GPIO", "USB"}, "ravel_tool: USB: no such IP in the configuration; nothing was changed\n"},
        {{"ip", "remove", "GPIO,"}, "ravel_tool: ip remove: empty name; nothing was changed\n"},
        {{"ip", "series", "GPIO"},
         "ravel_tool: ip series: give --set, --add or --remove (see ravel_tool ip series --help)\n"},
        {{"ip", "series", "GPIO", "--set", "ZR7A1", "--add", "ZR5A1"},
         "ravel_tool: --set: cannot be used with --add\n"},
        {{"ip", "series", "GPIO", "--add", "ZR1"},
         "ravel_tool: ZR1: unknown MCU series (known: ZR7A1, ZR5A1); nothing was changed\n"},
        {{"ip", "rename", "GPIO", "UART"},
         "ravel_tool: UART: already an IP of the configuration (in the list of series ZR7A1); nothing was changed\n"},
        {{"series", "add", "ZR8C1", "--parts", "KQ1", "--like", "ZR6"},
         "ravel_tool: --like: ZR6: unknown MCU series (known: ZR7A1, ZR5A1); nothing was changed\n"},
        {{"series", "add", "ZR9X1", "--parts", "KQ1"},
         "ravel_tool: ZR9X1: the configuration file keeps an IP list for it, [IP_list_ZR9X1], which no series of "
         "[MCU] owns; to take that list as it stands, add the line ZR9X1=\"<parts>\" to [MCU] by hand, or remove the "
         "section first; nothing was changed\n"},
        {{"series", "parts", "ZR7A1", " ; "},
         "ravel_tool: ZR7A1: empty parts text (it names the series' parts, such as \"KQ4410;KQ4460\"); nothing was "
         "changed\n"},
        {{"series", "remove", "ALL"},
         "ravel_tool: ALL: the list of every IP, which the configuration always has; nothing was changed\n"},
    };
    // One state serves all the cases, as none of them may write. It is compared after the loop, so
    // a failure there does not tell which case wrote.
    const FileState before = StateOf(m_config);
    for (const auto& refusal : refusals) {
        // The trace is the first two words, such as "ip remove"; the size is tested because some
        // cases have only one.
        SCOPED_TRACE(refusal.args.front() + (refusal.args.size() > 1 ? " " + refusal.args[1] : ""));
        const ProcessResult r = Run(refusal.args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, refusal.err);
    }
    EXPECT_TRUE(StateOf(m_config) == before);

    // A file that was not understood holds no catalog to change.
    WriteFileOrDie(m_config, "[MCU]\r\nZR7A1=\"KQ1\"\r\n");
    // Taken after the broken text is written, because that text is what must survive.
    const FileState notUnderstood = StateOf(m_config);
    const ProcessResult r = Run({"ip", "remove", "GPIO"});
    EXPECT_EQ(r.exitCode, 2);
    // The message offers set as a way out, because set can write a new file where the catalog
    // commands need one they can read.
    EXPECT_EQ(r.err, "ravel_tool: " + m_config +
                         ": not understood (no [Config] section found); nothing was changed (fix the file, or write a "
                         "new one with \"ravel_tool set\", which keeps this one as .bak)\n");
    EXPECT_TRUE(StateOf(m_config) == notUnderstood);
}

// Another ravel_tool holds the configuration: the command waits, then gives
// up naming it, as `set` does.
TEST_F(CatalogCommands, WaitsForTheFileLockAndNamesItsHolder)
{
    FolderLock other;
    std::string error;
    // The lock's place is worked out from the configuration's path, so the command run as another
    // process meets the same lock. Without the lock the command would simply remove the series, so
    // the test stops if it cannot be had.
    ASSERT_TRUE(other.Acquire(LockFolderFor(m_config), &error)) << error;
    const FileState before = StateOf(m_config);
    // Set before the command starts so that the command inherits it; the short wait keeps the test
    // quick, and the same 200 comes back in the message.
    ScopedEnv wait(LOCK_WAIT_VARIABLE, "200");
    const ProcessResult r = Run({"series", "remove", "ZR5A1"});
    EXPECT_EQ(r.exitCode, 2);
    // The holder named is the test process itself, which took the lock above.
    EXPECT_EQ(r.err, "ravel_tool: " + m_config + ": in use by " + ThisProcessAsHolder() +
                         ", waited 200 ms; nothing was changed\n");
    EXPECT_TRUE(StateOf(m_config) == before);
}

// The configuration does not remember a rename: the library's lines of the
// old name are another IP's to the next generate, which names them, and
// --force replaces them by the new name's, after which the library is the
// tool's own again.
TEST_F(CatalogCommands, RenamedIpLinesAreNamedByGenerateUntilForced)
{
    // Replaces the fixture's configuration by one whose Path is "./driver", which is why the
    // library is copied to driver beside it.
    WriteFileOrDie(m_config, TestData("first_run.ini"));
    const std::string library = m_dir / "driver";
    CopyTree(kExample, library);
    // This first run puts GPIO's lines into the library; without it the rename would leave nothing
    // behind to be named.
    ProcessResult r = Run({"generate"});
    ASSERT_EQ(r.exitCode, 0) << r.err;

    r = Run({"ip", "rename", "GPIO", "PORT"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string source = library + PathSeparator() + "drv.c";
    // Taken after the rename, so the comparison below is about the refused generate alone.
    const FileState sourceBefore = StateOf(source);
    r = Run({"generate"});
    EXPECT_EQ(r.exitCode, 2);
    // Three parts of the message are checked separately: the line found, why it is not accepted,
    // and how to go on.
    EXPECT_NE(r.err.find("\"GPIO_CreateFile,"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("(IP GPIO is not in the configuration's list)"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("or run again with --force to replace it"), std::string::npos) << r.err;
    EXPECT_TRUE(StateOf(source) == sourceBefore);

    r = Run({"generate", "--force"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string header = ReadFileOrDie(library + PathSeparator() + "inc" + PathSeparator() + "drv.h");
    // The header must hold the new name and nothing of the old: the enumerator is matched with its
    // indent and comma, and the old one must not occur anywhere.
    EXPECT_NE(header.find("    emIP_PORT,"), std::string::npos);
    EXPECT_EQ(header.find("emIP_GPIO"), std::string::npos);
    EXPECT_NE(header.find("void PORT_CreateFile(HANDLE handle);"), std::string::npos);
    // Exit code 0 from --check means that nothing would change, so the forced run left no
    // difference behind.
    r = Run({"generate", "--check"});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
}

// Checks the help at three levels: the program, a group and a single command.
TEST_F(CatalogCommands, HelpListsTheGroupsAndTheirCommands)
{
    ProcessResult r = Run({"--help"});
    ASSERT_EQ(r.exitCode, 0);
    // The line break and the spaces on both sides tie the match to an entry of the command list,
    // so "ip" inside another word does not count.
    EXPECT_NE(r.out.find("\n  ip  "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\n  series  "), std::string::npos) << r.out;
    r = Run({"ip", "--help"});
    ASSERT_EQ(r.exitCode, 0);
    for (const char* command : {"\n  remove ", "\n  rename ", "\n  series "})
        EXPECT_NE(r.out.find(command), std::string::npos) << command << r.out;
    r = Run({"series", "add", "--help"});
    ASSERT_EQ(r.exitCode, 0);
    // The usage line shows the full command path and its one positional argument, CODE; --like is
    // looked for apart from it, among the options.
    EXPECT_NE(r.out.find("Usage: ravel_tool series add [OPTIONS] CODE"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("--like SERIES"), std::string::npos) << r.out;
}

}  // namespace
