#include "platform/Termination.h"

#include <atomic>
#include <cerrno>
#include <mutex>

#include <signal.h>

namespace {

// The signals whose default action ends the process and that someone
// outside may send; faults (SIGSEGV, ...) and SIGABRT come from the process
// itself and cannot wait.
const int kHeldSignals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGTERM,   SIGPIPE, SIGALRM,
                            SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF};
constexpr int kHeldCount = sizeof kHeldSignals / sizeof kHeldSignals[0];

std::mutex g_holdMutex;
int g_holds = 0;              // living holds, under g_holdMutex
bool g_taken[kHeldCount];     // our handler is in place of the default, under g_holdMutex
std::atomic<bool> g_holding{false};
std::atomic<int> g_requested{0};  // the first signal noted, 0 for none
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "used by a signal handler");

extern "C" void NoteTermination(int sig)
{
    const int savedErrno = errno;
    int none = 0;
    g_requested.compare_exchange_strong(none, sig);
    // The hold ended while the signal was on its way: raised again, it is
    // delivered once this handler returns, by then with the default action
    // (the ending hold puts it back before it looks at what was noted).
    if (!g_holding.load())
        raise(sig);
    errno = savedErrno;
}

}  // namespace

TerminationHold::TerminationHold()
{
    std::lock_guard<std::mutex> lock(g_holdMutex);
    if (g_holds++ > 0)
        return;
    g_holding.store(true);
    struct sigaction note {};
    note.sa_handler = NoteTermination;
    // Interrupted calls go on: the work being protected must not fail for it.
    note.sa_flags = SA_RESTART;
    sigemptyset(&note.sa_mask);
    for (int sig : kHeldSignals)
        sigaddset(&note.sa_mask, sig);
    for (int i = 0; i < kHeldCount; ++i) {
        struct sigaction old {};
        g_taken[i] = sigaction(kHeldSignals[i], nullptr, &old) == 0 && !(old.sa_flags & SA_SIGINFO) &&
                     old.sa_handler == SIG_DFL && sigaction(kHeldSignals[i], &note, nullptr) == 0;
    }
}

TerminationHold::~TerminationHold()
{
    int sig = 0;
    {
        std::lock_guard<std::mutex> lock(g_holdMutex);
        if (--g_holds > 0)
            return;
        g_holding.store(false);
        struct sigaction standard {};
        standard.sa_handler = SIG_DFL;
        sigemptyset(&standard.sa_mask);
        for (int i = 0; i < kHeldCount; ++i) {
            if (g_taken[i])
                sigaction(kHeldSignals[i], &standard, nullptr);
            g_taken[i] = false;
        }
        sig = g_requested.exchange(0);
    }
    if (sig != 0)
        raise(sig);
}

bool TerminationHold::Requested()
{
    return g_requested.load() != 0;
}
