// What the executable needs to open the window, without Qt: the window lives
// in a module of its own (ravel_tool_window.so) that is loaded only when the
// window opens, so the command-line mode never loads the Qt libraries.
#pragma once

#include <cstdlib>

// Name of the module file, and of the function in it that runs the window
// mode: int RavelRunWindow(int argc, char** argv).
constexpr const char* WINDOW_MODULE_FILE = "ravel_tool_window.so";
constexpr const char* WINDOW_ENTRY_NAME = "RavelRunWindow";
using WindowEntry = int (*)(int argc, char** argv);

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
