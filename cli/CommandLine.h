// The command-line mode: the same core as the window, for build scripts and
// CI. Never touches Qt or a display.
#pragma once

constexpr int EXIT_OK = 0;
constexpr int EXIT_CHANGES = 1;  // --check: a generation would change a file
constexpr int EXIT_ERROR = 2;
// generate: the files were written, but a region of drv.c or inc/drv.h could
// not be generated
constexpr int EXIT_INCOMPLETE = 3;

class ConfigSession;

// Parses and runs the command line on the session. When it names no
// subcommand (only global options such as --config), *openWindow is set and
// the caller opens the window instead; the global options have been applied
// to the session.
int RunCommandLine(int argc, char** argv, ConfigSession& session, bool* openWindow);
