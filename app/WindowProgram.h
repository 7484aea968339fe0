// What ravel_tool needs to open the window, without Qt: the window is a
// program of its own (ravel_tool_window), started in ravel_tool's place only
// when the window opens, so the command-line mode never loads the Qt
// libraries.
#pragma once

#include <cstdlib>

// Names of the window program and of the tool it stands in for.
constexpr const char* WINDOW_PROGRAM_FILE = "ravel_tool_window";
constexpr const char* TOOL_PROGRAM_FILE = "ravel_tool";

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
