// What ravel_tool needs to open the window, without Qt: the window is a
// program of its own (ravel_tool_window), started in ravel_tool's place only
// when the window opens, so the command-line mode never loads the Qt
// libraries.
#pragma once

#include <cstdlib>

// Name of the window program.
constexpr const char* WINDOW_PROGRAM_FILE = "ravel_tool_window";
// ravel_tool tells the window program, after the name it was called by, the
// tool's own path (for the first-run folder and the file beside it) and the
// file its --config named, if any, so that both work on the same file:
//   ravel_tool_window <name> --tool <path> [--config <file>]
constexpr const char* WINDOW_TOOL_OPTION = "--tool";
constexpr const char* WINDOW_CONFIG_OPTION = "--config";

// `ravel_tool tui` on Windows, whose console the native window serves.
constexpr const char* TERMINAL_WINDOW_ON_WINDOWS =
    "ravel_tool: tui: the terminal window is for Linux terminals; on Windows, ravel_tool without a command "
    "opens the window";

// A window can be shown: a display, or a Qt platform chosen explicitly.
inline bool HaveDisplay()
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform)
        return true;
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (display && *display) || (wayland && *wayland);
}
