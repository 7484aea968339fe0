// TerminationHold in child processes: a signal sent while a hold lives is
// noted and takes effect, with its own status, only when the last hold
// ends; a program's own handler and an ignored signal are left alone.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/Termination.h"

namespace {

struct ChildEnd {
    int signal = 0;
    int exitCode = -1;
    std::string said;  // what the child wrote to its pipe
};

// Runs `body` in a child process that may write to `out`; the child exits 0
// if body returns.
ChildEnd RunChild(const std::function<void(int out)>& body)
{
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        // SIGQUIT's default action would leave a core file behind.
        struct rlimit noCore = {0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        body(fds[1]);
        _exit(0);
    }
    close(fds[1]);
    ChildEnd end;
    char c;
    while (read(fds[0], &c, 1) == 1)
        end.said.push_back(c);
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    if (WIFSIGNALED(status))
        end.signal = WTERMSIG(status);
    if (WIFEXITED(status))
        end.exitCode = WEXITSTATUS(status);
    return end;
}

void Say(int out, const char* text)
{
    ssize_t written = write(out, text, strlen(text));
    (void)written;
}

TEST(TerminationHold, SignalWaitsForTheLastHoldAndThenEndsTheProcess)
{
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) {
        SCOPED_TRACE(strsignal(sig));
        const ChildEnd end = RunChild([sig](int out) {
            signal(sig, SIG_DFL);
            auto outer = std::make_unique<TerminationHold>();
            {
                TerminationHold inner;
                kill(getpid(), sig);
                Say(out, TerminationHold::Requested() ? "noted;" : "missed;");
            }
            Say(out, "inner ended;");
            outer.reset();
            Say(out, "outer ended;");
        });
        EXPECT_EQ(end.signal, sig);
        EXPECT_EQ(end.said, "noted;inner ended;");
    }
}

TEST(TerminationHold, OwnHandlersAndIgnoredSignalsAreLeftAlone)
{
    const ChildEnd end = RunChild([](int out) {
        static int s_out = out;
        signal(SIGUSR1, [](int) { Say(s_out, "handler;"); });
        signal(SIGHUP, SIG_IGN);
        {
            TerminationHold hold;
            kill(getpid(), SIGUSR1);
            kill(getpid(), SIGHUP);
            Say(out, TerminationHold::Requested() ? "noted;" : "not noted;");
        }
        // The actions are as they were before the hold.
        kill(getpid(), SIGUSR1);
        Say(out, "after;");
    });
    EXPECT_EQ(end.signal, 0);
    EXPECT_EQ(end.exitCode, 0);
    EXPECT_EQ(end.said, "handler;not noted;handler;after;");
}

}  // namespace
