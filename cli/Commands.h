// Subcommands register themselves on the application's parser here.
#pragma once

#include <string>

#include "config/DriverConfig.h"

namespace CLI {
class App;
}
class ConfigSession;

// Each returns after adding its subcommand; the subcommand's callback works
// on the session (which outlives the parse) and stores its exit status in
// *exitCode.
void AddListCommand(CLI::App& app, ConfigSession& session, int* exitCode);
void AddSetCommand(CLI::App& app, ConfigSession& session, int* exitCode);
void AddGenerateCommand(CLI::App& app, ConfigSession& session, int* exitCode);

// The text on stderr as one line (line breaks in it become blanks).
void PrintLine(const std::string& text);
// "ravel_tool: <what>" on stderr, one line.
void PrintError(const std::string& what);

struct ConfigLoadReport;
// The error `generate` gives when LoadConfig failed with `error`: for a file
// that was not understood it also tells how to recover.
std::string ConfigLoadRefusal(const ConfigLoadReport& report, const std::string& error);

// The row of the series a --mcu option names, or -1 after an error naming it
// and the known series (or the option, when the name is empty).
int FindSeriesOrComplain(const DriverConfig& config, const std::string& series);
