// How the Windows programs start: ravel_tool.exe (no console of its own, so
// a double click opens the window without a console flashing) and
// ravel_tool.com (a console program, which the shell runs before the .exe
// when the user types "ravel_tool").
#pragma once

#include <string>

// ravel_tool.exe run with a command: its output goes to the console of the
// program that started it, when that has one and gave no other place.
void AttachParentConsole();

// ravel_tool.com without a command: starts ravel_tool.exe beside it with the
// same arguments and does not wait. False with the reason in *error when it
// cannot be started.
bool StartWindowProgram(std::string* error);

// Shows a one-line message of the window mode: on standard error when there
// is one, else in a message box.
void ShowWindowMessage(const std::string& text);
