// Subcommands register themselves on the application's parser here.
#pragma once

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
// `ip remove|rename|series` and `series add|remove|parts`.
void AddCatalogCommands(CLI::App& app, ConfigSession& session, int* exitCode);

// The `ip` command group (made on first use), which the commands on IPs join.
CLI::App* IpGroup(CLI::App& app);

// The `ip` group (cli/IpCommand.cpp): changes to the IP lists of the
// configuration. It adds its subcommands, each registered by a function of
// the same form that takes the group: `ip add` (cli/IpAddCommand.cpp).
void AddIpCommand(CLI::App& app, ConfigSession& session, int* exitCode);
void AddIpAddCommand(CLI::App& ip, ConfigSession& session, int* exitCode);
