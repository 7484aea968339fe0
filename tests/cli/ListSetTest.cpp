// The `list` and `set` commands, run as the real executable.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The value line of one key in one section of a configuration file.
std::string KeyLine(const std::string& file, const std::string& section, const std::string& key)
{
    size_t at = file.find("[" + section + "]\r\n");
    if (at == std::string::npos)
        return "(no section)";
    const size_t end = file.find("\r\n\r\n", at);
    at = file.find("\r\n" + key + "=", at);
    if (at == std::string::npos || at > end)
        return "(no key)";
    at += 2;
    return file.substr(at, file.find("\r\n", at) - at);
}

class ListSet : public ::testing::Test {
protected:
    // A configuration file from the first run, in <dir>/cfg, with a driver folder.
    void SetUp() override
    {
        fs::create_directories(m_dir / "cfg/driver");
        WriteFileOrDie(m_config, TestData("first_run.ini"));
    }

    ProcessResult Run(std::vector<std::string> args, const std::string& workDir = std::string())
    {
        return RunProcess(RAVEL_TOOL_EXE, args, workDir);
    }

    // The executable alone in a fresh folder, as a user would place it.
    std::string CopiedExecutable(const std::string& sub)
    {
        const std::string folder = m_dir / sub;
        fs::create_directories(folder);
        fs::copy_file(RAVEL_TOOL_EXE, folder + "/ravel_tool");
        return folder + "/ravel_tool";
    }

    ScratchDir m_dir;
    const std::string m_config = m_dir / "cfg/ravel_tool.ini";
};

TEST_F(ListSet, FirstRunBesideTheExecutableCreatesTheKnownFile)
{
    const std::string exe = CopiedExecutable("with");
    fs::create_directory(m_dir / "with/driver");
    ProcessResult r = RunProcess(exe, {"list"}, m_dir / "with");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(ReadFileOrDie(m_dir / "with/ravel_tool.ini"), TestData("first_run.ini"));
    EXPECT_EQ(r.out, ReplaceAll(TestData("list_first_run.txt"), "@DIR@", m_dir / "with"));

    const std::string bare = CopiedExecutable("without");
    r = RunProcess(bare, {"list"}, m_dir / "without");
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

TEST_F(ListSet, JsonListing)
{
    ProcessResult r = Run({"list", "--json", "--config", m_config});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const nlohmann::ordered_json doc = nlohmann::ordered_json::parse(r.out);
    std::vector<std::string> keys;
    for (auto it = doc.begin(); it != doc.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"config", "folder", "current", "series", "ips"}));
    EXPECT_EQ(doc["config"], m_config);
    EXPECT_EQ(doc["folder"], m_dir / "cfg/driver");
    EXPECT_EQ(doc["current"], "ZR7A1");
    ASSERT_EQ(doc["series"].size(), 6u);
    EXPECT_EQ(doc["series"][0], (nlohmann::ordered_json{{"code", "ZR7A1"}, {"parts", "KQ4410;KQ4460"}}));
    EXPECT_EQ(doc["series"][5], (nlohmann::ordered_json{{"code", "ALL"}, {"parts", "ALL"}}));
    ASSERT_EQ(doc["ips"].size(), 27u);
    EXPECT_EQ(doc["ips"][6],
              (nlohmann::ordered_json{{"name", "COMP"}, {"available", false}, {"selected", false}, {"index", nullptr}}));
    EXPECT_EQ(doc["ips"][7],
              (nlohmann::ordered_json{{"name", "CRC"}, {"available", true}, {"selected", true}, {"index", 6}}));
    EXPECT_EQ(doc["ips"][26]["index"], 21);

    // Another series' IPs; the current one stays.
    r = Run({"--config", m_config, "list", "--mcu", "zr5c1", "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const nlohmann::json other = nlohmann::json::parse(r.out);
    EXPECT_EQ(other["current"], "ZR7A1");
    EXPECT_EQ(other["ips"][3]["name"], "AES");
    EXPECT_EQ(other["ips"][3]["available"], false);
    EXPECT_EQ(other["ips"][26]["index"], 18);
}

TEST_F(ListSet, SetAppliesItsOptionsInOrderAndSaves)
{
    ProcessResult r = Run({"--config", m_config, "set", "--deselect", "Uart", "--select", "gpio,UART", "--select",
                           "spi", "--none", "--mcu", "zr5b1"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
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
    r = Run({"set", "--config", m_config, "--folder", "../libs/drv"}, m_dir / "work");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(KeyLine(ReadFileOrDie(m_config), "Config", "Path"), "Path=\"../libs/drv\"");
    r = Run({"list", "--json", "--config", m_config});
    EXPECT_EQ(nlohmann::json::parse(r.out)["folder"], m_dir / "libs/drv");

    // Paths are bytes: a folder name that is not UTF-8 still gives valid JSON.
    fs::create_directories(m_dir / "work/latin\xe9");
    r = Run({"set", "--config", m_config, "--folder", "latin\xe9"}, m_dir / "work");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    r = Run({"list", "--json", "--config", m_config});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(nlohmann::json::parse(r.out)["folder"], m_dir / "work/latin\xef\xbf\xbd");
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
        {{"set", "--folder", m_dir / "cfg/plain"}, m_dir / "cfg/plain: not a folder"},
        {{"set", "--all", "--none"}, "--all: cannot be used with --none"},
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

TEST_F(ListSet, ConfigurationFileProblems)
{
    // An explicit file that does not exist is an error, not a first run.
    const std::string missing = m_dir / "nowhere.ini";
    for (const std::vector<std::string>& args : {std::vector<std::string>{"list", "--config", missing},
                                                 std::vector<std::string>{"--config", missing}}) {
        ProcessResult r = Run(args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.err, "ravel_tool: " + missing + ": No such file or directory\n");
        EXPECT_FALSE(fs::exists(missing));
    }

    // A file that cannot be read.
    fs::create_directory(m_dir / "dir.ini");
    ProcessResult r = Run({"list", "--config", m_dir / "dir.ini"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "ravel_tool: " + (m_dir / "dir.ini") + ": is a directory, not a file\n");

    // A file that cannot be written: the change is refused and the file kept.
    const std::string before = ReadFileOrDie(m_config);
    ASSERT_EQ(chmod((m_dir / "cfg").c_str(), 0555), 0);
    r = Run({"set", "--mcu", "zr5a1", "--config", m_config});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err.rfind("ravel_tool: " + m_config + ": ", 0), 0u) << r.err;
    EXPECT_EQ(ReadFileOrDie(m_config), before);
    chmod((m_dir / "cfg").c_str(), 0755);
}

}  // namespace
