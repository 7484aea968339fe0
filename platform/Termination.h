// Holding off requests to end the process (Ctrl-C, a closed terminal, a
// cancelled job) while a pair of files is replaced, so that the pair is
// never left half old and half new.
#pragma once

// While any hold lives (holds may overlap, on any threads), a request to end
// the process is noted instead of obeyed. POSIX: SIGHUP, SIGINT, SIGQUIT,
// SIGTERM, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM and SIGPROF,
// each only while its action is the default one (an ignored signal stays
// ignored, a program's own handler stays in charge), whichever thread
// receives it. Windows: the console's Ctrl-C, Ctrl-Break and close events.
// When the last hold ends, a request noted meanwhile takes effect: POSIX
// raises the first such signal again with its default action, so the
// process ends with that signal's status; on Windows the console's own
// handling follows (the process ends with STATUS_CONTROL_C_EXIT).
class TerminationHold {
public:
    TerminationHold();
    ~TerminationHold();
    TerminationHold(const TerminationHold&) = delete;
    TerminationHold& operator=(const TerminationHold&) = delete;

    // Whether a request came since the first of the living holds began.
    static bool Requested();
};
