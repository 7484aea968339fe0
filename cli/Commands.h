// Subcommands register themselves on the application's parser here.
#pragma once

#include <string>

namespace CLI {
class App;
}

// Options every subcommand shares.
struct CliContext {
    std::string configPath;  // --config FILE, empty for the file beside the executable
};

// Each returns after adding its subcommand; the subcommand's callback stores
// its exit status in *exitCode.
void AddListCommand(CLI::App& app, CliContext& context, int* exitCode);
void AddSetCommand(CLI::App& app, CliContext& context, int* exitCode);
void AddGenerateCommand(CLI::App& app, CliContext& context, int* exitCode);

// "ravel_tool: <what>" on stderr, one line.
void PrintError(const std::string& what);
