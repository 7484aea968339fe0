// What every ravel_tool program does on start: the command line first, the
// window when no command is given or a command asks for it. Each program
// (tool/main_*.cpp, one per platform and kind) says how its window opens.
#pragma once

class ConfigSession;

// Opens the window; gets the arguments in UTF-8, the program's name first.
// The session is the one the command line worked on (its --config included);
// `terminal`: the terminal window was asked for (ravel_tool tui).
using OpenWindowFunction = int (*)(int argc, char** argv, ConfigSession& session, bool terminal);

// The program's exit status.
int RunTool(int argc, char** argv, OpenWindowFunction openWindow);
