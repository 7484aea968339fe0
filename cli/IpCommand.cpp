// `ip`: the commands that change the IP lists of the configuration (the
// catalog: one [IP_list_<series>] per series, each row with its IP's series
// list). Each subcommand is in a file of its own and registers itself on the
// group here.
#include <CLI/CLI.hpp>

#include "cli/Commands.h"

void AddIpCommand(CLI::App& app, ConfigSession& session, int* exitCode)
{
    CLI::App* ip = app.add_subcommand("ip", "Change the IP lists of the configuration (its catalog of IPs)");
    ip->require_subcommand(1, 1);

    // ---- the subcommands ---------------------------------------------------------------------
    AddIpAddCommand(*ip, session, exitCode);

    // Each also accepts --config after its name.
    for (CLI::App* sub : ip->get_subcommands([](CLI::App*) { return true; }))
        sub->fallthrough();
}
