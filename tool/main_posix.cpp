#include <iostream>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "config/ConfigFile.h"
#include "config/ConfigSession.h"
#include "platform/Platform.h"
#include "tool/ToolMain.h"
#include "tool/WindowProgram.h"
#include "tui/TerminalWindow.h"

#ifndef RAVEL_WINDOW_PROGRAM_DIR
#define RAVEL_WINDOW_PROGRAM_DIR "."
#endif

namespace {

// Starts `file`, a window program, in this process's place: beside the
// executable (a build folder), else where installing puts it relative to the
// executable's folder. Returns only when it could not be started, with the
// reasons (empty when neither place holds it).
std::string RunWindowProgram(const char* file, int argc, char** argv, ConfigSession& session,
                             const std::vector<std::string>& more)
{
    const std::string folder = RemoveLastComponent(ExecutablePath());
    std::string reasons;
    for (const char* place : {".", RAVEL_WINDOW_PROGRAM_DIR}) {
        const std::string program = CombinePath(CombinePath(folder, place), file);
        if (!PathExists(program))
            continue;
        // The name ravel_tool was called by first: the window is ravel_tool's
        // to the desktop. The command line was taken here already; only
        // what it decided goes on.
        // A file --config named goes along; without one the window decides
        // where the configuration is kept as ravel_tool does, from its path.
        std::vector<std::string> arguments = {argc > 0 ? std::string(argv[0]) : "ravel_tool", WINDOW_TOOL_OPTION,
                                              session.Executable()};
        if (session.FileNamed()) {
            arguments.push_back(WINDOW_CONFIG_OPTION);
            arguments.push_back(session.FilePath());
        }
        arguments.insert(arguments.end(), more.begin(), more.end());
        std::cout.flush();
        std::string error;
        RunInPlaceOfThisProcess(program, arguments, &error);
        reasons += (reasons.empty() ? "" : "; ") + error;
    }
    return reasons;
}

// The terminal window, in this process: a second program started in its
// place took about a millisecond more to the first screen than `list` takes
// in all (bench/results.md). Without a terminal, says what to do instead.
int OpenTerminalWindow(ConfigSession& session, bool noDisplay)
{
    if (!HaveTerminal()) {
        if (noDisplay)
            std::cerr << "ravel_tool: the window needs a display (neither DISPLAY nor WAYLAND_DISPLAY is set), and "
                         "the terminal window a terminal on standard input and output; see ravel_tool --help for "
                         "the command-line mode"
                      << std::endl;
        else
            std::cerr << "ravel_tool: tui: the terminal window needs a terminal on standard input and output; see "
                         "ravel_tool --help for the command-line mode"
                      << std::endl;
        return EXIT_ERROR;
    }
    if (session.FilePath().empty()) {
        std::cerr << "ravel_tool: " << NoConfigFilePlaceText() << std::endl;
        return EXIT_ERROR;
    }
    std::string error;
    if (!RunTerminalWindow(session, &error)) {
        std::cerr << "ravel_tool: the terminal window cannot be opened: " << error << std::endl;
        return EXIT_ERROR;
    }
    return EXIT_OK;
}

// The window: the Qt window program where there is a display; without one,
// or when `ravel_tool tui` asks for it, the terminal window.
int OpenWindow(int argc, char** argv, ConfigSession& session, bool terminal)
{
    if (terminal || !HaveDisplay())
        return OpenTerminalWindow(session, !terminal);
    if (session.FilePath().empty()) {
        std::cerr << "ravel_tool: " << NoConfigFilePlaceText() << std::endl;
        return EXIT_ERROR;
    }
    const std::string reasons = RunWindowProgram(WINDOW_PROGRAM_FILE, argc, argv, session, {});
    // Neither place holds it: what the user needs is the package, not the
    // paths looked at.
    if (reasons.empty()) {
        std::cerr << "ravel_tool: the window is not installed: install the package ravel-tool-gui (or, in a build "
                     "tree, build the target ravel_tool_window with RAVEL_BUILD_GUI=ON); the command line works "
                     "without it (see ravel_tool --help)"
                  << std::endl;
        return EXIT_ERROR;
    }
    std::cerr << "ravel_tool: the window cannot be opened: " << reasons << std::endl;
    return EXIT_ERROR;
}
}  // namespace

// ravel_tool on Linux and the other POSIX systems.
int main(int argc, char** argv)
{
    return RunTool(argc, argv, OpenWindow);
}
