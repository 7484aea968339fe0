// Signals at each step of writing a generation's two files, sent by a child
// process to itself at the chosen step (not at a random moment): a signal
// that can be caught leaves both files from one generation and no temporary
// file, and the child still ends with that signal. SIGKILL, which cannot
// be, leaves files the next run removes and a pair that --check flags.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "FaultSupport.h"
#include "config/ConfigFile.h"
#include "config/ConfigSession.h"
#include "config/DriverConfig.h"
#include "config/SelectionRules.h"
#include "generator/Generate.h"

namespace {

namespace fs = std::filesystem;
using FilePair = std::pair<std::string, std::string>;

// Series whose selections differ, so that going from one to the other
// rewrites both files.
const char* const kOldSeries = "ZR7A1";
const char* const kNewSeries = "ZR5C1";

int g_signal = 0;
CommitStep g_step = CommitStep::TempFilesWritten;

void SignalAtStep(CommitStep step)
{
    // To this thread, which takes it before raise returns: sent to the
    // process, the signal could reach another thread a moment later, once
    // this one had gone past the step.
    if (g_signal != 0 && step == g_step)
        raise(g_signal);
}

struct ChildEnd {
    int signal = 0;     // the signal that ended it, 0 when it exited
    int exitCode = -1;  // when it exited
};

class CommitSignals : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteFileOrDie(m_config, TestData("first_run.ini"));
        CopyTree(std::string(RAVEL_SOURCE_DIR) + "/examples/driver", m_lib);
        const std::string copy = m_dir / "copy";
        CopyTree(m_lib, copy);
        for (const char* series : {kOldSeries, kNewSeries}) {
            LimitedResult r = RunLimited({"--config", m_config, "generate", "--folder", copy, "--mcu", series}, {});
            ASSERT_EQ(r.exitCode, 0) << r.err;
            FilePair& pair = series == kOldSeries ? m_old : m_new;
            pair.first = ReadFileOrDie(copy + "/drv.c");
            pair.second = ReadFileOrDie(copy + "/inc/drv.h");
        }
        ASSERT_NE(m_old.first, m_new.first);
        ASSERT_NE(m_old.second, m_new.second);
        SetPair(m_old);
    }

    void SetPair(const FilePair& pair)
    {
        WriteFileOrDie(m_lib + "/drv.c", pair.first);
        WriteFileOrDie(m_lib + "/inc/drv.h", pair.second);
    }
    FilePair Pair() const { return {ReadFileOrDie(m_lib + "/drv.c"), ReadFileOrDie(m_lib + "/inc/drv.h")}; }

    std::vector<std::string> Leftovers() const
    {
        std::vector<std::string> found;
        for (const std::string& folder : {m_lib, m_lib + "/inc"}) {
            for (const std::string& name : LeftoverTempFiles(folder))
                found.push_back(folder + "/" + name);
        }
        return found;
    }

    std::set<std::string> Listing() const
    {
        std::set<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(m_lib))
            names.insert(entry.path().string());
        return names;
    }

    // Runs in a child process what `ravel_tool generate --folder <lib> --mcu
    // <series>` runs, with `sig` sent at `step` (0: none). The signal's
    // action is `action`, whatever this test program was started with.
    ChildEnd GenerateInChild(const char* series, int sig, CommitStep step, void (*action)(int) = SIG_DFL)
    {
        auto config = std::make_unique<DriverConfig>();
        std::string error;
        ConfigSession session;
        EXPECT_EQ(session.LoadConfigFile(m_config, *config, &error, ConfigLoadMode::ReadOnly), 1) << error;
        SelectSavedMcu(*config);
        EXPECT_TRUE(SetConfigFolder(*config, m_lib, &error)) << error;
        const int index = FindMcuBySeries(*config, series);
        EXPECT_GE(index, 0);
        SelectMcu(*config, index);

        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid < 0)
            ADD_FAILURE() << "fork failed";
        if (pid == 0) {
            if (sig != 0 && sig != SIGKILL)
                std::signal(sig, action);
            g_signal = sig;
            g_step = step;
            SetCommitStepHook(SignalAtStep);
            _exit(GenerateDriver(GenerationInputFrom(*config)).done ? 0 : 2);
        }
        int status = 0;
        while (waitpid(pid, &status, 0) < 0) {
        }
        ChildEnd end;
        if (WIFSIGNALED(status))
            end.signal = WTERMSIG(status);
        if (WIFEXITED(status))
            end.exitCode = WEXITSTATUS(status);
        return end;
    }

    ScratchDir m_dir;
    const std::string m_config = m_dir / "ravel_tool.ini";
    const std::string m_lib = m_dir / "lib";
    FilePair m_old;
    FilePair m_new;
};

TEST_F(CommitSignals, CatchableSignalAtEachStepLeavesOneGenerationAndNoTemporaryFile)
{
    // Undisturbed, the child writes what the tool writes.
    ChildEnd end = GenerateInChild(kNewSeries, 0, CommitStep::TempFilesWritten);
    EXPECT_EQ(end.signal, 0);
    EXPECT_EQ(end.exitCode, 0);
    EXPECT_TRUE(Pair() == m_new) << "the child's generation differs from the tool's";

    struct Step {
        CommitStep step;
        const char* name;
        bool replaced;  // whether the pair is the new one afterwards
    };
    const Step steps[] = {
        {CommitStep::TempFilesWritten, "new texts written beside the files", false},
        {CommitStep::TempFileNamed, "first temporary file named", false},
        {CommitStep::FirstReplaced, "first file replaced", true},
        {CommitStep::SecondReplaced, "second file replaced", true},
    };
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        for (const Step& step : steps) {
            SCOPED_TRACE(std::string(strsignal(sig)) + " at: " + step.name);
            SetPair(m_old);
            end = GenerateInChild(kNewSeries, sig, step.step);
            EXPECT_EQ(end.signal, sig) << "exit code " << end.exitCode;
            const FilePair now = Pair();
            EXPECT_TRUE(now.first == (step.replaced ? m_new : m_old).first) << "drv.c is from the wrong generation";
            EXPECT_TRUE(now.second == (step.replaced ? m_new : m_old).second) << "drv.h is from the wrong generation";
            EXPECT_EQ(Leftovers(), std::vector<std::string>());
        }
    }

    // An ignored signal (nohup) stays ignored: the run goes on and succeeds.
    SetPair(m_old);
    end = GenerateInChild(kNewSeries, SIGHUP, CommitStep::TempFilesWritten, SIG_IGN);
    EXPECT_EQ(end.signal, 0);
    EXPECT_EQ(end.exitCode, 0);
    EXPECT_TRUE(Pair() == m_new);
}

TEST_F(CommitSignals, KilledRunsLeaveWhatTheNextGenerateRemovesAndCheckFlags)
{
    // Killed once a new text has its name: both files are old, the name stays.
    ChildEnd end = GenerateInChild(kNewSeries, SIGKILL, CommitStep::TempFileNamed);
    ASSERT_EQ(end.signal, SIGKILL);
    EXPECT_TRUE(Pair() == m_old);
    const std::vector<std::string> leftovers = Leftovers();
    ASSERT_FALSE(leftovers.empty()) << "the killed run left no temporary file to clean up";

    // Killed between the two renames: one file from each generation.
    end = GenerateInChild(kNewSeries, SIGKILL, CommitStep::FirstReplaced);
    ASSERT_EQ(end.signal, SIGKILL);
    const FilePair mixed = Pair();
    const bool sourceNew = mixed.first == m_new.first;
    const bool headerNew = mixed.second == m_new.second;
    ASSERT_NE(sourceNew, headerNew) << "expected exactly one file replaced";
    EXPECT_EQ(mixed.first, sourceNew ? m_new.first : m_old.first);
    EXPECT_EQ(mixed.second, headerNew ? m_new.second : m_old.second);
    const std::vector<std::string> allLeftovers = Leftovers();

    // Names like the temporary files' but not theirs, which are never removed.
    const std::string lookalikes[] = {
        m_lib + "/.drv.c.tmp-12345",    m_lib + "/.drv.c.tmp-1234567", m_lib + "/.drv.c.tmp-12345_",
        m_lib + "/drv.c.tmp-123456",    m_lib + "/.drv.c.old-123456",  m_lib + "/.drv.h.tmp-123456",
        m_lib + "/inc/.drv.c.tmp-123456", m_lib + "/inc/.DRV.H.tmp-123456",
    };
    for (const std::string& path : lookalikes)
        WriteFileOrDie(path, "kept\n");
    fs::create_directory(m_lib + "/.drv.c.tmp-folder");
    fs::create_symlink("drv.h", m_lib + "/inc/.drv.h.tmp-link00");
    const std::set<std::string> before = Listing();

    // --check writes nothing and removes nothing, and sees the mixed pair.
    LimitedResult r =
        RunLimited({"--config", m_config, "generate", "--check", "--folder", m_lib, "--mcu", kNewSeries}, {});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(r.out, "would change: " + m_lib + (sourceNew ? "/inc/drv.h" : "/drv.c") + "\n");
    EXPECT_EQ(Listing(), before);
    EXPECT_TRUE(Pair() == mixed);

    // generate removes exactly what the killed runs left, says so, and
    // writes the pair.
    r = RunLimited({"--config", m_config, "generate", "--folder", m_lib, "--mcu", kNewSeries}, {});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::set<std::string> after = before;
    std::multiset<std::string> said;
    for (const std::string& leftover : allLeftovers) {
        after.erase(leftover);
        said.insert("ravel_tool: removed " + leftover + " (left by an interrupted run)");
    }
    std::multiset<std::string> lines;
    for (size_t start = 0, end; (end = r.err.find('\n', start)) != std::string::npos; start = end + 1)
        lines.insert(r.err.substr(start, end - start));
    EXPECT_EQ(lines, said) << r.err;
    EXPECT_EQ(Listing(), after);
    EXPECT_TRUE(Pair() == m_new);
}

}  // namespace
