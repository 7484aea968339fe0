// Generation under faults, with the real executable and real files: killed
// with SIGKILL at random moments, two runs at once, a disk that fills up,
// read-only files and folders, symlinks and hard links, a path of 4096
// characters. Afterwards each driver file is exactly its old text or exactly
// its new one, and what the kills left a later run removes.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "FaultSupport.h"
#include "SyntheticLibrary.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string Example(const std::string& name)
{
    return ReadFileOrDie(std::string(RAVEL_SOURCE_DIR) + "/examples/driver/" + name);
}

// Two series whose selections differ, so every run between them rewrites
// both files.
const char* const kSeries[] = {"ZR7A1", "ZR5C1"};

class GenerateFaults : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteFileOrDie(m_config, TestData("first_run.ini"));
    }

    // A library of about `bytes` in all, built from the example library.
    void MakeLibrary(size_t bytes)
    {
        std::string error;
        ASSERT_TRUE(WriteSyntheticLibrary(m_lib, Example("drv.c"), Example("inc/drv.h"), bytes / 2, &error))
            << error;
    }

    std::vector<std::string> GenerateArgs(const char* series) const
    {
        return {"--config", m_config, "generate", "--folder", m_lib, "--mcu", series};
    }

    LimitedResult Generate(const char* series, const Limits& limits = Limits{})
    {
        return RunLimited(GenerateArgs(series), limits);
    }

    std::string Source() const { return ReadFileOrDie(m_lib + "/drv.c"); }
    std::string Header() const { return ReadFileOrDie(m_lib + "/inc/drv.h"); }

    // The texts each series gives for the current library, made on a copy.
    void ExpectedTexts(std::map<std::string, std::pair<std::string, std::string>>& texts)
    {
        const std::string copy = m_dir / "expected";
        CopyTree(m_lib, copy);
        for (const char* series : kSeries) {
            LimitedResult r = RunLimited({"--config", m_config, "generate", "--folder", copy, "--mcu", series},
                                         Limits{});
            ASSERT_EQ(r.exitCode, 0) << r.err;
            texts[series] = {ReadFileOrDie(copy + "/drv.c"), ReadFileOrDie(copy + "/inc/drv.h")};
        }
        fs::remove_all(copy);
    }

    ScratchDir m_dir;
    const std::string m_config = m_dir / "ravel_tool.ini";
    const std::string m_lib = m_dir / "lib";
};

TEST_F(GenerateFaults, KilledAtRandomMomentsEachFileIsWholeOldOrNew)
{
    MakeLibrary(8u << 20);
    std::map<std::string, std::pair<std::string, std::string>> expected;
    ExpectedTexts(expected);
    std::string source = Source();
    std::string header = Header();

    // How long one whole run takes here, started as the killed runs are;
    // kills land anywhere in it. The middle of three runs (each writes,
    // the series alternate): one run alone can be held up by the disk, and
    // kills spread over too long a time land after most runs have ended.
    std::vector<double> runs;
    for (int i = 0; i < 3; ++i) {
        const auto t0 = Clock::now();
        int exitCode = -1;
        ASSERT_EQ(WaitForTool(StartTool(GenerateArgs(kSeries[i % 2])), &exitCode), 0);
        ASSERT_EQ(exitCode, 0);
        runs.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
    }
    std::sort(runs.begin(), runs.end());
    const double runSeconds = runs[1];
    source = Source();
    header = Header();
    ASSERT_EQ(source, expected[kSeries[0]].first);

    std::mt19937 random(7);
    std::uniform_real_distribution<double> moment(0.0, runSeconds * 1.1);
    int killedWhileRunning = 0;
    // At least 30 rounds; on a busy machine runs take longer or shorter than
    // the three measured, so more rounds are made (up to 90) until enough
    // kills have landed inside a run.
    for (int round = 0; round < 90 && (round < 30 || killedWhileRunning <= 10); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const char* series = kSeries[(round + 1) % 2];
        const pid_t pid = StartTool(GenerateArgs(series));
        std::this_thread::sleep_for(std::chrono::duration<double>(moment(random)));
        kill(pid, SIGKILL);
        if (WaitForTool(pid) == SIGKILL)
            ++killedWhileRunning;

        const std::string nowSource = Source();
        const std::string nowHeader = Header();
        EXPECT_TRUE(nowSource == source || nowSource == expected[series].first) << "drv.c is neither old nor new";
        EXPECT_TRUE(nowHeader == header || nowHeader == expected[series].second) << "drv.h is neither old nor new";
        source = nowSource;
        header = nowHeader;
    }
    EXPECT_GT(killedWhileRunning, 10) << "too few kills landed inside a run to mean anything";

    // A later run is not tripped up by whatever the kills left behind, and
    // gives exactly the texts of its series.
    for (const char* series : kSeries) {
        LimitedResult r = Generate(series);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(Source(), expected[series].first);
        EXPECT_EQ(Header(), expected[series].second);
    }
    // The later runs removed whatever temporary files the kills left, and
    // nothing else.
    for (const std::string& folder : {m_lib, m_lib + "/inc"}) {
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(name == "drv.c" || name == "drv.h" || name == "inc") << "unexpected file " << name;
        }
    }
}

TEST_F(GenerateFaults, TwoRunsAtOnceLeaveWholeFiles)
{
    MakeLibrary(4u << 20);
    std::map<std::string, std::pair<std::string, std::string>> expected;
    ExpectedTexts(expected);
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const pid_t a = StartTool(GenerateArgs(kSeries[0]));
        const pid_t b = StartTool(GenerateArgs(kSeries[1]));
        int codeA = -1, codeB = -1;
        EXPECT_EQ(WaitForTool(a, &codeA), 0);
        EXPECT_EQ(WaitForTool(b, &codeB), 0);
        // The library's lock makes the two runs take turns: both succeed and
        // the pair is the later run's, never one file from each.
        EXPECT_EQ(codeA, 0);
        EXPECT_EQ(codeB, 0);
        const std::pair<std::string, std::string> pair(Source(), Header());
        EXPECT_TRUE(pair == expected[kSeries[0]] || pair == expected[kSeries[1]]) << "files from different runs";
        EXPECT_TRUE(LeftoverTempFiles(m_lib).empty());
        EXPECT_TRUE(LeftoverTempFiles(m_lib + "/inc").empty());
    }
}

TEST_F(GenerateFaults, DiskFillingDuringGenerationChangesNeitherFile)
{
    // A small drv.c and a larger drv.h, so that one limit lets drv.c through
    // and stops drv.h.
    WriteFileOrDie(m_lib + "/drv.c", Example("drv.c"));
    WriteFileOrDie(m_lib + "/inc/drv.h", SourcePadding(64u << 10, "Pad") + Example("inc/drv.h"));
    std::map<std::string, std::pair<std::string, std::string>> expected;
    ExpectedTexts(expected);
    const std::string source = Source();
    const std::string header = Header();
    const long long newSource = static_cast<long long>(expected[kSeries[1]].first.size());
    const long long newHeader = static_cast<long long>(expected[kSeries[1]].second.size());
    const long long oldSource = static_cast<long long>(source.size());
    ASSERT_LT(std::max(newSource, oldSource), newHeader) << "the limits below need drv.h to be the larger file";
    // Nothing fits; drv.c's temporary file is cut part-way; drv.c's new text
    // fits and drv.h's does not, so neither file may be touched (both new
    // texts are written out before either file is replaced).
    for (long long limit : {0LL, newSource / 2, std::max(newSource, oldSource) + 16}) {
        SCOPED_TRACE("file size limit " + std::to_string(limit));
        Limits limits;
        limits.fileSizeBytes = limit;
        LimitedResult r = Generate(kSeries[1], limits);
        EXPECT_FALSE(r.hung);
        EXPECT_EQ(r.signal, 0);
        EXPECT_EQ(r.exitCode, 2) << r.err;
        EXPECT_TRUE(r.err.find(m_lib + "/drv.c") != std::string::npos ||
                    r.err.find(m_lib + "/inc/drv.h") != std::string::npos)
            << r.err;
        if (limit > newSource) {
            EXPECT_EQ(r.err, "ravel_tool: " + m_lib + "/inc/drv.h: File too large\n");
        }
        EXPECT_EQ(Source(), source);
        EXPECT_EQ(Header(), header);
        EXPECT_TRUE(LeftoverTempFiles(m_lib).empty());
        EXPECT_TRUE(LeftoverTempFiles(m_lib + "/inc").empty());
    }
    LimitedResult r = Generate(kSeries[1]);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Source(), expected[kSeries[1]].first);
}

TEST_F(GenerateFaults, ReadOnlyAndLinkedFilesAreRefusedOrFollowedWhole)
{
    MakeLibrary(32u << 10);
    std::map<std::string, std::pair<std::string, std::string>> expected;
    ExpectedTexts(expected);
    const std::string source = Source();
    const std::string header = Header();

    struct Case {
        const char* what;
        std::string setUp;   // path made read-only
        std::string named;   // the path the error must name
    };
    const Case cases[] = {
        {"read-only driver folder", m_lib, m_lib},
        {"read-only inc folder", m_lib + "/inc", m_lib + "/inc"},
        {"read-only drv.h", m_lib + "/inc/drv.h", m_lib + "/inc/drv.h"},
        {"read-only drv.c", m_lib + "/drv.c", m_lib + "/drv.c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const mode_t mode = fs::is_directory(c.setUp) ? 0555 : 0444;
        ASSERT_EQ(chmod(c.setUp.c_str(), mode), 0);
        LimitedResult r = Generate(kSeries[1]);
        EXPECT_EQ(r.signal, 0);
        EXPECT_EQ(r.exitCode, 2) << r.err;
        EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("read-only"), std::string::npos) << r.err;
        chmod(c.setUp.c_str(), fs::is_directory(c.setUp) ? 0755 : 0644);
        EXPECT_EQ(Source(), source);
        EXPECT_EQ(Header(), header);
    }

    // A hard-linked drv.h: replacing it would split the links.
    const std::string other = m_dir / "other-name.h";
    ASSERT_EQ(link((m_lib + "/inc/drv.h").c_str(), other.c_str()), 0);
    LimitedResult r = Generate(kSeries[1]);
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_NE(r.err.find("hard link"), std::string::npos) << r.err;
    EXPECT_EQ(Source(), source);
    EXPECT_EQ(Header(), header);
    fs::remove(other);

    // drv.c a symlink into a shared folder, inc a symlink to a folder: the
    // links stay links and their targets get the new text whole.
    const std::string shared = m_dir / "shared";
    fs::create_directories(shared + "/inc");
    fs::rename(m_lib + "/drv.c", shared + "/drv.c");
    fs::create_symlink("../shared/drv.c", m_lib + "/drv.c");
    fs::rename(m_lib + "/inc/drv.h", shared + "/inc/drv.h");
    fs::remove(m_lib + "/inc");
    fs::create_directory_symlink(shared + "/inc", m_lib + "/inc");
    r = Generate(kSeries[1]);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(fs::is_symlink(m_lib + "/drv.c"));
    EXPECT_TRUE(fs::is_symlink(m_lib + "/inc"));
    EXPECT_EQ(ReadFileOrDie(shared + "/drv.c"), expected[kSeries[1]].first);
    EXPECT_EQ(ReadFileOrDie(shared + "/inc/drv.h"), expected[kSeries[1]].second);
    EXPECT_TRUE(LeftoverTempFiles(shared).empty());
    EXPECT_TRUE(LeftoverTempFiles(m_lib).empty());

    // A dangling drv.c link is no library; nothing is created through it.
    fs::remove(shared + "/drv.c");
    r = Generate(kSeries[0]);
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_FALSE(fs::exists(shared + "/drv.c"));
}

TEST_F(GenerateFaults, FolderPathOf4096Characters)
{
    const std::string huge = "/" + std::string(4095, 'f');
    LimitedResult r = RunLimited({"--config", m_config, "generate", "--folder", huge}, Limits{});
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_EQ(r.err.rfind("ravel_tool: ", 0), 0u) << r.err;
}

}  // namespace
