// Capacities of the record: what a configuration file holds beyond them is
// left out with a warning at its line, kept in the file by the next save, and
// refused by a generation that would need it. Nothing is cut.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "config/ConfigFile.h"
#include "config/DriverConfig.h"
#include "platform/Platform.h"
#include "ScratchApp.h"
#include "support/TestSupport.h"

namespace {

// A file of CR LF lines; Lines()[n - 1] is line n.
struct IniText {
    // Held without line endings, so a test can replace one line by index and build the whole text
    // again.
    std::vector<std::string> lines;
    // The last line gets its CR LF too, which is the form a save must reproduce byte for byte.
    std::string Text() const
    {
        std::string text;
        for (const std::string& line : lines)
            text += line + "\r\n";
        return text;
    }
    // The result is the 1-based number of the new line, the way a warning gives it; subtract 1 to
    // index lines.
    int Add(const std::string& line)
    {
        lines.push_back(line);
        return static_cast<int>(lines.size());
    }
};

// [Config] and [MCU] with the given series, then an IP list for the first.
IniText Header(const std::vector<std::string>& series)
{
    IniText ini;
    ini.Add("[Config]");
    ini.Add("Path=\"\"");
    ini.Add("MCU=\"" + series.front() + "\"");
    ini.Add("");
    ini.Add("[MCU]");
    for (const std::string& s : series)
        ini.Add(s + "=\"KQ1\"");
    ini.Add("");
    ini.Add("[IP_list_" + series.front() + "]");
    return ini;
}

// The length counts the three characters of the prefix: Name(64) is "IP_" and 61 fill characters.
// A length below 3 would wrap around in the unsigned subtraction.
std::string Name(size_t length, char fill = 'N')
{
    std::string name = "IP_";
    name += std::string(length - 3, fill);
    return name;
}

struct CapacityCase {
    const char* what;
    std::vector<std::string> series;
    std::vector<std::string> ips;
    std::vector<std::string> notHeld;  // names, in file order
    // Counts the closing ALL row where there is room for it: one series in the file gives 2, while
    // 17 fill the 16 rows and leave none for ALL.
    int heldSeries;
    int heldIps;
    // True where IPs of the first series were left out. A left-out series does not touch that
    // list, so it does not block generating the first.
    bool generationRefused;  // for the first series
};

std::vector<CapacityCase> Cases()
{
    std::vector<CapacityCase> cases;
    const std::string name64 = Name(64);
    // Both longer names start with these 63 characters, so a cut to the longest length held would
    // make them one and the same.
    const std::string shared = Name(63, 'S');
    // Three of the seven names are too long, which leaves 4. GPIO stands after them to show that
    // loading goes on past a row it leaves out.
    cases.push_back({"names of 31, 32, 63 and 64 characters, and two of 70 sharing their first 63",
                     {"ZR7A1"},
                     {Name(31), Name(32), Name(63), name64, shared + "_ONE_X", shared + "_TWO_X", "GPIO"},
                     {name64, shared + "_ONE_X", shared + "_TWO_X"},
                     2,
                     4,
                     true});
    // IP0 to IP299. The first 256 fit, so IP256 is the first name without a row; the longer case
    // leaves out 300 - 256 = 44.
    std::vector<std::string> ips;
    for (int i = 0; i < 300; ++i)
        ips.push_back("IP" + std::to_string(i));
    cases.push_back({"257 IPs", {"ZR7A1"}, std::vector<std::string>(ips.begin(), ips.begin() + 257), {"IP256"}, 2, 256, true});
    cases.push_back({"300 IPs",
                     {"ZR7A1"},
                     ips,
                     std::vector<std::string>(ips.begin() + 256, ips.end()),
                     2,
                     256,
                     true});
    std::vector<std::string> series;
    for (int i = 0; i < 17; ++i)
        series.push_back("ZR" + std::to_string(10 + i));
    cases.push_back({"17 series", series, {"GPIO"}, {"ZR26"}, 16, 1, false});
    cases.push_back({"a series name of 64 characters", {"ZR7A1", "ZR" + std::string(62, 'X')}, {"GPIO"},
                     {"ZR" + std::string(62, 'X')}, 2, 1, false});
    return cases;
}

using ConfigCapacity = ScratchAppTest;

TEST_F(ConfigCapacity, WhatDoesNotFitIsWarnedAboutKeptBySavingAndRefusedByGenerating)
{
    for (const CapacityCase& c : Cases()) {
        SCOPED_TRACE(c.what);
        IniText ini = Header(c.series);
        std::vector<int> ipLine;
        for (const std::string& ip : c.ips)
            ipLine.push_back(ini.Add(ip + "=true,\"" + c.series.front() + "\""));
        const std::string text = ini.Text();
        WriteFileOrDie(m_path, text);

        std::string error;
        ASSERT_EQ(m_session.LoadConfig(&error), 1) << error;
        DriverConfig* const config = &m_session.Live();
        const ConfigLoadReport& report = m_session.LastLoadReport();
        EXPECT_EQ(McuRowCount(*config), c.heldSeries);
        EXPECT_EQ(IpRowCount(*config, 0), c.heldIps);
        // Every row is held whole: no name is cut.
        for (int i = 0; i < IpRowCount(*config, 0); ++i) {
            // A cut name would not be among the names written to the file, so an exact match shows
            // that the row is whole.
            const std::string name = config->ipTables[0][i].name;
            EXPECT_NE(std::find(c.ips.begin(), c.ips.end(), name), c.ips.end()) << name;
        }
        ASSERT_EQ(report.notHeld.size(), c.notHeld.size());
        ASSERT_EQ(report.warnings.size(), c.notHeld.size());
        for (size_t i = 0; i < c.notHeld.size(); ++i) {
            EXPECT_EQ(report.notHeld[i].name, c.notHeld[i]);
            EXPECT_EQ(report.notHeld[i].warning, report.warnings[i]);
            // At the line that holds it.
            int line = 0;
            for (size_t n = 0; n < ini.lines.size(); ++n) {
                if (ini.lines[n].compare(0, c.notHeld[i].size() + 1, c.notHeld[i] + "=") == 0)
                    line = static_cast<int>(n + 1);
            }
            // Finding the prefix at position 0 makes this a starts-with test. A line number still
            // 0 means that the name was not in the file text.
            EXPECT_EQ(report.warnings[i].rfind(m_path + ":" + std::to_string(line) + ": warning: ", 0), 0u)
                << report.warnings[i];
            EXPECT_NE(report.warnings[i].find("\"" + c.notHeld[i] + "\""), std::string::npos) << report.warnings[i];
            EXPECT_NE(report.warnings[i].find("it is left out, and kept in the file as it stands"), std::string::npos);
        }

        // A change of one IP changes that one line; what was left out stays.
        config->ipTables[0][0].checked = 0;
        ASSERT_EQ(m_session.SaveConfigFile(m_path, *config, &error), 1) << error;
        IniText expected = ini;
        expected.lines[static_cast<size_t>(ipLine[0] - 1)] = c.ips[0] + "=false,\"" + c.series.front() + "\"";
        const std::string written = ReadFileOrDie(m_path);
        // The first run's other series come after it as new sections.
        EXPECT_EQ(written.substr(0, expected.Text().size()), expected.Text());

        // Generating the series whose list holds them is refused, naming each.
        const std::string refusal = m_session.GenerationRefusal();
        if (c.generationRefused) {
            EXPECT_EQ(refusal.rfind(m_path + ": the IP list of series " + c.series.front() + " holds " +
                                        std::to_string(c.notHeld.size()),
                                    0),
                      0u)
                << refusal;
            for (const std::string& name : c.notHeld)
                EXPECT_NE(refusal.find(name), std::string::npos) << refusal;
        } else {
            EXPECT_EQ(refusal, "");
        }
    }
}

// A path counted in characters would look short here; the folder field has to take the bytes, and
// neither the load nor the save may alter them.
TEST_F(ConfigCapacity, FolderOfNinetySixChineseCharactersIsTakenAndWrittenBack)
{
    std::string chinese;
    for (int i = 0; i < 96; ++i)
        chinese += "\xe4\xb8\xad";  // 中: 288 bytes, 96 characters
    const std::string folder = CombinePath(m_dir / "app", chinese);
    IniText ini = Header({"ZR7A1"});
    // The file states the folder relatively, while the record is expected to hold the full path
    // built above.
    ini.lines[1] = "Path=\"" + ToHostSeparators("./" + chinese) + "\"";
    ini.Add("GPIO=true,\"ZR7A1\"");
    WriteFileOrDie(m_path, ini.Text());

    auto config = NewConfig();
    std::string error;
    ConfigLoadReport report;
    ASSERT_EQ(m_session.LoadConfigFile(m_path, *config, &error, ConfigLoadMode::WriteFirstRun, &report), 1) << error;
    EXPECT_EQ(std::string(config->folder), folder);
    EXPECT_TRUE(report.warnings.empty());
    ASSERT_EQ(m_session.SaveConfigFile(m_path, *config, &error), 1) << error;
    EXPECT_EQ(ReadFileOrDie(m_path).substr(0, ini.Text().size()), ini.Text());
}

// Two names are absent from the record at the save for different reasons: UART was held and then
// taken out, the long one never had a row. The first loses its line, the second keeps it.
TEST_F(ConfigCapacity, KeysTheRecordDroppedGoButWhatItCouldNotHoldStays)
{
    IniText ini = Header({"ZR7A1"});
    ini.Add("GPIO=true,\"ZR7A1\"");
    ini.Add("UART=true,\"ZR7A1\"");
    ini.Add(Name(70) + "=true,\"ZR7A1\"");
    WriteFileOrDie(m_path, ini.Text());
    auto config = NewConfig();
    std::string error;
    ASSERT_EQ(m_session.LoadConfigFile(m_path, *config, &error), 1) << error;
    ASSERT_EQ(IpRowCount(*config, 0), 2);
    // A record that no longer has UART (as another program's record would).
    config->ipTables[0][1] = IpEntry{};
    ASSERT_EQ(m_session.SaveConfigFile(m_path, *config, &error), 1) << error;
    const std::string written = ReadFileOrDie(m_path);
    // The two lines must now be neighbours, which shows that the UART line went without leaving a
    // gap.
    EXPECT_NE(written.find("[IP_list_ZR7A1]\r\nGPIO=true,\"ZR7A1\"\r\n" + Name(70) + "=true,\"ZR7A1\"\r\n"),
              std::string::npos)
        << written;
}

}  // namespace
