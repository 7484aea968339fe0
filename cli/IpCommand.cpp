// `ip`: the commands that change the IP lists of the configuration (the
// catalog: one [IP_list_<series>] per series, each row with its IP's series
// list). Each subcommand is in a file of its own and registers itself on the
// group here.
#include <CLI/CLI.hpp>

#include "cli/Commands.h"

void AddIpCommand(CLI::App& app, ConfigSession& session, int* exitCode)
{
    CLI::App* ip = IpGroup(app);

    // ---- the subcommands ---------------------------------------------------------------------
    // (ip remove, rename and series join the group from cli/CatalogCommands.cpp)
    AddIpAddCommand(*ip, session, exitCode);
}
