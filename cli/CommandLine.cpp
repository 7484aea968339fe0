#include "cli/CommandLine.h"

#include <algorithm>
#include <iostream>
#include <stdexcept>

#include <CLI/CLI.hpp>

#include "cli/Commands.h"
#include "cli/Output.h"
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
        if (!PathExists(path)) {
            const std::string broken = BrokenLinkText(path);
            throw CommandLineError(broken.empty() ? path + ": " + NoSuchFileText() : broken);
        }
    }
    session.SetFilePath(path);
    if (session.FilePath().empty())
        throw CommandLineError(NoConfigFilePlaceText());
}

// The help's lines on the configuration file in use without --config.
std::string ConfigFileHelp(const ConfigPlace& place)
{
    if (place.file.empty())
        return "\n\nConfiguration file: none (" + NoConfigFilePlaceText() + ")";
    const std::string note = ConfigPlaceNote(place);
    return "\n\nConfiguration file (without --config): " + place.file + (note.empty() ? "" : "\n(" + note + ")");
}

std::string HelpCommand(const CLI::App& app)
{
    std::string command = "ravel_tool ";
    for (const CLI::App* sub = &app; !sub->get_subcommands().empty();) {
        sub = sub->get_subcommands().front();
        command += sub->get_name() + " ";
    }
    return command + "--help";
}

// What the parser left over, as "<item>: <cause>": its first word named, or
// empty when nothing was left over.
std::string LeftoverText(const CLI::App& app)
{
    const std::vector<std::string> left = app.remaining(true);
    if (left.empty())
        return std::string();
    const std::string& word = left.front();
    const std::string see = " (see " + HelpCommand(app) + ")";
    if (word.size() > 1 && word[0] == '-')
        return word.substr(0, word.find('=')) + ": unknown option" + see;
    const std::string item = word.empty() ? "\"\"" : word;
    if (app.get_subcommands().empty())
        return item + ": unknown command" + see;
    return item + ": unexpected argument" + see;
}

// Refused here, before any command runs, so that the first such word can be
// named.
void RefuseLeftovers(const CLI::App& app)
{
    const std::string text = LeftoverText(app);
    if (!text.empty())
        throw CommandLineError(text);
}

// The tool and the subcommand given, in the order the parser works through
// their options.
std::vector<const CLI::App*> ParsedApps(const CLI::App& app)
{
    std::vector<const CLI::App*> apps{&app};
    for (size_t i = 0; i < apps.size(); ++i) {
        for (const CLI::App* sub : apps[i]->get_subcommands())
            apps.push_back(sub);
    }
    return apps;
}

// Given more often than it may be: the parser refuses such an option when its
// results are reduced, before its callback.
const CLI::Option* OptionGivenTooOften(const std::vector<const CLI::App*>& apps)
{
    for (const CLI::App* app : apps) {
        for (const CLI::Option* option : app->get_options()) {
            const size_t most = static_cast<size_t>(std::max(option->get_items_expected_max(), 1));
            if (option->get_multi_option_policy() == CLI::MultiOptionPolicy::Throw && option->count() > most)
                return option;
        }
    }
    return nullptr;
}

// An option short of its value: the parser ran out of words, so it is the
// last one ("--mcu" or "--mcu="), found where the parser looks first.
const CLI::Option* OptionWithoutValue(const std::vector<const CLI::App*>& apps, const std::string& lastWord)
{
    const std::string name = lastWord.substr(0, lastWord.find('='));
    for (auto app = apps.rbegin(); app != apps.rend(); ++app) {
        const CLI::Option* option = (*app)->get_option_no_throw(name);
        if (option != nullptr && option->get_items_expected_min() > 0)
            return option;
    }
    return nullptr;
}

// The option whose value could not be converted: callbacks run in option
// order and each is marked run before it converts, so it is the last marked.
const CLI::Option* OptionNotConverted(const std::vector<const CLI::App*>& apps)
{
    const CLI::Option* last = nullptr;
    for (const CLI::App* app : apps) {
        for (const CLI::Option* option : app->get_options()) {
            if (option->count() > 0 && option->get_callback_run())
                last = option;
        }
    }
    return last;
}

// The first option given together with one it excludes, as the parser checks.
std::string ExcludedPair(const std::vector<const CLI::App*>& apps)
{
    for (const CLI::App* app : apps) {
        for (const CLI::Option* option : app->get_options()) {
            if (option->count() == 0)
                continue;
            for (const CLI::Option* other : option->get_excludes()) {
                if (other->count() > 0)
                    return option->get_name() + ": cannot be used with " + other->get_name();
            }
        }
    }
    return std::string();
}

std::string Joined(const std::vector<std::string>& values)
{
    std::string text;
    for (const std::string& value : values)
        text += (text.empty() ? "" : ",") + value;
    return text;
}

// The parser's errors in the tool's "<item>: <cause>" form, by their kind and
// the parser's state (the option at fault); the parser's own text only for
// a kind this command line cannot cause.
std::string ParseErrorText(const CLI::App& app, const CLI::ParseError& e, const std::string& lastWord)
{
    const std::vector<const CLI::App*> apps = ParsedApps(app);
    if (dynamic_cast<const CLI::ExcludesError*>(&e)) {
        const std::string pair = ExcludedPair(apps);
        if (!pair.empty())
            return pair;
    } else if (dynamic_cast<const CLI::ArgumentMismatch*>(&e)) {
        if (const CLI::Option* option = OptionGivenTooOften(apps))
            return option->get_name() + ": given more than once";
        if (const CLI::Option* option = OptionWithoutValue(apps, lastWord))
            return option->get_name() + ": needs a value (" + option->get_type_name() + ")";
    } else if (dynamic_cast<const CLI::ConversionError*>(&e)) {
        if (const CLI::Option* option = OptionNotConverted(apps))
            return option->get_name() + ": \"" + Joined(option->results()) + "\" is not a valid value";
    } else if (dynamic_cast<const CLI::RequiredError*>(&e)) {
        // A command group given without one of its commands.
        const CLI::App* group = apps.back();
        if (group != &app && group->get_require_subcommand_min() > 0 && group->get_subcommands().empty()) {
            std::string names;
            for (const CLI::App* sub : group->get_subcommands([](const CLI::App*) { return true; }))
                names += (names.empty() ? "" : ", ") + sub->get_name();
            return group->get_name() + ": needs a command (" + names + "; see " + HelpCommand(app) + ")";
        }
    } else if (dynamic_cast<const CLI::ExtrasError*>(&e)) {
        const std::string text = LeftoverText(app);
        if (!text.empty())
            return text;
    }
    return e.what();
}

}  // namespace

namespace {

int ParseAndRun(int argc, char** argv, ConfigSession& session, bool* openWindow)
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
               "generate for a series whose IP list holds it.\n"
               "Paths are taken as the system opens them: a symbolic link's target is what changes (the link\n"
               "stays), a link that leads nowhere is named, and a relative Path in the configuration file starts\n"
               "from the folder of the file the system opens for it." +
               ConfigFileHelp(session.Place()));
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
    AddIpCommand(app, session, &exitCode);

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
        PrintError(ParseErrorText(app, e, argc > 1 ? argv[argc - 1] : ""));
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

}  // namespace

int RunCommandLine(int argc, char** argv, ConfigSession& session, bool* openWindow)
{
    const int rc = ParseAndRun(argc, argv, session, openWindow);
    if (*openWindow)
        return rc;
    // A listing or a diff that did not reach its file is no success, whatever
    // the command did.
    std::string cause;
    if (!FlushStandardOutput(&cause)) {
        PrintError("standard output: " + cause);
        return EXIT_ERROR;
    }
    return rc;
}
