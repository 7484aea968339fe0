#include "cli/CommandLine.h"

#include <iostream>

#include <CLI/CLI.hpp>

#include "cli/Commands.h"

void PrintError(const std::string& what)
{
    std::string line = what;
    // One line, whatever the cause text holds.
    for (char& c : line) {
        if (c == '\n' || c == '\r')
            c = ' ';
    }
    std::cerr << "ravel_tool: " << line << std::endl;
}

int RunCommandLine(int argc, char** argv, bool* openWindow)
{
    *openWindow = false;
    CLI::App app{"Configures the peripheral-driver layer of a microcontroller library.\n"
                 "Without a subcommand, opens the window.",
                 "ravel_tool"};
    app.set_version_flag("--version", std::string("ravel_tool ") + RAVEL_VERSION_TEXT);
    app.require_subcommand(0, 1);

    CliContext context;
    int exitCode = EXIT_OK;
    app.add_option("--config", context.configPath,
                   "configuration file to use instead of the one beside the executable")
        ->type_name("FILE");

    // Registered subcommands; each also accepts --config after its name.
    // (Subcommands are added by the commands' own source files.)
    (void)exitCode;

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << app.help();
        return EXIT_OK;
    } catch (const CLI::CallForAllHelp&) {
        std::cout << app.help("", CLI::AppFormatMode::All);
        return EXIT_OK;
    } catch (const CLI::CallForVersion& e) {
        std::cout << e.what() << std::endl;
        return EXIT_OK;
    } catch (const CLI::ParseError& e) {
        PrintError(e.what());
        return EXIT_ERROR;
    }

    if (app.get_subcommands().empty()) {
        *openWindow = true;
        return EXIT_OK;
    }
    return exitCode;
}
