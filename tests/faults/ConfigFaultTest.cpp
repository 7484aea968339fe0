// The configuration file under bad conditions, with the real executable:
// a disk that fills while it is saved, a file that is a folder, random bytes,
// ten megabytes, and folder paths of thousands of characters. Each gets a
// clear error or the usual behaviour; never a crash, a hang or a changed file.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "FaultSupport.h"

namespace {

namespace fs = std::filesystem;

void ExpectCleanFailure(const LimitedResult& r, const std::string& named)
{
    EXPECT_FALSE(r.hung);
    EXPECT_EQ(r.signal, 0) << r.err;
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_EQ(r.err.rfind("ravel_tool: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(named), std::string::npos) << r.err;
}

class ConfigFaults : public ::testing::Test {
protected:
    ScratchDir m_dir;
    const std::string m_config = m_dir / "ravel_tool.ini";
};

TEST_F(ConfigFaults, DiskFillingDuringSaveLeavesTheFileAsItWas)
{
    const std::string before = TestData("first_run.ini");
    WriteFileOrDie(m_config, before);
    // The new file is about as long as the old one; every limit below it
    // stops the write somewhere else.
    for (long long limit : {0LL, 1LL, 2000LL, static_cast<long long>(before.size()) - 200}) {
        SCOPED_TRACE("file size limit " + std::to_string(limit));
        Limits limits;
        limits.fileSizeBytes = limit;
        LimitedResult r = RunLimited({"--config", m_config, "set", "--none"}, limits);
        ExpectCleanFailure(r, m_config);
        EXPECT_EQ(ReadFileOrDie(m_config), before);
        EXPECT_TRUE(LeftoverTempFiles(m_dir.Path()).empty());
    }
    // With room enough the same command saves.
    LimitedResult r = RunLimited({"--config", m_config, "set", "--none"}, Limits{});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(ReadFileOrDie(m_config), before);
}

TEST_F(ConfigFaults, ConfigurationFileThatIsAFolder)
{
    fs::create_directories(m_config + "/inside");
    // list names it as not understood; set, which saves anew, as kept aside.
    const std::string warning = m_config + ": warning: ";
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"list"}, {"generate"}, {"set", "--deselect", "gpio"}}) {
        std::vector<std::string> args{"--config", m_config};
        args.insert(args.end(), command.begin(), command.end());
        LimitedResult r = RunLimited(args, Limits{});
        EXPECT_FALSE(r.hung);
        EXPECT_EQ(r.signal, 0) << r.err;
        if (command[0] == "generate") {
            ExpectCleanFailure(r, m_config);
        } else {
            EXPECT_EQ(r.exitCode, 0) << r.err;
            EXPECT_EQ(r.err.rfind(warning, 0), 0u) << r.err;
            EXPECT_NE(r.err.find("not understood"), std::string::npos) << r.err;
            EXPECT_NE(r.err.find("(is a directory, not a file)"), std::string::npos) << r.err;
        }
    }
    // The save moved the folder aside whole, and wrote the file in its place.
    EXPECT_TRUE(fs::is_directory(m_config + ".bak/inside"));
    EXPECT_TRUE(fs::is_regular_file(m_config));
    EXPECT_TRUE(LeftoverTempFiles(m_dir.Path()).empty());
}

// The tester's case: eight `set` runs at once from nothing selected; each
// that reports success keeps its change.
TEST_F(ConfigFaults, EightSetsAtOnceKeepEverySelection)
{
    const std::vector<std::string> ips{"GPIO", "UART", "ADC", "SPI", "I2C", "DMA", "TIM", "RTC"};
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        WriteFileOrDie(m_config, TestData("first_run.ini"));
        LimitedResult none = RunLimited({"--config", m_config, "set", "--none"}, Limits{});
        ASSERT_EQ(none.exitCode, 0) << none.err;

        std::vector<pid_t> running;
        for (const std::string& ip : ips)
            running.push_back(StartTool({"--config", m_config, "set", "--select", ip}));
        for (pid_t pid : running) {
            int exitCode = -1;
            EXPECT_EQ(WaitForTool(pid, &exitCode), 0);
            EXPECT_EQ(exitCode, 0);
        }
        const std::string file = ReadFileOrDie(m_config);
        const size_t section = file.find("[IP_list_ZR7A1]\r\n");
        const std::string table = file.substr(section, file.find("\r\n\r\n", section) - section);
        for (const std::string& ip : ips)
            EXPECT_NE(table.find("\r\n" + ip + "=true,"), std::string::npos) << ip << " lost:\n" << table;
        size_t selected = 0;
        for (size_t at = table.find("=true,"); at != std::string::npos; at = table.find("=true,", at + 1))
            ++selected;
        EXPECT_EQ(selected, ips.size());
        // Nothing left beside the file: no temporary file, no lock file.
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_dir.Path()))
            names.push_back(entry.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"ravel_tool.ini"});
    }
}

TEST_F(ConfigFaults, RandomBytesAreReadWithoutHarm)
{
    std::mt19937 random(20240611);
    for (int round = 0; round < 6; ++round) {
        std::string bytes(static_cast<size_t>(1000 + round * 12000), '\0');
        for (char& c : bytes)
            c = static_cast<char>(random());
        // Some rounds with the file's own structure sprinkled in.
        if (round % 2 == 1) {
            for (size_t at = 0; at + 40 < bytes.size(); at += 997)
                bytes.replace(at, 16, round % 4 == 1 ? "\r\n[MCU]\r\nZR7A1=" : "\n[IP_list_ALL]\nX");
        }
        WriteFileOrDie(m_config, bytes);
        for (const char* format : {"", "--json"}) {
            SCOPED_TRACE("round " + std::to_string(round) + " " + format);
            std::vector<std::string> args{"--config", m_config, "list"};
            if (*format)
                args.push_back(format);
            LimitedResult r = RunLimited(args, Limits{});
            EXPECT_FALSE(r.hung);
            EXPECT_EQ(r.signal, 0) << r.err;
            EXPECT_TRUE(r.exitCode == 0 || r.exitCode == 2) << r.err;
            EXPECT_EQ(ReadFileOrDie(m_config), bytes);
        }
    }
}

// Ten megabytes in the shapes that cost a reader most: one section of half a
// million keys, half a million sections, and the configuration's own sections
// behind all of them.
TEST_F(ConfigFaults, TenMegabyteFilesLoad)
{
    const size_t tenMegabytes = 10u << 20;
    std::string manyKeys = "[IP_list_ZR7A1]\r\n";
    for (int i = 0; manyKeys.size() < tenMegabytes; ++i)
        manyKeys += "K" + std::to_string(i) + "=true,\"ZR7A1\"\r\n";
    std::string manySections;
    for (int i = 0; manySections.size() < tenMegabytes; ++i)
        manySections += "[S" + std::to_string(i) + "]\r\nA=1\r\n";
    std::string wantedLast = "[MCU]\r\n";
    for (int m = 0; m < 16; ++m)
        wantedLast += "S" + std::to_string(m + 10) + "=\"P\"\r\n";
    for (int i = 0; wantedLast.size() < tenMegabytes - 200000; ++i)
        wantedLast += "[IP_list_T" + std::to_string(i % 1000000 + 1000000) + "]\r\n";
    for (int m = 0; m < 16; ++m) {
        wantedLast += "[IP_list_S" + std::to_string(m + 10) + "]\r\n";
        for (int k = 0; k < 256; ++k)
            wantedLast += "IP" + std::to_string(k) + "=true,\"S" + std::to_string(m + 10) + "\"\r\n";
    }
    wantedLast += "[Config]\r\nMCU=\"S25\"\r\n";

    for (const std::string* text : {&manyKeys, &manySections, &wantedLast}) {
        WriteFileOrDie(m_config, *text);
        Limits limits;
        limits.deadlineSeconds = 90;
        LimitedResult r = RunLimited({"--config", m_config, "list"}, limits);
        EXPECT_FALSE(r.hung) << "a 10 MB configuration file took more than 90 s to load";
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(ReadFileOrDie(m_config), *text);
        // The last shape's current series lists all its IPs.
        if (text == &wantedLast) {
            EXPECT_NE(r.out.find("IP255"), std::string::npos);
        }
    }
}

TEST_F(ConfigFaults, FolderPathsOfThousandsOfCharacters)
{
    const std::string before = TestData("first_run.ini");
    WriteFileOrDie(m_config, before);

    // A real driver library about 3,800 characters deep: the record holds
    // any path the system takes, so it is taken whole and written back.
    std::string deep = m_dir.Path();
    while (deep.size() < 3800)
        deep += "/" + std::string(200, 'd');
    fs::create_directories(deep + "/inc");
    WriteFileOrDie(deep + "/drv.c", "x\r\n");
    WriteFileOrDie(deep + "/inc/drv.h", "y\r\n");
    LimitedResult r = RunLimited({"--config", m_config, "set", "--folder", deep}, Limits{});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    r = RunLimited({"--config", m_config, "list", "--json"}, Limits{});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("\"folder\": \"" + deep + "\""), std::string::npos) << r.out.substr(0, 200);
    WriteFileOrDie(m_config, before);

    // 4096 characters: more than the system takes for a path.
    const std::string huge = "/" + std::string(4095, 'a');
    r = RunLimited({"--config", m_config, "set", "--folder", huge}, Limits{});
    ExpectCleanFailure(r, "aaaa");
    EXPECT_EQ(ReadFileOrDie(m_config), before);
    r = RunLimited({"--config", huge, "list"}, Limits{});
    ExpectCleanFailure(r, "aaaa");

    // A Path value longer than any system takes is refused whole, not cut.
    std::string endless = m_dir.Path();
    while (endless.size() < 100000)
        endless += "/" + std::string(200, 'e');
    std::string text = before;
    text.replace(text.find("\"./driver\""), 10, "\"" + endless + "\"");
    WriteFileOrDie(m_config, text);
    r = RunLimited({"--config", m_config, "list"}, Limits{});
    ExpectCleanFailure(r, "too long");
    EXPECT_EQ(ReadFileOrDie(m_config), text);
}

}  // namespace
