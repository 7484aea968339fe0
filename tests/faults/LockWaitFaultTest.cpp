// Every wait for a lock ends: with the real executable against a process
// that holds the library's lock (a generation stopped with SIGSTOP once it
// has planned, as a debugger or a stalled share would hold it) or the
// configuration's (a process stopped holding it), each command gives up
// after the wait with one line naming the lock's file and its holder,
// status 2, and nothing written. The wait is shortened through the
// environment; the deadline makes a hang a failure rather than a slow pass.
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "FaultSupport.h"
#include "config/ConfigFile.h"
#include "config/ConfigSession.h"
#include "config/DriverConfig.h"
#include "config/SelectionRules.h"
#include "generator/Generate.h"
#include "platform/Platform.h"

namespace {

void StopWhenPlanned(CommitStep step)
{
    if (step == CommitStep::Planned)
        raise(SIGSTOP);
}

// A child of this test, stopped while it holds a lock; killed at the end.
class StoppedHolder {
public:
    // Runs `hold` in a child, which stops itself once it holds the lock
    // (or ends when it could not take it).
    template <typename Hold>
    explicit StoppedHolder(Hold hold)
    {
        std::fflush(nullptr);
        m_pid = fork();
        if (m_pid == 0) {
            hold();
            _exit(3);
        }
        int status = 0;
        while (waitpid(m_pid, &status, WUNTRACED) < 0) {
        }
        m_stopped = WIFSTOPPED(status);
        if (!m_stopped)
            m_pid = -1;
    }
    ~StoppedHolder()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            int status = 0;
            waitpid(m_pid, &status, 0);
        }
    }
    StoppedHolder(const StoppedHolder&) = delete;
    StoppedHolder& operator=(const StoppedHolder&) = delete;

    bool Stopped() const { return m_stopped; }
    // As the waiting program names it.
    std::string Holder() const
    {
        return FileNameOf(ExecutablePath()) + " (process " + std::to_string(m_pid) + ")";
    }

private:
    pid_t m_pid = -1;
    bool m_stopped = false;
};

class LockWaitFaults : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(CreateDirectories(m_dir / "cfg", &error)) << error;
        WriteFileOrDie(m_config, TestData("first_run.ini"));
        CopyTree(std::string(RAVEL_SOURCE_DIR) + "/examples/driver", m_lib);
    }

    ScratchDir m_dir;
    const std::string m_config = m_dir / "cfg/ravel_tool.ini";
    const std::string m_lib = m_dir / "lib";
};

TEST_F(LockWaitFaults, ACommandGivesUpOnAStoppedHolderNamingIt)
{
    auto config = std::make_unique<DriverConfig>();
    std::string error;
    ConfigSession session;
    ASSERT_EQ(session.LoadConfigFile(m_config, *config, &error, ConfigLoadMode::ReadOnly), 1) << error;
    SelectSavedMcu(*config);
    ASSERT_TRUE(SetConfigFolder(*config, m_lib, &error)) << error;
    // A generation that has taken the library's lock and planned, stopped.
    StoppedHolder generation([&] {
        SetCommitStepHook(StopWhenPlanned);
        GenerateDriver(GenerationInputFrom(*config));
    });
    ASSERT_TRUE(generation.Stopped());
    // Another process between its load and save of the configuration, stopped.
    StoppedHolder setting([&] {
        FolderLock lock;
        if (lock.Acquire(LockFolderFor(m_config), nullptr))
            raise(SIGSTOP);
    });
    ASSERT_TRUE(setting.Stopped());

    const std::string library = m_lib + ": in use by " + generation.Holder() + ", waited 300 ms; nothing was written";
    const std::string file = m_config + ": in use by " + setting.Holder() + ", waited 300 ms; nothing was changed";
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"generate"}, library},
        {{"generate", "--check"}, library},
        {{"generate", "--diff"}, library},
        {{"generate", "--force"}, library},
        {{"set", "--none"}, file},
        {{"set", "--folder", m_lib}, file},
    };
    ScopedEnv wait(LOCK_WAIT_VARIABLE, "300");
    const FileState source = StateOf(m_lib + "/drv.c");
    const FileState header = StateOf(m_lib + "/inc/drv.h");
    const FileState saved = StateOf(m_config);
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--config", m_config};
        args.insert(args.end(), c.args.begin(), c.args.end());
        if (c.args.front() == "generate") {
            args.push_back("--folder");
            args.push_back(m_lib);
        }
        SCOPED_TRACE(c.args.front() + " " + (c.args.size() > 1 ? c.args[1] : ""));
        Limits limits;
        limits.deadlineSeconds = 20;
        const LimitedResult r = RunLimited(args, limits);
        EXPECT_FALSE(r.hung);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "ravel_tool: " + c.message + "\n");
        EXPECT_TRUE(StateOf(m_lib + "/drv.c") == source);
        EXPECT_TRUE(StateOf(m_lib + "/inc/drv.h") == header);
        EXPECT_TRUE(StateOf(m_config) == saved);
    }
    EXPECT_TRUE(LeftoverTempFiles(m_lib).empty());
}

}  // namespace
