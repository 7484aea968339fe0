#include "platform/Termination.h"

#include <atomic>
#include <mutex>

#include "platform/win32/Win32Support.h"

namespace {

std::mutex g_holdMutex;
int g_holds = 0;  // living holds, under g_holdMutex
// Set while no hold lives; the console's handler threads wait for it.
HANDLE g_noHold = CreateEventW(nullptr, TRUE, TRUE, nullptr);
std::atomic<DWORD> g_requested{0};  // the first event noted plus one, 0 for none

// The system calls this on a thread of its own. It keeps the process alive
// until the hold is over; returning FALSE then hands the event on to the
// console's own handling, which ends the process.
BOOL WINAPI NoteConsoleEvent(DWORD type)
{
    switch (type) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        break;
    default:
        return FALSE;
    }
    DWORD none = 0;
    g_requested.compare_exchange_strong(none, type + 1);
    if (g_noHold)
        WaitForSingleObject(g_noHold, INFINITE);
    return FALSE;
}

}  // namespace

TerminationHold::TerminationHold()
{
    std::lock_guard<std::mutex> lock(g_holdMutex);
    if (g_holds++ > 0)
        return;
    if (g_noHold)
        ResetEvent(g_noHold);
    SetConsoleCtrlHandler(NoteConsoleEvent, TRUE);
}

TerminationHold::~TerminationHold()
{
    std::lock_guard<std::mutex> lock(g_holdMutex);
    if (--g_holds > 0)
        return;
    SetConsoleCtrlHandler(NoteConsoleEvent, FALSE);
    g_requested.store(0);
    if (g_noHold)
        SetEvent(g_noHold);
}

bool TerminationHold::Requested()
{
    return g_requested.load() != 0;
}
