#include "cli/CommandLine.h"

#include <algorithm>
#include <cstring>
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

// An explicit --config that names nothing: an error, not a first run;
// except for `set` (`creates`), the command that writes a configuration,
// which makes a file that is not there yet in a folder that is.
void ApplyConfigOption(ConfigSession& session, const CLI::Option& option, const std::string& path, bool creates)
{
    if (option.count() > 0) {
        if (path.empty())
            throw CommandLineError("--config: empty file name");
        if (!PathExists(path)) {
            const std::string broken = BrokenLinkText(path);
            if (!broken.empty())
                throw CommandLineError(broken);
            const std::string folder = RemoveLastComponent(AbsoluteFromWorkingFolder(path));
            if (!creates)
                throw CommandLineError(path + ": " + NoSuchFileText());
            if (!IsDirectory(folder))
                throw CommandLineError(path + ": " + NoSuchFileText() + " (nor its folder, " + folder + ")");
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

// The command given ("ravel_tool ip remove"), down its command groups.
std::string CommandText(const CLI::App& app)
{
    std::string text = "ravel_tool";
    for (auto used = app.get_subcommands(); !used.empty(); used = used.front()->get_subcommands())
        text += " " + used.front()->get_name();
    return text;
}

std::string HelpCommand(const CLI::App& app)
{
    return CommandText(app) + " --help";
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

// What a command given lacks: its command (of a group such as `ip`), an
// argument or a required option; empty when it lacks none.
std::string MissingText(const CLI::App& app, const std::vector<const CLI::App*>& apps)
{
    const std::string see = " (see " + HelpCommand(app) + ")";
    for (const CLI::App* parsed : apps) {
        if (parsed->get_require_subcommand_min() > 0 && parsed->get_subcommands().empty()) {
            const std::vector<std::string> left = app.remaining(true);
            if (!left.empty() && !left.front().empty() && left.front()[0] != '-')
                return left.front() + ": unknown command" + see;
            std::string names;
            const auto subs = const_cast<CLI::App*>(parsed)->get_subcommands([](CLI::App*) { return true; });
            for (size_t i = 0; i < subs.size(); ++i)
                names += (i == 0 ? "" : i + 1 == subs.size() ? " or " : ", ") + subs[i]->get_name();
            return CommandText(app).substr(std::strlen("ravel_tool ")) + ": needs a command: " + names + see;
        }
    }
    // An unknown option or a word too many says more than what is missing.
    const std::string left = LeftoverText(app);
    if (!left.empty())
        return left;
    for (const CLI::App* parsed : apps) {
        for (const CLI::Option* option : parsed->get_options()) {
            if (!option->get_required() || option->count() > 0)
                continue;
            if (option->get_positional() && option->get_lnames().empty())
                return CommandText(app).substr(std::strlen("ravel_tool ")) + ": needs " + option->get_name() + see;
            return option->get_name() + ": required" + see;
        }
    }
    return std::string();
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
        const std::string text = MissingText(app, apps);
        if (!text.empty())
            return text;
    } else if (dynamic_cast<const CLI::ExtrasError*>(&e)) {
        const std::string text = LeftoverText(app);
        if (!text.empty())
            return text;
    }
    return e.what();
}

}  // namespace

CLI::App* IpGroup(CLI::App& app)
{
    for (CLI::App* sub : app.get_subcommands([](CLI::App* s) { return s->get_name() == "ip"; }))
        return sub;
    CLI::App* group = app.add_subcommand("ip", "Change the configuration's IPs (in the IP lists of every series)");
    group->require_subcommand(1);
    // The tool's footer is about the whole tool.
    group->footer("");
    return group;
}

namespace {

int ParseAndRun(int argc, char** argv, ConfigSession& session, bool* openWindow, bool* terminal)
{
    *openWindow = false;
    *terminal = false;
    CLI::App app{"Configures the peripheral-driver layer of a microcontroller library.\n"
                 "Without a subcommand, opens the window; without a display (DISPLAY and WAYLAND_DISPLAY\n"
                 "unset) and with a terminal on standard input and output, the terminal window.",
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
                       "configuration file to use instead of the one beside the executable (must exist, but for set, which makes it)")
            ->type_name("FILE");

    AddListCommand(app, session, &exitCode);
    AddSetCommand(app, session, &exitCode);
    AddGenerateCommand(app, session, &exitCode);
    AddIpCommand(app, session, &exitCode);
    AddCatalogCommands(app, session, &exitCode);
    CLI::App* tui = app.add_subcommand("tui", "Open the window in this terminal (also where there is a display)");
    tui->footer("The keys are on the window's bottom line; F1 shows the about box. Tab moves in the screen's\n"
                "order, Space ticks, / searches the IP list by name and n goes to the next match, Enter\n"
                "generates, Ctrl-S saves, Escape, Ctrl-C or Close asks before closing, Ctrl-Z suspends.\n"
                "Without colours (NO_COLOR set, TERM=vt100 or linux) it draws in plain ASCII:\n"
                "[x] ticked, [ ] not ticked, [-] not available on the series.");

    // Registered subcommands, and those of the command groups; each also
    // accepts --config after its name.
    std::vector<CLI::App*> subs = app.get_subcommands([](CLI::App*) { return true; });
    for (size_t i = 0; i < subs.size(); ++i) {
        subs[i]->fallthrough();
        for (CLI::App* nested : subs[i]->get_subcommands([](CLI::App*) { return true; }))
            subs.push_back(nested);
    }

    // Runs after parsing and before any subcommand, also when there is none
    // (the window then opens with that file).
    app.parse_complete_callback([&]() {
        RefuseLeftovers(app);
        ApplyConfigOption(session, *configOption, configPath, app.got_subcommand("set"));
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

    if (app.get_subcommands().empty() || tui->parsed()) {
        *openWindow = true;
        *terminal = tui->parsed();
        return EXIT_OK;
    }
    return exitCode;
}

}  // namespace

int RunCommandLine(int argc, char** argv, ConfigSession& session, bool* openWindow, bool* terminal)
{
    const int rc = ParseAndRun(argc, argv, session, openWindow, terminal);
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
