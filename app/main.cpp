#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "app/WindowProgram.h"
#include "cli/CommandLine.h"
#include "config/ConfigFile.h"
#include "config/ConfigSession.h"
#include "platform/Platform.h"
#ifdef _WIN32
#include "win32app/Entry.h"
#include "win32app/MainDlg.h"
#endif

#ifndef RAVEL_WINDOW_PROGRAM_DIR
#define RAVEL_WINDOW_PROGRAM_DIR "."
#endif

namespace {

#if defined(_WIN32) && defined(RAVEL_CONSOLE_PROGRAM)
// ravel_tool.com: the window is ravel_tool.exe's, which has no console.
int OpenWindow(int, char**, ConfigSession&)
{
    std::string error;
    if (StartWindowProgram(&error))
        return EXIT_OK;
    std::cerr << "ravel_tool: the window cannot be opened: " << error << std::endl;
    return EXIT_ERROR;
}
#elif defined(_WIN32)
// The native main window, built into this program.
int OpenWindow(int, char**, ConfigSession& session)
{
    std::string error;
    if (RunMainWindow(session, &error))
        return EXIT_OK;
    ShowWindowMessage("ravel_tool: the window cannot be opened: " + error);
    return EXIT_ERROR;
}
#else
// The window program, started in this process's place: beside the
// executable (a build folder), else where installing puts it relative to
// the executable's folder.
int OpenWindow(int argc, char** argv, ConfigSession& session)
{
    if (!HaveDisplay()) {
        std::cerr << "ravel_tool: the window needs a display (neither DISPLAY nor WAYLAND_DISPLAY is set); "
                     "see ravel_tool --help for the command-line mode"
                  << std::endl;
        return EXIT_ERROR;
    }
    if (session.FilePath().empty()) {
        std::cerr << "ravel_tool: " << NoConfigFilePlaceText() << std::endl;
        return EXIT_ERROR;
    }
    const std::string folder = RemoveLastComponent(ExecutablePath());
    std::string reasons;
    for (const char* place : {".", RAVEL_WINDOW_PROGRAM_DIR}) {
        const std::string program = CombinePath(CombinePath(folder, place), WINDOW_PROGRAM_FILE);
        if (!PathExists(program))
            continue;
        // The name ravel_tool was called by first: the window is ravel_tool's
        // to the desktop. The command line was taken here already; only
        // what it decided goes on.
        const std::vector<std::string> arguments = {argc > 0 ? std::string(argv[0]) : "ravel_tool", WINDOW_TOOL_OPTION,
                                                    session.Executable(), WINDOW_CONFIG_OPTION, session.FilePath()};
        std::cout.flush();
        std::string error;
        RunInPlaceOfThisProcess(program, arguments, &error);
        reasons += (reasons.empty() ? "" : "; ") + error;
    }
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
#endif

}  // namespace

int main(int argc, char** argv)
{
#ifdef SIGXFSZ
    // A file-size limit should fail the write with an error we report, not
    // kill the process mid-way.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
#if defined(_WIN32) && !defined(RAVEL_CONSOLE_PROGRAM)
    // A command given to the windowed program, from a shortcut or a console:
    // its output is not lost.
    if (argc > 1)
        AttachParentConsole();
#endif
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
    if (argc > 1) {
        bool openWindow = false;
        int rc = RunCommandLine(argc, argv, session, &openWindow);
        if (!openWindow)
            return rc;
    }
    return OpenWindow(argc, argv, session);
}
