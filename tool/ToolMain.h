// What every ravel_tool program does on start: the command line first, the
// window when no command is given or a command asks for it. Each program
// (tool/main_*.cpp, one per platform and kind) says how its window opens.
#pragma once

// Opens the window; gets the arguments in UTF-8, the program's name first.
using OpenWindowFunction = int (*)(int argc, char** argv);

// The program's exit status.
int RunTool(int argc, char** argv, OpenWindowFunction openWindow);
