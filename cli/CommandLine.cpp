#include "cli/CommandLine.h"

#include <cerrno>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <system_error>

#include <CLI/CLI.hpp>

#include "cli/Commands.h"
#include "config/SelectionRules.h"
#include "config/ConfigFile.h"
#include "platform/Platform.h"

namespace {

// An explicit --config that names nothing: an error, not a first run.
struct ConfigPathError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void ApplyConfigOption(const CLI::Option& option, const std::string& path)
{
    if (option.count() > 0) {
        if (path.empty())
            throw ConfigPathError("--config: empty file name");
        std::error_code ec;
        const bool exists = std::filesystem::exists(path, ec);
        if (ec)
            throw ConfigPathError(path + ": " + ec.message());
        if (!exists)
            throw ConfigPathError(path + ": " + SystemErrorText(ENOENT));
    }
    SetConfigFilePath(path);
}

}  // namespace

int FindSeriesOrComplain(const DriverConfig& config, const std::string& series)
{
    const int index = FindMcuBySeries(config, series.c_str());
    if (index < 0) {
        std::string known;
        for (int m = 0; m < McuRowCount(config); ++m)
            known += (m > 0 ? ", " : "") + std::string(config.mcus[m].series);
        PrintError(series + ": unknown MCU series (known: " + known + ")");
    }
    return index;
}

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

    std::string configPath;  // empty for the file beside the executable
    int exitCode = EXIT_OK;
    CLI::Option* configOption =
        app.add_option("--config", configPath,
                       "configuration file to use instead of the one beside the executable (must exist)")
            ->type_name("FILE");

    AddListCommand(app, &exitCode);
    AddSetCommand(app, &exitCode);
    AddGenerateCommand(app, &exitCode);

    // Registered subcommands; each also accepts --config after its name.
    for (CLI::App* sub : app.get_subcommands([](CLI::App*) { return true; }))
        sub->fallthrough();

    // Runs after parsing and before any subcommand, also when there is none
    // (the window then opens with that file).
    app.parse_complete_callback([&]() { ApplyConfigOption(*configOption, configPath); });

    try {
        app.parse(argc, argv);
    } catch (const ConfigPathError& e) {
        PrintError(e.what());
        return EXIT_ERROR;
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
    } catch (const std::exception& e) {
        // Whatever ends a subcommand early ends it with status 2.
        PrintError(e.what());
        return EXIT_ERROR;
    }

    if (app.get_subcommands().empty()) {
        *openWindow = true;
        return EXIT_OK;
    }
    return exitCode;
}
