// The terminal window's program: ravel_tool starts it in its own place when
// there is no display, or for `ravel_tool tui`, so that the command line
// links no terminal library (and stays one self-contained file).
#include <cstring>
#include <iostream>
#include <string>

#include "cli/ExitStatus.h"
#include "config/ConfigFile.h"
#include "config/ConfigSession.h"
#include "platform/Platform.h"
#include "tool/WindowProgram.h"
#include "tui/TerminalWindow.h"

int main(int argc, char** argv)
{
    // As the Qt window program: ravel_tool names its own path and the file
    // its --config named, so that both decide alike which file they work on.
    std::string tool;
    std::string config;
    bool noDisplay = false;
    for (int i = 1; i < argc; ++i) {
        if (i + 1 < argc && std::strcmp(argv[i], WINDOW_TOOL_OPTION) == 0)
            tool = argv[++i];
        else if (i + 1 < argc && std::strcmp(argv[i], WINDOW_CONFIG_OPTION) == 0)
            config = argv[++i];
        else if (std::strcmp(argv[i], TERMINAL_NO_DISPLAY_OPTION) == 0)
            noDisplay = true;
    }
    if (tool.empty()) {
        std::cerr << TERMINAL_PROGRAM_FILE << ": ravel_tool starts this program and names itself; "
                  << "run ravel_tool tui to open the terminal window" << std::endl;
        return EXIT_ERROR;
    }
    PrepareStandardStreams();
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
    ConfigSession session(tool);
    if (!config.empty())
        session.SetFilePath(config);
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
