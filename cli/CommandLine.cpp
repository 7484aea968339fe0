#include "cli/CommandLine.h"

#include <iostream>
#include <stdexcept>

#include <CLI/CLI.hpp>

#include "cli/Commands.h"
#include "config/SelectionRules.h"
#include "config/ConfigFile.h"
#include "config/ConfigSession.h"
#include "platform/Platform.h"

namespace {

// A problem with the command line, already in "<item>: <cause>" form.
struct CommandLineError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// An explicit --config that names nothing: an error, not a first run.
void ApplyConfigOption(ConfigSession& session, const CLI::Option& option, const std::string& path)
{
    if (option.count() > 0) {
        if (path.empty())
            throw CommandLineError("--config: empty file name");
        if (!PathExists(path))
            throw CommandLineError(path + ": " + NoSuchFileText());
    }
    session.SetFilePath(path);
    if (session.FilePath().empty())
        throw CommandLineError(NoConfigFilePlaceText());
}

std::string HelpCommand(const CLI::App& app)
{
    const auto used = app.get_subcommands();
    return "ravel_tool " + (used.empty() ? std::string() : used.front()->get_name() + " ") + "--help";
}

// What the parser left over is refused here, before any command runs, so
// that the first such word can be named.
void RefuseLeftovers(const CLI::App& app)
{
    const std::vector<std::string> left = app.remaining(true);
    if (left.empty())
        return;
    const std::string& word = left.front();
    const std::string see = " (see " + HelpCommand(app) + ")";
    if (word.size() > 1 && word[0] == '-')
        throw CommandLineError(word.substr(0, word.find('=')) + ": unknown option" + see);
    const std::string item = word.empty() ? "\"\"" : word;
    if (app.get_subcommands().empty())
        throw CommandLineError(item + ": unknown command" + see);
    throw CommandLineError(item + ": unexpected argument" + see);
}

bool StartsWith(const std::string& text, const std::string& start)
{
    return text.compare(0, start.size(), start) == 0;
}

// The parser's own texts, in the tool's "<item>: <cause>" form where their
// kind is known; others are passed on as they are.
std::string ParseErrorText(const CLI::ParseError& e)
{
    const std::string text = e.what();
    if (dynamic_cast<const CLI::ExcludesError*>(&e)) {
        // "<option> excludes <option>"
        const size_t at = text.find(" excludes ");
        if (at != std::string::npos)
            return text.substr(0, at) + ": cannot be used with " + text.substr(at + 10);
    }
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&e)) {
        // "<option>: At Most 1 required but received 2", "<option>: 1 required SERIES missing"
        const size_t colon = text.find(": ");
        if (colon != std::string::npos) {
            const std::string option = text.substr(0, colon);
            const std::string cause = text.substr(colon + 2);
            if (StartsWith(cause, "At Most 1 required"))
                return option + ": given more than once";
            const size_t required = cause.find(" required ");
            const size_t missing = cause.rfind(" missing");
            if (required != std::string::npos && missing != std::string::npos && missing > required &&
                missing + 8 == cause.size()) {
                return option + ": needs a value (" + cause.substr(required + 10, missing - required - 10) + ")";
            }
        }
    }
    if (dynamic_cast<const CLI::ConversionError*>(&e)) {
        // "Could not convert: <option> = <value>"
        const std::string start = "Could not convert: ";
        const size_t equals = text.find(" = ");
        if (StartsWith(text, start) && equals != std::string::npos) {
            return text.substr(start.size(), equals - start.size()) + ": \"" + text.substr(equals + 3) +
                   "\" is not a valid value";
        }
    }
    return text;
}

}  // namespace

int FindSeriesOrComplain(const DriverConfig& config, const std::string& series)
{
    if (series.empty()) {
        PrintError("--mcu: empty series name");
        return -1;
    }
    const int index = FindMcuBySeries(config, series.c_str());
    if (index < 0) {
        std::string known;
        for (int m = 0; m < McuRowCount(config); ++m)
            known += (m > 0 ? ", " : "") + std::string(config.mcus[m].series);
        PrintError(series + ": unknown MCU series (known: " + known + ")");
    }
    return index;
}

void PrintLine(const std::string& text)
{
    std::string line = text;
    // One line, whatever the text holds: a line break in a folder name would
    // start a line that means something else.
    for (char& c : line) {
        if (c == '\n' || c == '\r')
            c = ' ';
    }
    std::cerr << line << std::endl;
}

void PrintError(const std::string& what)
{
    PrintLine("ravel_tool: " + what);
}

int RunCommandLine(int argc, char** argv, ConfigSession& session, bool* openWindow)
{
    *openWindow = false;
    CLI::App app{"Configures the peripheral-driver layer of a microcontroller library.\n"
                 "Without a subcommand, opens the window.",
                 "ravel_tool"};
    app.footer("Capacities: " + std::to_string(MAX_MCU_ENTRIES) + " MCU series, " + std::to_string(MAX_IP_ENTRIES) +
               " IPs per series; series and IP names of up to " + std::to_string(NAME_SIZE - 1) +
               " bytes of UTF-8\n(" + std::to_string(NAME_SIZE - 1) +
               " characters of ASCII), parts and series lists of up to " + std::to_string(TEXT_SIZE - 1) +
               "; a driver folder as long as the\n"
               "system takes. What the configuration file holds beyond them is warned about at <file>:<line>\n"
               "when it is read, kept in the file as it stands when it is saved, and refused (status 2) by\n"
               "generate for a series whose IP list holds it.");
    app.set_version_flag("--version", std::string("ravel_tool ") + RAVEL_VERSION_TEXT);
    app.require_subcommand(0, 1);
    // Refused by RefuseLeftovers instead; the subcommands inherit this.
    app.allow_extras();

    std::string configPath;  // empty for the file beside the executable
    int exitCode = EXIT_OK;
    CLI::Option* configOption =
        app.add_option("--config", configPath,
                       "configuration file to use instead of the one beside the executable (must exist)")
            ->type_name("FILE");

    AddListCommand(app, session, &exitCode);
    AddSetCommand(app, session, &exitCode);
    AddGenerateCommand(app, session, &exitCode);

    // Registered subcommands; each also accepts --config after its name.
    for (CLI::App* sub : app.get_subcommands([](CLI::App*) { return true; }))
        sub->fallthrough();

    // Runs after parsing and before any subcommand, also when there is none
    // (the window then opens with that file).
    app.parse_complete_callback([&]() {
        RefuseLeftovers(app);
        ApplyConfigOption(session, *configOption, configPath);
    });

    try {
        app.parse(argc, argv);
    } catch (const CommandLineError& e) {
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
        PrintError(ParseErrorText(e));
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
