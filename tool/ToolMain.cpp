/*
 * Rebuilds argc and argv from UTF-8 arguments, runs any command on a ConfigSession, then either
 * returns its status or hands the same session to the caller's window function.
 */
#include "tool/ToolMain.h"

#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "config/ConfigSession.h"
#include "platform/Platform.h"

int RunTool(int argc, char** argv, OpenWindowFunction openWindow)
{
    ReportFileSizeLimitAsErrors();
    PrepareStandardStreams();

    // The arguments in UTF-8 (on Windows, from the UTF-16 command line).
    std::vector<std::string> arguments = CommandLineArguments(argc, argv);
    std::vector<char*> pointers;
    for (std::string& argument : arguments)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    argc = static_cast<int>(arguments.size());
    argv = pointers.data();

    ConfigSession session;
    bool terminal = false;
    if (argc > 1) {
        // Inside this block the flag hides the function parameter of that name; the last line is
        // outside it and calls the parameter.
        bool openWindow = false;
        int rc = RunCommandLine(argc, argv, session, &openWindow, &terminal);
        if (!openWindow)
            return rc;
    }
    return openWindow(argc, argv, session, terminal);
}
