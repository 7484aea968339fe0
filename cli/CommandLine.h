// The command-line mode: the same core as the window, for build scripts and
// CI. Never touches Qt or a display.
#pragma once

#include "cli/ExitStatus.h"

class ConfigSession;

// Parses and runs the command line on the session. When it names no
// subcommand (only global options such as --config), or the subcommand `tui`,
// *openWindow is set and the caller opens the window instead (*terminal: the
// terminal window was asked for by `tui`); the global options have been
// applied to the session.
int RunCommandLine(int argc, char** argv, ConfigSession& session, bool* openWindow, bool* terminal);
