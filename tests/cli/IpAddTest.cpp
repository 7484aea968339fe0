// `ip add` against a small library that a release updated (USB added
// selected, LIN commented out, neither in the configuration yet): the
// configuration file before and after as golden files, the refusals, and the
// fixpoint after adopting. Run as the real executable.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/Platform.h"
#include "support/TestSupport.h"

namespace {

// A golden configuration file of tests/data/catalog/ as this system saves it:
// the Path it rewrites in its own spelling.
std::string Golden(const std::string& name)
{
    std::string text = TestData("catalog/" + name);
    // The text has to match the golden file's line exactly, quotes included. Only its first
    // occurrence is rewritten, and a file without it comes back as stored. With a backslash as
    // separator, "./library" becomes ".\library".
    const std::string path = "Path=\"./library\"";
    const size_t at = text.find(path);
    if (at != std::string::npos)
        text.replace(at, path.size(), std::string("Path=\".") + PathSeparator() + "library\"");
    return text;
}

// Each test gets a fixture of its own, so a configuration or library changed in one test is never
// seen by the next.
class IpAdd : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tool works on a copy, because generate may write the library and one test edits its
        // files by hand. The files under tests/data stay as they are.
        CopyTree(std::string(RAVEL_TEST_DATA_DIR) + "/catalog/library", Library());
        WriteFileOrDie(m_config, TestData("catalog/before.ini"));
        // Both files are remembered before the tool has run once, so a later comparison shows
        // whether a whole series of commands left them alone.
        m_source = ReadFileOrDie(Source());
        m_header = ReadFileOrDie(Header());
    }

    ProcessResult Run(std::vector<std::string> args)
    {
        args.insert(args.begin(), {"--config", m_config});
        return RunProcess(RAVEL_TOOL_EXE, args);
    }
    std::string Library() const { return m_dir / "library"; }
    std::string Source() const { return JoinPath(Library(), "drv.c"); }
    std::string Header() const { return JoinPath(Library(), "inc/drv.h"); }

    // Must stay declared before m_config, whose initializer uses it: members are initialized in
    // the order of their declaration.
    ScratchDir m_dir;
    const std::string m_config = m_dir / "ravel_tool.ini";
    std::string m_source;
    std::string m_header;
};

struct Change {
    // What follows "ip add" on the command line.
    std::vector<std::string> args;
    const char* golden;  // under tests/data/catalog/
    const char* out;     // the first line on stdout
};

TEST_F(IpAdd, ChangesTheListsAsTheGoldenFilesShow)
{
    // Input and report can differ in spelling: "ZA1,zb1" is matched without regard to case and
    // reported as ZA1;ZB1, while "lin" finds the place of the library's LIN but keeps the user's
    // lower case.
    const Change changes[] = {
        // Placed where the library has them, selected as its lines are.
        {{"--from-library"}, "after_from_library.ini", "added: USB to ZA1, ALL (series list ZA1), after UART, selected"},
        {{"USB"}, "after_usb.ini", "added: USB to ZA1, ALL (series list ZA1), after UART, selected"},
        {{"lin"}, "after_lin.ini", "added: lin to ZA1, ALL (series list ZA1), after SPI, not selected"},
        // Options over the library's defaults.
        {{"USB", "--series", "ZA1,zb1", "--deselect"}, "after_usb_both_series.ini",
         "added: USB to ZA1, ZB1, ALL (series list ZA1;ZB1), after UART, not selected"},
        // An IP the library has no line for.
        {{"CAN", "--after", "GPIO", "--select"}, "after_can_after_gpio.ini",
         "added: CAN to ZA1, ALL (series list ZA1), after GPIO, selected"},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.golden);
        // Every case starts from the same configuration. Without this the second case would be
        // refused, since the first has already put USB on the list.
        WriteFileOrDie(m_config, TestData("catalog/before.ini"));
        std::vector<std::string> args{"ip", "add"};
        args.insert(args.end(), change.args.begin(), change.args.end());
        const ProcessResult run = Run(args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        // Only the first line is compared, because a run may report several IPs: --from-library
        // prints one line for USB and another for LIN.
        EXPECT_EQ(run.out.substr(0, run.out.find('\n')), change.out);
        std::string expected = Golden(change.golden);
        if (std::string(change.golden) == "after_lin.ini") {
            // Named in the case the user typed.
            const size_t at = expected.find("LIN=");
            // The 3 is the length of "LIN". Once this entry reads "lin=", the search below,
            // starting from the same position, passes over it and finds the second "LIN=" entry.
            // The golden file therefore needs two such entries; if one were gone, replace would
            // throw on npos.
            expected.replace(at, 3, "lin");
            expected.replace(expected.find("LIN=", at), 3, "lin");
        }
        EXPECT_EQ(ReadFileOrDie(m_config), expected);
    }
}

TEST_F(IpAdd, RefusesWhatItCannotDoAndChangesNothing)
{
    // Each error is the complete text expected on stderr. The pair USB and GPIO shows that a
    // command is all or nothing: USB alone would be accepted, but the listed GPIO beside it stops
    // both. The 64 X's are one character over the limit of 63.
    const struct {
        std::vector<std::string> args;
        std::string error;
    } refusals[] = {
        {{"GPIO"}, "ravel_tool: GPIO: already in the list of ZA1; nothing was changed\n"},
        {{"9LIVES"},
         "ravel_tool: 9LIVES: not a C identifier (letters, digits and _, not starting with a digit), so no driver line "
         "can name it; nothing was changed\n"},
        {{"USB", "--series", "ZC1"},
         "ravel_tool: USB: no such series \"ZC1\" (the series are ZA1, ZB1); nothing was changed\n"},
        {{"USB", "--series", "ALL"},
         "ravel_tool: USB: ALL is no series of its own: every IP is on ALL's list (give the series it is on: ZA1, "
         "ZB1); nothing was changed\n"},
        {{"USB", "--after", "CAN"}, "ravel_tool: USB: --after CAN: not in the list of ZA1; nothing was changed\n"},
        {{std::string(64, 'X')},
         "ravel_tool: " + std::string(64, 'X') +
             ": an IP name has at most 63 characters; this one has 64 characters; nothing was changed\n"},
        {{"USB", "GPIO"}, "ravel_tool: GPIO: already in the list of ZA1; nothing was changed\n"},
        {{"--from-library", "USB"},
         "ravel_tool: --from-library: cannot be used with IP names (it adds the ones the library has)\n"},
        {{"--from-library", "--after", "GPIO"}, "ravel_tool: --after: cannot be used with --from-library\n"},
        {{"USB", "--select", "--deselect"}, "ravel_tool: --select: cannot be used with --deselect\n"},
        {{}, "ravel_tool: ip add: name the IPs to add, or give --from-library (see ravel_tool ip add --help)\n"},
    };
    // The configuration is not restored between cases, as each refusal has to leave it untouched
    // for the next.
    for (const auto& refusal : refusals) {
        std::vector<std::string> args{"ip", "add"};
        args.insert(args.end(), refusal.args.begin(), refusal.args.end());
        const ProcessResult run = Run(args);
        SCOPED_TRACE(refusal.error);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err, refusal.error);
        // Compared with the raw test data and not through Golden(), because a refused command must
        // not even respell the Path line.
        EXPECT_EQ(ReadFileOrDie(m_config), TestData("catalog/before.ini"));
    }
    const ProcessResult group = Run({"ip"});
    EXPECT_EQ(group.exitCode, 2);
    EXPECT_EQ(group.err, "ravel_tool: ip: needs a command: add, remove, rename or series (see ravel_tool ip --help)\n");
}

// The library update as a user meets it: generate refuses, naming the
// command that adopts first and --force second; after that command the
// unchanged library is up to date, and generating writes nothing.
TEST_F(IpAdd, AdoptingTheLibraryLeavesItUpToDate)
{
    // Exit code 1 means the check found differences; the refusal to generate further down gives 2.
    const ProcessResult check = Run({"generate", "--check"});
    EXPECT_EQ(check.exitCode, 1);
    EXPECT_NE(check.out.find("not listed: " + Source() + ":18: IP USB is in the library but not in the list of ZA1\n"),
              std::string::npos)
        << check.out;
    EXPECT_NE(check.out.find("not listed: " + Source() + ":20: IP LIN is in the library but not in the list of ZA1\n"),
              std::string::npos)
        << check.out;

    const ProcessResult refused = Run({"generate"});
    EXPECT_EQ(refused.exitCode, 2);
    // The suggested command must repeat the --config option of this run, so that it works when
    // pasted as it stands.
    const std::string adopt = "ravel_tool --config " + m_config + " ip add";
    EXPECT_NE(refused.err.find(Header() + ":74: error: \"void USB_CreateFile(HANDLE handle);\" inside the create-file "
                                          "prototypes is not a line ravel_tool writes (IP USB is not in the "
                                          "configuration's list); to keep it, add IP USB to the list of ZA1: \"" +
                               adopt + " USB\" (\"" + adopt +
                               " --from-library\" adds every such IP), or run again with --force to replace it\n"),
              std::string::npos)
        << refused.err;
    // For another series than the current one, the command names it.
    const ProcessResult other = Run({"generate", "--mcu", "ZB1"});
    EXPECT_NE(other.err.find("add IP USB to the list of ZB1: \"" + adopt +
                             " USB --series ZB1\", or run again with --force to replace it\n"),
              std::string::npos)
        << other.err;

    // An ASSERT, since everything after it depends on the adopted configuration.
    const ProcessResult adopted = Run({"ip", "add", "--from-library"});
    ASSERT_EQ(adopted.exitCode, 0) << adopted.err;
    EXPECT_EQ(adopted.out,
              "added: USB to ZA1, ALL (series list ZA1), after UART, selected\n"
              "added: LIN to ZA1, ALL (series list ZA1), after SPI, not selected\n");
    EXPECT_EQ(ReadFileOrDie(m_config), Golden("after_from_library.ini"));

    const ProcessResult upToDate = Run({"generate", "--check"});
    EXPECT_EQ(upToDate.exitCode, 0) << upToDate.out;
    EXPECT_EQ(upToDate.out, "up to date: " + Source() + " and " + Header() + "\n");
    const ProcessResult generated = Run({"generate"});
    EXPECT_EQ(generated.exitCode, 0) << generated.err;
    EXPECT_EQ(generated.out, "nothing changed: " + Source() + " and " + Header() + " are up to date\n");
    // The messages alone would not prove it, so the contents are held against the copies taken in
    // SetUp.
    EXPECT_EQ(ReadFileOrDie(Source()), m_source);
    EXPECT_EQ(ReadFileOrDie(Header()), m_header);

    // Nothing left to adopt, and nothing written.
    const ProcessResult again = Run({"ip", "add", "--from-library"});
    EXPECT_EQ(again.exitCode, 0);
    // rfind with position 0 can match only at the very start, so this tests the beginning of the
    // output and leaves the rest of the message open.
    EXPECT_EQ(again.out.rfind("nothing to add: the list of ZA1 holds every IP the library names", 0), 0u) << again.out;
    EXPECT_EQ(ReadFileOrDie(m_config), Golden("after_from_library.ini"));
}

TEST_F(IpAdd, ListNamesWhatTheLibraryAndTheListDoNotShare)
{
    // SPI is listed, and the library lost its lines.
    for (const std::string& path : {Source(), Header()}) {
        std::string text = ReadFileOrDie(path);
        // Deletes whole lines until neither text is left. The erase starts after the previous
        // newline and its count runs through the line's own newline: in "a\nSPI_x\nb" the newlines
        // are at 1 and 7, so 6 characters go from position 2, leaving "a\nb".
        for (size_t at; (at = text.find("SPI_")) != std::string::npos || (at = text.find("emIP_SPI")) != std::string::npos;)
            text.erase(text.rfind('\n', at) + 1, text.find('\n', at) - text.rfind('\n', at));
        WriteFileOrDie(path, text);
    }
    const ProcessResult text = Run({"list"});
    EXPECT_EQ(text.exitCode, 0) << text.err;
    EXPECT_NE(text.out.find("\nIn the library, not in the list of ZA1 (ravel_tool ip add --from-library adds them):\n"
                            "    USB (active: added selected)\n"
                            "        " + Source() + ":18: create-file table\n"),
              std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("    LIN (commented out: added not selected)\n"
                            "        " + Source() + ":19: create-file table, commented out\n"),
              std::string::npos)
        << text.out;
    // With its library lines gone, SPI can only be located by its entry in the configuration,
    // hence that file and line.
    EXPECT_NE(text.out.find("\nIn the list of ZA1, with no line in the library:\n    SPI  " + m_config + ":18\n"),
              std::string::npos)
        << text.out;

    const ProcessResult json = Run({"list", "--json"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const nlohmann::json library = nlohmann::json::parse(json.out)["library"];
    EXPECT_EQ(library["source"], Source());
    EXPECT_EQ(library["problem"], "");
    // An ASSERT, because the checks below index both elements.
    ASSERT_EQ(library["unlisted"].size(), 2u);
    EXPECT_EQ(library["unlisted"][0]["name"], "USB");
    EXPECT_EQ(library["unlisted"][0]["active"], true);
    EXPECT_EQ(library["unlisted"][0]["lines"].size(), 3u);
    // The whole object is compared, so an additional or missing key fails as well as a wrong
    // value. This second of USB's three lines is the one in the header.
    EXPECT_EQ(library["unlisted"][0]["lines"][1],
              nlohmann::json({{"file", Header()}, {"line", 44}, {"region", "EM_IP enumeration"}, {"active", true}}));
    EXPECT_EQ(library["unlisted"][1]["name"], "LIN");
    // Comparing the complete array also shows that SPI is the only IP reported as missing.
    EXPECT_EQ(library["missing"],
              nlohmann::json::array({nlohmann::json({{"name", "SPI"}, {"file", m_config}, {"line", 18}})}));

    // The check has to report the same mismatch as list, at the same configuration line.
    const ProcessResult check = Run({"generate", "--check"});
    EXPECT_NE(check.out.find("no line: " + m_config + ":18: IP SPI of the list of ZA1 has no line in the library\n"),
              std::string::npos)
        << check.out;
}

}  // namespace
