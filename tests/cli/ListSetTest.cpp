// The `list` and `set` commands, run as the real executable.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/CommandLine.h"
#include "config/ConfigFile.h"
#include "config/ConfigSession.h"
#include "platform/Platform.h"
#include "support/HostText.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// Works left to right and resumes the search behind the inserted text, so a replacement that
// contains the pattern is not replaced again. The pattern must not be empty: it would match at
// every position and the loop would not end. Text without the pattern comes back unchanged.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The value line of one key in one section of a configuration file.
std::string KeyLine(const std::string& file, const std::string& section, const std::string& key)
{
    // The header is matched with its closing bracket and CR LF, so "Config" cannot match a longer
    // section name, and a file with bare LF line ends gives "(no section)".
    size_t at = file.find("[" + section + "]\r\n");
    if (at == std::string::npos)
        return "(no section)";
    // A blank line ends the section. For a last section without one, find gives npos, no position
    // is greater than that, and the key is searched for up to the end of the text.
    const size_t end = file.find("\r\n\r\n", at);
    // The search starts at the header, whose own CR LF serves as the line break before the first
    // key. Requiring that break keeps a key from matching the tail of a longer one.
    at = file.find("\r\n" + key + "=", at);
    if (at == std::string::npos || at > end)
        return "(no key)";
    // Steps over the CR LF that was part of the match, so the result starts at the key. On a last
    // line without a line end the count is huge and substr stops at the end of the text.
    at += 2;
    return file.substr(at, file.find("\r\n", at) - at);
}

// GoogleTest builds a new fixture object and calls SetUp for each test, so every test starts from
// the unchanged first-run file and may rewrite, lock or remove it without regard to the others.
class ListSet : public ::testing::Test {
protected:
    // A configuration file from the first run, in <dir>/cfg, with a driver folder.
    void SetUp() override
    {
        // Makes cfg and cfg/driver in one call. It has to come before the write below, which needs
        // cfg to exist.
        fs::create_directories(m_dir / "cfg/driver");
        WriteFileOrDie(m_config, TestData("first_run.ini"));
    }

    // Adds nothing to the arguments: a test that means m_config has to pass --config itself. Tests
    // about the default place of the file run a copied executable instead.
    ProcessResult Run(std::vector<std::string> args, const std::string& workDir = std::string())
    {
        return RunProcess(RAVEL_TOOL_EXE, args, workDir);
    }

    // The executable alone in a fresh folder, as a user would place it.
    std::string CopiedExecutable(const std::string& sub)
    {
        // Each call in one test needs its own folder name, since copy_file throws when the target
        // already exists. The full path of the copy is returned, ready for RunProcess.
        const std::string folder = m_dir / sub;
        const std::string exe = CombinePath(folder, FileNameOf(RAVEL_TOOL_EXE));
        fs::create_directories(FsPath(folder));
        fs::copy_file(FsPath(RAVEL_TOOL_EXE), FsPath(exe));
        return exe;
    }

    // Has to stay declared before m_config: members are initialised in the order of declaration,
    // and m_config is built from this folder.
    ScratchDir m_dir;
    const std::string m_config = m_dir / "cfg/ravel_tool.ini";
};

TEST_F(ListSet, FirstRunBesideTheExecutableCreatesTheKnownFile)
{
    const std::string exe = CopiedExecutable("with");
    fs::create_directory(m_dir / "with/driver");
    // Listing shows the first-run values and writes nothing; `set` writes them.
    ProcessResult r = RunProcess(exe, {"list"}, m_dir / "with");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, ReplaceAll(ReplaceAll(TestData("list_first_run.txt"), "@DIR@/", (m_dir / "with") + PathSeparator()),
                                "inc/drv.h", ToHostSeparators("inc/drv.h")));
    EXPECT_FALSE(fs::exists(m_dir / "with/ravel_tool.ini"));
    r = RunProcess(exe, {"set"}, m_dir / "with");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadFileOrDie(m_dir / "with/ravel_tool.ini"), WithHostPathValue(TestData("first_run.ini")));

    const std::string bare = CopiedExecutable("without");
    r = RunProcess(bare, {"set"}, m_dir / "without");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadFileOrDie(m_dir / "without/ravel_tool.ini"),
              ReplaceAll(TestData("first_run.ini"), "Path=\"./driver\"", "Path=\".\""));

    // `set` writes nothing until every change was accepted, not even a first-run file.
    fs::remove(m_dir / "without/ravel_tool.ini");
    r = RunProcess(bare, {"set", "--mcu", "XX"}, m_dir.Path());
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_FALSE(fs::exists(m_dir / "without/ravel_tool.ini"));
    r = RunProcess(bare, {"set", "--mcu", "zr5a1"}, m_dir.Path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(KeyLine(ReadFileOrDie(m_dir / "without/ravel_tool.ini"), "Config", "MCU"), "MCU=\"ZR5A1\"");
}

// The completions run `list --json` on every TAB, CI runs `generate --check`,
// and `generate --diff` is a preview: none of them, nor `list` or
// `--version`, creates or changes a file, with or without a configuration
// file.
TEST_F(ListSet, ReadingCommandsWriteNothing)
{
    // Nothing passes --config in this test, so the copy works with a configuration file beside
    // itself, inside the tree that the snapshots cover.
    const std::string exe = CopiedExecutable("app");
    fs::copy(FsPath(std::string(RAVEL_SOURCE_DIR) + "/examples/driver"), FsPath(m_dir / "app/driver"),
             fs::copy_options::recursive);
    // The expected exit code of --check is 1, with or without --diff, while --diff alone ends with
    // 0. The value 1 is distinct from the 2 that refused commands give in the other tests.
    const struct {
        std::vector<std::string> args;
        int exitCode;
    } commands[] = {
        {{"list"}, 0},
        {{"list", "--json"}, 0},
        {{"list", "--mcu", "ZR5A1"}, 0},
        {{"generate", "--check"}, 1},
        {{"generate", "--check", "--diff"}, 1},
        {{"generate", "--diff"}, 0},
        {{"--version"}, 0},
    };
    // Maps each path below the scratch folder to its bytes, and a folder to an empty string.
    // Comparing two maps therefore shows created, removed and changed files, and new folders as
    // well. Times are not compared.
    auto snapshot = [&] {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(FsPath(m_dir.Path())))
            files[entry.path().string()] = entry.is_regular_file() ? ReadFileOrDie(entry.path().string()) : "";
        return files;
    };
    // The pass without a file has to come first, because the other one creates the file with set
    // and it stays there.
    for (const bool withFile : {false, true}) {
        if (withFile) {
            ASSERT_EQ(RunProcess(exe, {"set", "--all"}, m_dir.Path()).exitCode, 0);
        }
        // Taken after the set above, so the file it wrote belongs to the state that the commands
        // must leave alone.
        const auto before = snapshot();
        for (const auto& c : commands) {
            ProcessResult r = RunProcess(exe, c.args, m_dir.Path());
            EXPECT_EQ(r.exitCode, c.exitCode) << c.args[0] << " " << r.err;
            // Compares inside EXPECT_TRUE, so a failure prints the command and not the bytes of
            // every file in the two maps.
            EXPECT_TRUE(snapshot() == before) << c.args[0] << (withFile ? "" : " without a file") << " wrote";
        }
    }
}

TEST_F(ListSet, JsonListing)
{
    ProcessResult r = Run({"list", "--json", "--config", m_config});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const nlohmann::ordered_json doc = nlohmann::ordered_json::parse(r.out);
    std::vector<std::string> keys;
    for (auto it = doc.begin(); it != doc.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"schema", "config", "folder", "current", "mcu", "series", "ips", "library"}));
    EXPECT_EQ(doc["schema"], 1);
    EXPECT_EQ(doc["config"], m_config);
    EXPECT_EQ(doc["folder"], m_dir / "cfg/driver");
    EXPECT_EQ(doc["current"], "ZR7A1");
    EXPECT_EQ(doc["mcu"], "ZR7A1");
    ASSERT_EQ(doc["series"].size(), 6u);
    using List = std::vector<std::string>;
    EXPECT_EQ(doc["series"][0], (nlohmann::ordered_json{{"code", "ZR7A1"}, {"parts", List{"KQ4410", "KQ4460"}}}));
    EXPECT_EQ(doc["series"][1], (nlohmann::ordered_json{{"code", "ZR5A1"}, {"parts", List{"KQ2260"}}}));
    EXPECT_EQ(doc["series"][5], (nlohmann::ordered_json{{"code", "ALL"}, {"parts", List{"ALL"}}}));
    ASSERT_EQ(doc["ips"].size(), 27u);
    EXPECT_EQ(doc["ips"][6],
              (nlohmann::ordered_json{{"name", "COMP"}, {"available", false}, {"selected", false}, {"index", nullptr}}));
    EXPECT_EQ(doc["ips"][7],
              (nlohmann::ordered_json{{"name", "CRC"}, {"available", true}, {"selected", true}, {"index", 6}}));
    EXPECT_EQ(doc["ips"][26]["index"], 21);

    // Another series' IPs, named as the configuration spells it; the current one stays.
    r = Run({"--config", m_config, "list", "--mcu", "zr5c1", "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const nlohmann::json other = nlohmann::json::parse(r.out);
    EXPECT_EQ(other["current"], "ZR7A1");
    EXPECT_EQ(other["mcu"], "ZR5C1");
    EXPECT_EQ(other["ips"][3]["name"], "AES");
    EXPECT_EQ(other["ips"][3]["available"], false);
    EXPECT_EQ(other["ips"][26]["index"], 18);

    // Parts texts as hand-edited files hold them: cut at ";", blanks and
    // empty pieces left out.
    const struct {
        const char* text;
        std::vector<std::string> parts;
    } cases[] = {
        {"KQ1; KQ2 ;;KQ3;", {"KQ1", "KQ2", "KQ3"}},
        {"", {}},
        {" ; ", {}},
        {"KQ 22", {"KQ 22"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        WriteFileOrDie(m_config, ReplaceAll(TestData("first_run.ini"), "ZR5A1=\"KQ2260\"",
                                            std::string("ZR5A1=\"") + c.text + "\""));
        r = Run({"--config", m_config, "list", "--json"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(nlohmann::json::parse(r.out)["series"][1]["parts"], nlohmann::json(c.parts));
    }
}

TEST_F(ListSet, SetAppliesItsOptionsInOrderAndSaves)
{
    // The options take effect in a fixed order, whatever order they are typed in: the series
    // first, then --none, then --select, then --deselect. So --none, typed after both --select
    // options, does not clear GPIO and SPI, and UART, both selected and deselected, ends as false.
    ProcessResult r = Run({"--config", m_config, "set", "--deselect", "Uart", "--select", "gpio,UART", "--select",
                           "spi", "--none", "--mcu", "zr5b1"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // A set that succeeds on an understood file prints nothing at all, on either stream.
    EXPECT_EQ(r.out + r.err, "");
    std::string file = ReadFileOrDie(m_config);
    EXPECT_EQ(KeyLine(file, "Config", "MCU"), "MCU=\"ZR5B1\"");
    EXPECT_EQ(KeyLine(file, "IP_list_ZR5B1", "GPIO"), "GPIO=true,\"ZR7A1;ZR5A1;ZR5B1;ZR5C1;ZR7B1\"");
    EXPECT_EQ(KeyLine(file, "IP_list_ZR5B1", "SPI"), "SPI=true,\"ZR7A1;ZR5A1;ZR5B1;ZR5C1;ZR7B1\"");
    EXPECT_EQ(KeyLine(file, "IP_list_ZR5B1", "UART"), "UART=false,\"ZR7A1;ZR5A1;ZR5B1;ZR5C1;ZR7B1\"");
    EXPECT_EQ(KeyLine(file, "IP_list_ZR5B1", "ADC"), "ADC=false,\"ZR7A1;ZR5A1;ZR5B1;ZR5C1;ZR7B1\"");
    // Other series keep their selection.
    EXPECT_EQ(KeyLine(file, "IP_list_ZR7A1", "UART"), "UART=true,\"ZR7A1;ZR5A1;ZR5B1;ZR5C1;ZR7B1\"");

    // --all selects only what is available; --config works after the subcommand too.
    r = Run({"set", "--all", "--deselect", "adc", "--config", m_config});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    file = ReadFileOrDie(m_config);
    EXPECT_EQ(KeyLine(file, "IP_list_ZR5B1", "UART"), "UART=true,\"ZR7A1;ZR5A1;ZR5B1;ZR5C1;ZR7B1\"");
    EXPECT_EQ(KeyLine(file, "IP_list_ZR5B1", "ADC"), "ADC=false,\"ZR7A1;ZR5A1;ZR5B1;ZR5C1;ZR7B1\"");
    EXPECT_EQ(KeyLine(file, "IP_list_ZR5B1", "AES"), "AES=false,\"ZR7A1;ZR5A1\"");

    // A relative folder is taken from the working folder and stored relative to the file.
    fs::create_directories(m_dir / "libs/drv");
    fs::create_directories(m_dir / "work");
    // work and cfg are siblings, so ../libs/drv means the same folder seen from either, and the
    // stored text equals the typed one but for the separators. The listing afterwards resolves it
    // to the full path.
    r = Run({"set", "--config", m_config, "--folder", "../libs/drv"}, m_dir / "work");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(KeyLine(ReadFileOrDie(m_config), "Config", "Path"), "Path=\"" + ToHostSeparators("../libs/drv") + "\"");
    r = Run({"list", "--json", "--config", m_config});
    EXPECT_EQ(nlohmann::json::parse(r.out)["folder"], m_dir / "libs/drv");

    // Paths are bytes on POSIX: a folder name that is not UTF-8 still gives
    // valid JSON. Windows names are UTF-16, so every name is valid UTF-8 there.
#ifndef _WIN32
    fs::create_directories(m_dir / "work/latin\xe9");
    r = Run({"set", "--config", m_config, "--folder", "latin\xe9"}, m_dir / "work");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    r = Run({"list", "--json", "--config", m_config});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The single byte E9 is not valid UTF-8 and is listed as U+FFFD, the bytes EF BF BD. Left as
    // it was, it would make the parse above throw.
    EXPECT_EQ(nlohmann::json::parse(r.out)["folder"], m_dir / "work/latin\xef\xbf\xbd");
#endif
}

TEST_F(ListSet, ErrorsNameTheItemAndChangeNothing)
{
    WriteFileOrDie(m_dir / "cfg/plain", "");
    const std::string before = ReadFileOrDie(m_config);
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"set", "--mcu", "ZR9"}, "ZR9: unknown MCU series (known: ZR7A1, ZR5A1, ZR5B1, ZR5C1, ZR7B1, ALL)"},
        {{"set", "--none", "--select", "FOO"}, "FOO: no such IP on series ZR7A1"},
        {{"set", "--deselect", "gpio,BAR"}, "BAR: no such IP on series ZR7A1"},
        {{"set", "--select", "comp"}, "comp: not available on series ZR7A1"},
        {{"set", "--select", "aes", "--mcu", "zr5b1"}, "aes: not available on series ZR5B1"},
        {{"set", "--none", "--folder", m_dir / "missing"}, m_dir / "missing: no such folder"},
        {{"set", "--none", "--folder", ""}, "--folder: empty folder name"},
        {{"set", "--folder", m_dir / "cfg/plain"}, m_dir / "cfg/plain: is a file, not a folder"},
        {{"set", "--all", "--none"}, "--all: cannot be used with --none"},
        {{"set", "--select", ""}, "--select: empty IP name"},
        {{"set", "--none", "--deselect", "GPIO,,UART"}, "--deselect: empty IP name"},
        {{"list", "--mcu", "x"}, "x: unknown MCU series (known: ZR7A1, ZR5A1, ZR5B1, ZR5C1, ZR7B1, ALL)"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.push_back("--config");
        args.push_back(m_config);
        ProcessResult r = Run(args);
        EXPECT_EQ(r.exitCode, 2) << c.message;
        EXPECT_EQ(r.err, "ravel_tool: " + c.message + "\n");
        EXPECT_EQ(r.out, "") << c.message;
        EXPECT_EQ(ReadFileOrDie(m_config), before) << c.message;
    }
}

// A folder that holds no driver library is saved as asked (its files may
// come later), with one warning line; exit status 0.
TEST_F(ListSet, FolderWithoutALibraryIsSavedWithAWarning)
{
    const std::string noLibrary = ": no driver library here (neither this folder nor its \"driver\" sub-folder holds both "
                                  "drv.c and " + ToHostSeparators("inc/drv.h") + ")";
    fs::create_directories(m_dir / "empty");
    fs::create_directories(m_dir / "lib/inc");
    WriteFileOrDie(m_dir / "lib/drv.c", "");
    fs::create_directories(m_dir / "sub/driver/inc");
    WriteFileOrDie(m_dir / "sub/driver/drv.c", "");
    WriteFileOrDie(m_dir / "sub/driver/inc/drv.h", "");
    fs::create_directories(m_dir / "work");
    const struct {
        const char* what;
        std::string folder;  // relative to <dir>/work, as typed
        std::string err;
    } cases[] = {
        {"an empty folder", "../empty", "ravel_tool: warning: ../empty" + noLibrary + "; saved anyway\n"},
        {"the same again: nothing to save", "../empty",
         "ravel_tool: warning: ../empty" + noLibrary + "; the configuration names it already\n"},
        {"drv.c without inc/drv.h", "../lib", "ravel_tool: warning: ../lib" + noLibrary + "; saved anyway\n"},
        {"a library in the driver sub-folder", "../sub", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProcessResult r = Run({"set", "--config", m_config, "--folder", c.folder}, m_dir / "work");
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
        r = Run({"list", "--json", "--config", m_config});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(nlohmann::json::parse(r.out)["folder"], m_dir / c.folder.substr(3));
    }
    WriteFileOrDie(m_dir / "lib/inc/drv.h", "");
    ProcessResult r = Run({"set", "--config", m_config, "--folder", m_dir / "lib"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
}

TEST_F(ListSet, ConfigurationFileProblems)
{
    // An explicit file that does not exist is an error, not a first run.
    const std::string missing = m_dir / "nowhere.ini";
    for (const std::vector<std::string>& args : {std::vector<std::string>{"list", "--config", missing},
                                                 std::vector<std::string>{"--config", missing}}) {
        ProcessResult r = Run(args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.err, "ravel_tool: " + missing + ": " + NoSuchFileText() + "\n");
        EXPECT_FALSE(fs::exists(missing));
    }
    // set makes it (a team's file to commit): the first-run values with the
    // change, the folder relative to the file; then the reading commands take it.
    {
        const std::string made = m_dir / "team.ini";
        fs::create_directories(m_dir / "lib");
        ProcessResult r = Run({"--config", made, "set", "--folder", m_dir / "lib"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        ASSERT_TRUE(fs::exists(made));
        EXPECT_NE(ReadFileOrDie(made).find(std::string("Path=\".") + PathSeparator() + "lib\""), std::string::npos)
            << ReadFileOrDie(made);
        r = Run({"list", "--config", made});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        // Not in a folder that is not there.
        const std::string nowhere = (m_dir / "no-such-folder") + PathSeparator() + "team.ini";
        r = Run({"set", "--config", nowhere});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.err.rfind("ravel_tool: " + nowhere + ": " + NoSuchFileText() + " (nor its folder, ", 0), 0u)
            << r.err;
        EXPECT_FALSE(fs::exists(m_dir / "no-such-folder"));
    }

    // A file that cannot be read: listed as far as it was read.
    fs::create_directory(m_dir / "dir.ini");
    ProcessResult r = Run({"list", "--config", m_dir / "dir.ini"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, (m_dir / "dir.ini") +
                         ": warning: not understood (is a directory, not a file); listing what could be read\n");
    EXPECT_TRUE(fs::is_directory(m_dir / "dir.ini"));

    // A file that cannot be written: the change is refused and the file kept.
    // Windows ignores a folder's write bit: there the file is read-only.
    const std::string before = ReadFileOrDie(m_config);
#ifdef _WIN32
    fs::permissions(FsPath(m_config), fs::perms::owner_write, fs::perm_options::remove);
#else
    ASSERT_EQ(chmod((m_dir / "cfg").c_str(), 0555), 0);
#endif
    r = Run({"set", "--mcu", "zr5a1", "--config", m_config});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err.rfind("ravel_tool: " + m_config + ": ", 0), 0u) << r.err;
    EXPECT_EQ(ReadFileOrDie(m_config), before);
#ifndef _WIN32
    chmod((m_dir / "cfg").c_str(), 0755);
#endif
}

// ASCII text as UTF-16LE, with or without a byte-order mark.
std::string Utf16Le(const std::string& ascii, bool mark)
{
    std::string out = mark ? "\xFF\xFE" : "";
    // Holds for ASCII only, where the high byte is zero: "A" becomes 41 00. The braces make a
    // string of these two characters; with parentheses the first would be taken as a count.
    for (char c : ascii)
        out += std::string{c, '\0'};
    return out;
}

// A line feed at the end adds no empty line: "a\nb\n" and "a\nb" both give two lines, and an empty
// text gives none. The tests rely on this to count messages.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

TEST_F(ListSet, AFileNotUnderstoodIsNeverReplacedWithoutBeingKept)
{
    // The seed is fixed and the standard defines the sequence of mt19937, so the noise is the same
    // in every run.
    std::mt19937 random(99);
    std::string noise(2000, '\0');
    for (char& c : noise)
        c = static_cast<char>(random());
    const std::string firstRun = TestData("first_run.ini");
    // Each cause is matched as the start of the text in the brackets. For the random bytes it is
    // empty, so any cause is accepted there. The last entry drops everything before [MCU], and the
    // [Config] section with it.
    const struct {
        const char* what;
        std::string bytes;
        std::string cause;
    } files[] = {
        {"UTF-16 without a byte-order mark", Utf16Le(firstRun, false),
         "looks like UTF-16 text without a byte-order mark, which the reader cannot take (save it as UTF-8)"},
        {"random bytes", noise, ""},
        {"lines that end in CR alone", ReplaceAll(firstRun, "\r\n", "\r"),
         "its lines end in CR alone; the format takes CR LF or LF"},
        {"no [Config] section", firstRun.substr(firstRun.find("[MCU]")), "no [Config] section found"},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.what);
        WriteFileOrDie(m_config, f.bytes);
        const std::string notUnderstood = m_config + ": warning: not understood (";

        // list: one line, and what could be read.
        ProcessResult r = Run({"--config", m_config, "list"});
        EXPECT_EQ(r.exitCode, 0);
        // Asserts the count, so one problem cannot turn into a warning for each bad line.
        ASSERT_EQ(Lines(r.err).size(), 1u) << r.err;
        EXPECT_EQ(r.err.rfind(notUnderstood + f.cause, 0), 0u) << r.err;
        EXPECT_NE(r.err.find("); listing what could be read\n"), std::string::npos) << r.err;
        EXPECT_NE(r.out.find("Configuration: " + m_config), std::string::npos);
        EXPECT_EQ(ReadFileOrDie(m_config), f.bytes);

        // generate refuses: it would rewrite the library with a selection that was not read.
        for (const std::vector<std::string>& generate :
             {std::vector<std::string>{"generate"}, std::vector<std::string>{"generate", "--check"}}) {
            std::vector<std::string> args{"--config", m_config};
            args.insert(args.end(), generate.begin(), generate.end());
            r = Run(args);
            EXPECT_EQ(r.exitCode, 2);
            EXPECT_EQ(r.out, "");
            ASSERT_EQ(Lines(r.err).size(), 1u) << r.err;
            EXPECT_EQ(r.err.rfind("ravel_tool: " + m_config + ": not understood (" + f.cause, 0), 0u) << r.err;
            EXPECT_NE(r.err.find("); nothing was generated, since the selection was not read. Fix the file, or run "
                                 "\"ravel_tool set\" with the settings you want to write a new one (the old one is "
                                 "kept as .bak)\n"),
                      std::string::npos)
                << r.err;
            EXPECT_EQ(ReadFileOrDie(m_config), f.bytes);
        }

        // set that changes nothing: the warning, and the file left alone.
        const FileState before = StateOf(m_config);
        // GPIO counts as selected already, even though the file was not understood, so there is
        // nothing to save. Deselecting it further down is the first real change.
        r = Run({"--config", m_config, "set", "--select", "GPIO"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        ASSERT_EQ(Lines(r.err).size(), 1u) << r.err;
        EXPECT_EQ(r.err.rfind(notUnderstood + f.cause, 0), 0u) << r.err;
        EXPECT_NE(r.err.find("); nothing was changed, so it was left as it is\n"), std::string::npos) << r.err;
        EXPECT_TRUE(StateOf(m_config) == before);

        // A refused change: nothing written either.
        r = Run({"--config", m_config, "set", "--select", "NOPE"});
        EXPECT_EQ(r.exitCode, 2);
        // Searched for anywhere in the output, because a refused change prints the load warning as
        // well as the error.
        EXPECT_NE(r.err.find(notUnderstood + f.cause), std::string::npos) << r.err;
        EXPECT_TRUE(StateOf(m_config) == before);

        // set with a change: applied and saved, the original kept beside it;
        // one line says both.
        r = Run({"--config", m_config, "set", "--deselect", "GPIO"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        const std::vector<std::string> lines = Lines(r.err);
        ASSERT_EQ(lines.size(), 1u) << r.err;
        EXPECT_EQ(lines[0].rfind(m_config + ": warning: was not understood when it was loaded (" + f.cause, 0), 0u)
            << r.err;
        EXPECT_NE(lines[0].find("); saved anew, the original kept as " + m_config + ".bak"), std::string::npos);
        // The backup has to hold the exact bytes that were there, not a converted copy.
        EXPECT_EQ(ReadFileOrDie(m_config + ".bak"), f.bytes);
        EXPECT_NE(ReadFileOrDie(m_config).find("GPIO=false"), std::string::npos);

        // Understood now: quiet.
        r = Run({"--config", m_config, "set", "--select", "GPIO"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err, "");
        // Selecting GPIO again is a real change and is saved, but an understood file gets no
        // backup. A second one would be called .bak.1, because .bak still exists here.
        EXPECT_FALSE(fs::exists(m_config + ".bak.1"));
        // Frees the name for the next pass, whose backup would otherwise become .bak.1 and fail
        // the checks on .bak.
        fs::remove(m_config + ".bak");
    }
}

// A comment whose bytes are not UTF-8 is no line any command reads: it is
// kept byte for byte and warned about by no command, before the save or after
// it. A UTF-8 byte-order mark stays at the start of the file.
TEST_F(ListSet, CommentsThatAreNotUtf8AndAByteOrderMarkAreKeptQuietly)
{
    const std::string firstRun = TestData("first_run.ini");
    const std::string comment = "; r\xE9vis\xE9 par l'\xE9quipe\r\n";
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"a Latin-1 comment", comment + firstRun},
        {"a Latin-1 comment inside a section", ReplaceAll(firstRun, "[MCU]\r\n", "[MCU]\r\n" + comment)},
        {"a UTF-8 byte-order mark", "\xEF\xBB\xBF" + firstRun},
        {"both", "\xEF\xBB\xBF" + comment + firstRun},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFileOrDie(m_config, c.bytes);
        ProcessResult r = Run({"--config", m_config, "list"});
        EXPECT_EQ(r.exitCode, 0);
#ifndef _WIN32
        // (Windows reads such a file in its ANSI code page and saves it anew as UTF-8.)
        EXPECT_EQ(r.err, "");
#endif
        r = Run({"--config", m_config, "set", "--deselect", "GPIO"});
        EXPECT_EQ(r.exitCode, 0);
#ifndef _WIN32
        EXPECT_EQ(r.err, "");
        // The one line of the change differs, in the current series' list.
        std::string changed = c.bytes;
        const size_t gpio = changed.find("\r\nGPIO=true,", changed.find("[IP_list_ZR7A1]"));
        ASSERT_NE(gpio, std::string::npos);
        changed.replace(gpio, 12, "\r\nGPIO=false,");
        EXPECT_TRUE(ReadFileOrDie(m_config) == changed);
        EXPECT_FALSE(fs::exists(m_config + ".bak"));
#else
        if (fs::exists(m_config + ".bak"))
            EXPECT_EQ(ReadFileOrDie(m_config + ".bak"), c.bytes);
#endif
        // Saved once, every later command is quiet.
        for (const std::vector<std::string>& args : {std::vector<std::string>{"list"}, {"set", "--select", "GPIO"},
                                                     {"set", "--deselect", "GPIO"}}) {
            std::vector<std::string> withConfig = args;
            withConfig.insert(withConfig.begin(), {"--config", m_config});
            r = Run(withConfig);
            EXPECT_EQ(r.exitCode, 0);
            EXPECT_EQ(r.err, "") << args.back();
        }
        EXPECT_EQ(ReadFileOrDie(m_config).rfind("\xEF\xBB\xBF", 0) == 0, c.bytes.rfind("\xEF\xBB\xBF", 0) == 0);
        fs::remove(m_config + ".bak");
    }
}

TEST_F(ListSet, AFileReadWholeButNotAsItStandsIsKeptToo)
{
    // UTF-16 with a byte-order mark is read as the text it holds.
    const std::string wide = Utf16Le(ReplaceAll(TestData("first_run.ini"), "MCU=\"ZR7A1\"", "MCU=\"ZR5B1\""), true);
    // The series was changed to ZR5B1 so that the listing proves the text was read; the first-run
    // value would be ZR7A1.
    WriteFileOrDie(m_config, wide);
    ProcessResult r = Run({"--config", m_config, "list", "--json"});
    EXPECT_EQ(r.exitCode, 0);
    // Reading such a file is no problem, so list is quiet. Only a save, which changes the
    // encoding, warns.
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(nlohmann::json::parse(r.out)["current"], "ZR5B1");
    EXPECT_EQ(ReadFileOrDie(m_config), wide);

    r = Run({"--config", m_config, "set", "--deselect", "GPIO"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, m_config + ": warning: was UTF-16LE text and is now written as UTF-8; saved anew, the original "
                                "kept as " +
                         m_config + ".bak\n");
    EXPECT_EQ(ReadFileOrDie(m_config + ".bak"), wide);
    const std::string file = ReadFileOrDie(m_config);
    // The saved file starts directly with its first section, so no byte-order mark is written.
    EXPECT_EQ(file.rfind("[Information]\r\n", 0), 0u);
    EXPECT_EQ(KeyLine(file, "IP_list_ZR5B1", "GPIO"), "GPIO=false,\"ZR7A1;ZR5A1;ZR5B1;ZR5C1;ZR7B1\"");

    // A file that could not be read whole: generate refuses, set goes on.
    fs::remove(m_config);
    // The inner folder lets the check at the end see that the original was moved with its
    // contents.
    fs::create_directories(m_config + "/inside");
    r = Run({"--config", m_config, "generate"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err.rfind("ravel_tool: " + m_config + ": not understood (is a directory, not a file); nothing was "
                          "generated",
                          0),
              0u)
        << r.err;
    r = Run({"--config", m_config, "set", "--deselect", "gpio"});
    EXPECT_EQ(r.exitCode, 0);
    // The number is added because .bak from the first half of the test is still there, and an
    // earlier backup is not overwritten.
    EXPECT_EQ(r.err, m_config +
                         ": warning: was not understood when it was loaded (is a directory, not a file); saved anew, "
                         "the original kept as " +
                         m_config + ".bak.1\n");
    EXPECT_TRUE(fs::is_directory(m_config + ".bak.1/inside"));
    // Nothing could be read from a folder, and the change lands in the list of the ALL series.
    EXPECT_EQ(KeyLine(ReadFileOrDie(m_config), "IP_list_ALL", "GPIO"), "GPIO=false,\"ZR7A1;ZR5A1;ZR5B1;ZR5C1;ZR7B1\"");
}

TEST_F(ListSet, LinesThatAreNoIpsAreReadButWarnedAbout)
{
    std::string text = TestData("first_run.ini");
    text.replace(text.find("KEYBOARD=true"), 0, "; GPIO=off for now\r\n# UART = false\r\nmy-ip=true\r\n");
    // Changes GPIO in every section that has such a row, not only in the first list.
    text = ReplaceAll(text, "\r\nGPIO=true", "\r\nGPIO=yes");
    WriteFileOrDie(m_config, text);
    const std::string at = m_config + ":";
    const std::string expected =
        at + "18: warning: \";\" in [IP_list_ZR7A1] is not a C identifier, yet is read as an IP (the file format has "
             "no comment lines)\n" +
        at + "18: warning: \";\" in [IP_list_ZR7A1]: \"off for now\" is not true or false; read as false\n" +
        at + "19: warning: \"#\" in [IP_list_ZR7A1] is not a C identifier, yet is read as an IP (the file format has "
             "no comment lines)\n" +
        at + "20: warning: \"my-ip\" in [IP_list_ZR7A1] is not a C identifier, yet is read as an IP\n" +
        at + "34: warning: \"GPIO\" in [IP_list_ZR7A1]: \"yes\" is not true or false; read as false\n";
    ProcessResult r = Run({"--config", m_config, "list"});
    EXPECT_EQ(r.exitCode, 0);
    // Compared as a prefix, since the GPIO rows changed in other sections can add warnings after
    // these.
    EXPECT_EQ(r.err.substr(0, expected.size()), expected);
    EXPECT_NE(r.out.find("my-ip"), std::string::npos);

    r = Run({"--config", m_config, "set", "--select", "uart"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err.substr(0, expected.size()), expected);

    // Generation loads the file too, and warns the same.
    r = Run({"--config", m_config, "generate", "--check"});
    EXPECT_EQ(r.err.substr(0, expected.size()), expected);
}

TEST_F(ListSet, SetThatChangesNothingLeavesTheFileAlone)
{
    // A library there: a folder without one is warned about.
    fs::create_directories(m_dir / "cfg/driver/inc");
    WriteFileOrDie(m_dir / "cfg/driver/drv.c", "");
    WriteFileOrDie(m_dir / "cfg/driver/inc/drv.h", "");
    const FileState before = StateOf(m_config);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"set"}, {"set", "--select", "gpio,uart"}, {"set", "--mcu", "zr7a1"},
          {"set", "--deselect", "comp"}, {"set", "--folder", m_dir / "cfg/driver"}}) {
        std::vector<std::string> withConfig = args;
        withConfig.push_back("--config");
        withConfig.push_back(m_config);
        ProcessResult r = Run(withConfig);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out + r.err, "");
        EXPECT_TRUE(StateOf(m_config) == before) << args.back();
    }
    // A saved series that names no row is made the first one by the load; that alone is no change of set's.
    WriteFileOrDie(m_config, ReplaceAll(TestData("first_run.ini"), "MCU=\"ZR7A1\"", "MCU=\"GONE\""));
    const FileState gone = StateOf(m_config);
    ProcessResult r = Run({"set", "--select", "gpio", "--config", m_config});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(StateOf(m_config) == gone);
    r = Run({"set", "--deselect", "gpio", "--config", m_config});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(KeyLine(ReadFileOrDie(m_config), "Config", "MCU"), "MCU=\"ZR7A1\"");
}

TEST_F(ListSet, SetWaitsForAnotherRavelToolThenGivesUp)
{
    // Another ravel_tool between its load and its save holds this lock.
    FolderLock other;
    std::string error;
    ASSERT_TRUE(other.Acquire(LockFolderFor(m_config), &error)) << error;
    const FileState before = StateOf(m_config);
    ScopedEnv wait(LOCK_WAIT_VARIABLE, "300");
    ProcessResult r = Run({"set", "--none", "--config", m_config});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "ravel_tool: " + m_config + ": in use by " + ThisProcessAsHolder() +
                         ", waited 300 ms; nothing was changed\n");
    EXPECT_TRUE(StateOf(m_config) == before);
    // Nothing but the file itself in its folder: no lock file.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_dir / "cfg"))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"driver", "ravel_tool.ini"}));
}

// A save keeps what the configuration does not own (notes, other sections,
// unknown keys, the list of a series [MCU] does not name, spacing) where it
// stands: selecting one IP changes one line.
TEST_F(ListSet, SetChangesItsOwnLinesAndKeepsEverythingElse)
{
    WriteFileOrDie(m_config, WithHostPathValue(TestData("config_keep/input.ini")));
    ProcessResult r = Run({"--config", m_config, "set", "--select", "gpio"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out + r.err, "");
    EXPECT_EQ(ReadFileOrDie(m_config), WithHostPathValue(TestData("config_keep/after_select_gpio.ini")));
    // A backup is for files that were not taken as they stood. An ordinary save makes none.
    EXPECT_FALSE(PathExists(m_config + ".bak"));

    // The first-run file saved after a change is the same file but for that change.
    WriteFileOrDie(m_config, TestData("first_run.ini"));
    r = Run({"--config", m_config, "set", "--deselect", "adc"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The replaced text starts at the section header because ReplaceAll changes every match, and a
    // plain ADC=true would match in the lists of other series too.
    EXPECT_EQ(ReadFileOrDie(m_config),
              WithHostPathValue(ReplaceAll(TestData("first_run.ini"), "[IP_list_ZR7A1]\r\nKEYBOARD=true,\"ZR7A1;ZR5A1;ZR5B1;ZR5C1;ZR7B1\"\r\nDISPLAY=true,\"ZR7A1;ZR5A1;ZR5B1;ZR5C1;ZR7B1\"\r\nADC=true",
                                           "[IP_list_ZR7A1]\r\nKEYBOARD=true,\"ZR7A1;ZR5A1;ZR5B1;ZR5C1;ZR7B1\"\r\nDISPLAY=true,\"ZR7A1;ZR5A1;ZR5B1;ZR5C1;ZR7B1\"\r\nADC=false")));
}

// An IP name longer than a record holds is never cut to find a row: --select
// of one the file lists beyond capacity is refused, and the file stays.
TEST_F(ListSet, SelectOfAnIpThatCannotBeHeldIsRefused)
{
    const std::string longName = "A_VERY_LONG_PERIPHERAL_DRIVER_NAME_THAT_GOES_ON_AND_ON_PAST_63_CHARS";
    ASSERT_GT(longName.size(), 63u);
    std::string text = TestData("first_run.ini");
    const std::string gpio = "GPIO=true,\"ZR7A1;ZR5A1;ZR5B1;ZR5C1;ZR7B1\"\r\n";
    text.replace(text.find(gpio), gpio.size(), gpio + longName + "=false,\"ZR7A1\"\r\n");
    WriteFileOrDie(m_config, text);
    ProcessResult r = Run({"--config", m_config, "set", "--select", longName});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, m_config + ":32: warning: IP \"" + longName + "\" in [IP_list_ZR7A1] has a name of " +
                         std::to_string(longName.size()) +
                         " characters, longer than the 63 characters a name can have; it is left out, and kept in "
                         "the file as it stands\n"
                         "ravel_tool: " + longName +
                         ": listed for series ZR7A1 in the configuration file, but ravel_tool cannot hold it (see the "
                         "warning above)\n");
    EXPECT_EQ(ReadFileOrDie(m_config), text);

    // A name given on the command line alone says what the limit is.
    const std::string other = std::string(70, 'Z');
    // This name is not in the file, so the message is "no such IP" together with the limit, unlike
    // the one for a listed name that cannot be held.
    r = Run({"--config", m_config, "set", "--select", other});
    EXPECT_EQ(r.exitCode, 2);
    const std::string refused =
        "ravel_tool: " + other + ": no such IP on series ZR7A1 (an IP name has at most 63 characters; this one has 70)\n";
    // Guards the subtraction below: with a shorter output the unsigned result would wrap and
    // substr would throw. The end is compared because the warning about the long name in the file
    // comes first.
    ASSERT_GE(r.err.size(), refused.size());
    EXPECT_EQ(r.err.substr(r.err.size() - refused.size()), refused);
}

}  // namespace

#ifndef _WIN32
// Run in this process, which can pretend to be installed under /usr.
TEST(ListInstalled, FirstRunOfAnInstalledCopySaysTheFolderIsToBeSet)
{
    ScratchDir dir;
    ScopedEnv xdg("XDG_CONFIG_HOME", (dir / "xdg").c_str());
    ConfigSession session("/usr/bin/ravel_tool");
    std::string arg0 = "ravel_tool";
    std::string arg1 = "list";
    char* argv[] = {arg0.data(), arg1.data(), nullptr};
    bool openWindow = true;
    bool terminal = true;
    testing::internal::CaptureStdout();
    const int code = RunCommandLine(2, argv, session, &openWindow, &terminal);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(openWindow);
    EXPECT_NE(out.find("\nFolder:        none set (use set --folder)\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("/usr/bin"), std::string::npos) << out;
}
#endif
