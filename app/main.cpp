#include <csignal>

#include "app/RunWindow.h"
#include "cli/CommandLine.h"

int main(int argc, char** argv)
{
    // A file-size limit should fail the write with an error we report, not
    // kill the process mid-way.
    std::signal(SIGXFSZ, SIG_IGN);

    if (argc > 1) {
        bool openWindow = false;
        int rc = RunCommandLine(argc, argv, &openWindow);
        if (!openWindow)
            return rc;
    }
    return RunWindow(argc, argv);
}
