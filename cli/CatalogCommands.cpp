// The catalog commands: `ip remove`, `ip rename`, `ip series`, and `series
// add`, `series remove`, `series parts`. Each is one change of the
// configuration (config/CatalogChange.h), saved once under the file's lock
// as `set` saves.
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/Commands.h"
#include "cli/ExitStatus.h"
#include "cli/Output.h"
#include "config/CatalogChange.h"
#include "config/ConfigFile.h"
#include "config/ConfigSession.h"
#include "config/DriverConfig.h"

namespace {

// Makes the change on the record; false with "<item>: <cause>" in *error.
// *notes are said after the save.
using CatalogChangeFn = std::function<bool(DriverConfig& config, const std::vector<ConfigNotHeld>& notHeld,
                                           CatalogFileEdits& edits, std::vector<std::string>& notes,
                                           std::string* error)>;

// Runs one catalog command from start to end: loads the configuration, lets `change` edit the
// session's live record in place, and saves once when something differs. The callers pass only the
// edit and hand the returned status to *exitCode. `change` must put its cause in *error before
// returning false, since that text is what the user sees.
int RunCatalogChange(ConfigSession& session, const CatalogChangeFn& change)
{
    // Held from load to save, as `set` holds it.
    ConfigFileLock lock(session);
    if (!LoadForCatalogChange(session, lock))
        return EXIT_ERROR;
    const ConfigLoadReport& loaded = session.LastLoadReport();
    std::string error;
    // The copy is taken before `change` runs, because the change edits session.Live() directly and
    // nothing else here keeps the loaded state. It lives on the heap because the record holds
    // every IP table in full, 16 tables of 256 rows with fixed-size texts.
    const auto asLoaded = std::make_unique<DriverConfig>(session.Live());
    // Filled by the change and handed to the save. An entry in it forces a save even when the
    // record's bytes are equal, and so does a configuration file that did not exist when it was
    // loaded.
    CatalogFileEdits edits;
    std::vector<std::string> notes;
    // With several names, the first ones may already be changed in the live record when a later
    // one fails. Returning before SaveConfig is what keeps the file as it was, so no path may save
    // after `change` has returned false.
    if (!change(session.Live(), loaded.notHeld, edits, notes, &error)) {
        PrintError(error + "; nothing was changed");
        return EXIT_ERROR;
    }
    // Byte for byte: a new letter case is a change here.
    if (loaded.existed && edits.Empty() && std::memcmp(&session.Live(), asLoaded.get(), sizeof(DriverConfig)) == 0)
        return EXIT_OK;
    std::string notice;
    if (!session.SaveConfig(&error, &notice, &edits)) {
        PrintError(error + "; nothing was changed");
        return EXIT_ERROR;
    }
    PrintSaveNotice(loaded.file, notice);
    // Said only once the save has succeeded, since the notes describe the new state as a fact.
    // They go through PrintError although the command ends with EXIT_OK. A run that found nothing
    // to save has returned earlier and says none of them.
    for (const std::string& note : notes)
        PrintError(note);
    return EXIT_OK;
}

// The names of an argument's values, each value cut at its commas; an empty
// piece is an error naming what it is.
bool SplitNames(const std::string& what, const std::vector<std::string>& values, std::vector<std::string>& names,
                std::string* error)
{
    // "ZR7A1,ZR5A1" as one value and the same two codes as two values give the same names.
    // "ZR7A1,,ZR5A1" holds an empty piece, so the whole command fails with `what` in front of the
    // message, as in "--add: empty name".
    if (SplitAtCommas(values, names))
        return true;
    *error = what + ": empty name";
    return false;
}

// The IP's name as the first list that holds it spells it.
std::string IpNameAsListed(const DriverConfig& config, const std::string& name)
{
    // Goes through the lists in table order and ignores letter case, so if the first list that has
    // the IP spells it UART0, an argument of uart0 comes back as UART0.
    for (int t = 0; t < McuRowCount(config); ++t) {
        for (int i = 0; i < IpRowCount(config, t); ++i) {
            if (EqualNoCase(config.ipTables[t][i].name, name))
                return config.ipTables[t][i].name;
        }
    }
    // No list holds the name: it goes back as typed, and it is left to the caller's own change to
    // accept or refuse it.
    return name;
}

// The option structs of this file are filled by CLI11 during parsing, after the function that
// registered them has returned. They are therefore held by shared_ptr, and each command's callback
// captures that pointer by value to keep the fields alive.
struct IpRemoveOptions {
    std::vector<std::string> names;
};

struct IpRenameOptions {
    std::string from;
    std::string to;
};

// Holds the values as typed, commas included; the callback splits them. A vector stays empty when
// its option was not given.
struct IpSeriesOptions {
    std::vector<std::string> names;
    std::vector<std::string> set;
    std::vector<std::string> add;
    std::vector<std::string> remove;
};

// `like` stays empty without --like and is passed to AddSeries in that state.
struct SeriesAddOptions {
    std::string code;
    std::string parts;
    std::string like;
};

struct SeriesRemoveOptions {
    std::string code;
};

struct SeriesPartsOptions {
    std::string code;
    std::string parts;
};

// Only registers the commands; the work happens in the callbacks during parsing. These keep a
// reference to `session` and the pointer `exitCode`, so both must outlive the parse.
void AddIpCommands(CLI::App& app, ConfigSession& session, int* exitCode)
{
    CLI::App* ip = IpGroup(app);

    auto remove = std::make_shared<IpRemoveOptions>();
    CLI::App* removeCommand = ip->add_subcommand("remove", "Remove IPs from the list of every series");
    removeCommand->add_option("IP", remove->names, "the IPs to remove (names match without regard to case)")
        ->required()
        ->type_name("");
    removeCommand->callback([remove, &session, exitCode]() {
        *exitCode = RunCatalogChange(session, [&](DriverConfig& config, const std::vector<ConfigNotHeld>& notHeld,
                                                  CatalogFileEdits&, std::vector<std::string>&, std::string* error) {
            std::vector<std::string> names;
            if (!SplitNames("ip remove", remove->names, names, error))
                return false;
            // The names are one change: the first that cannot be removed ends the command before
            // the save, so the file loses either all of them or none.
            for (const std::string& name : names) {
                if (!RemoveIp(config, name, notHeld, error))
                    return false;
            }
            return true;
        });
    });

    auto rename = std::make_shared<IpRenameOptions>();
    CLI::App* renameCommand = ip->add_subcommand("rename", "Rename an IP in the list of every series");
    renameCommand->footer("The IP keeps its place, selection and series list. The library's lines of the old name\n"
                          "are no longer ravel_tool's own: the next generate names them, and generate --force\n"
                          "replaces them by those of the new name.");
    renameCommand->add_option("OLD", rename->from, "the IP's name now")->required()->type_name("");
    renameCommand->add_option("NEW", rename->to, "its new name (a C identifier)")->required()->type_name("");
    renameCommand->callback([rename, &session, exitCode]() {
        *exitCode = RunCatalogChange(session, [&](DriverConfig& config, const std::vector<ConfigNotHeld>& notHeld,
                                                  CatalogFileEdits& edits, std::vector<std::string>& notes,
                                                  std::string* error) {
            // Looked up before RenameIp, because afterwards the lists no longer hold the old name.
            // The note needs the spelling of the list, which may differ in case from what the user
            // typed.
            const std::string old = IpNameAsListed(config, rename->from);
            if (!RenameIp(config, rename->from, rename->to, notHeld, &edits, error))
                return false;
            // The note depends on RenameIp having recorded a rename in `edits`, not merely on its
            // success.
            if (!edits.renamedIps.empty())
                notes.push_back("IP " + old + " is now " + rename->to + ": lines of " + old +
                                " in the library's regions are no longer ravel_tool's own; the next generate names "
                                "them, and generate --force replaces them by those of " + rename->to);
            return true;
        });
    });

    auto series = std::make_shared<IpSeriesOptions>();
    CLI::App* seriesCommand =
        ip->add_subcommand("series", "Set the series IPs are available on, in every list at once");
    seriesCommand->footer("Give one of --set, --add and --remove (--add and --remove together are one change).\n"
                          "Each takes series codes of the configuration, several at once as ZR7A1,ZR5A1.\n"
                          "An IP that becomes available on a series is not selected there (use set --select).");
    seriesCommand->add_option("IP", series->names, "the IPs to change")->required()->type_name("");
    // TakeAll joins repeated options, so --set ZR7A1 --set ZR5A1 ends up as the same list as --set
    // ZR7A1,ZR5A1.
    CLI::Option* setOption = seriesCommand->add_option("--set", series->set, "make this the whole series list")
                                 ->type_name("SERIES")
                                 ->expected(1)
                                 ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    CLI::Option* addOption = seriesCommand->add_option("--add", series->add, "add these series to the list")
                                 ->type_name("SERIES")
                                 ->expected(1)
                                 ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    CLI::Option* removeOption =
        seriesCommand->add_option("--remove", series->remove, "take these series out of the list")
            ->type_name("SERIES")
            ->expected(1)
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    // The parser refuses --set beside --add or --remove, so the callback never has to combine
    // them. No such rule is set between --add and --remove, which may come together.
    setOption->excludes(addOption);
    setOption->excludes(removeOption);
    seriesCommand->callback([series, setOption, addOption, removeOption, &session, exitCode]() {
        // Excluding options does not make one of them required, so that is checked here, before
        // the configuration is locked or loaded.
        if (setOption->count() + addOption->count() + removeOption->count() == 0) {
            PrintError("ip series: give --set, --add or --remove (see ravel_tool ip series --help)");
            *exitCode = EXIT_ERROR;
            return;
        }
        *exitCode = RunCatalogChange(session, [&](DriverConfig& config, const std::vector<ConfigNotHeld>&,
                                                  CatalogFileEdits&, std::vector<std::string>&, std::string* error) {
            std::vector<std::string> names, set, add, remove;
            // All four arguments are split before the first IP is touched, so a malformed list is
            // reported ahead of any change.
            if (!SplitNames("ip series", series->names, names, error) || !SplitNames("--set", series->set, set, error) ||
                !SplitNames("--add", series->add, add, error) || !SplitNames("--remove", series->remove, remove, error))
                return false;
            for (const std::string& name : names) {
                if (setOption->count() > 0 && !SetIpSeries(config, name, set, SeriesListChange::Set, error))
                    return false;
                // Adding comes before removing. For an IP listed for ZR7A1 only, --add ZR5A1
                // --remove ZR7A1 passes through both codes to ZR5A1, and the list is not emptied
                // in between.
                if (!add.empty() && !SetIpSeries(config, name, add, SeriesListChange::Add, error))
                    return false;
                if (!remove.empty() && !SetIpSeries(config, name, remove, SeriesListChange::Remove, error))
                    return false;
            }
            return true;
        });
    });
}

void AddSeriesCommands(CLI::App& app, ConfigSession& session, int* exitCode)
{
    CLI::App* group = app.add_subcommand("series", "Change the configuration's MCU series");
    // `series` alone does nothing, so the parser demands exactly one of its subcommands.
    group->require_subcommand(1);
    // A CLI11 subcommand starts with its parent's footer. Clearing it keeps the application's text
    // out of this group's help, and `parts`, which sets no footer, inherits the empty one.
    group->footer("");

    auto add = std::make_shared<SeriesAddOptions>();
    CLI::App* addCommand = group->add_subcommand("add", "Add a series, with its parts and its IP list");
    addCommand->footer(
        "The series goes before ALL. With --like, its IP list is a copy of that series' list (the same\n"
        "IPs, order and selection), and every IP available there becomes available on the new series\n"
        "(the code is added to its series list in every list). Without --like, the list holds every IP\n"
        "the catalog knows (the ALL list's), none of them available unless its series list names the\n"
        "code already: make them available with ip series IP... --add CODE.");
    addCommand->add_option("CODE", add->code, "the new series' code, as --mcu will take it")->required()->type_name("");
    addCommand->add_option("--parts", add->parts, "its part names, separated by ';' (\"KQ4410;KQ4460\")")
        ->required()
        ->type_name("TEXT");
    addCommand->add_option("--like", add->like, "make its IP list from this series' list")->type_name("SERIES");
    addCommand->callback([add, &session, exitCode]() {
        *exitCode = RunCatalogChange(session, [&](DriverConfig& config, const std::vector<ConfigNotHeld>&,
                                                  CatalogFileEdits&, std::vector<std::string>&, std::string* error) {
            // The load report is read here, inside the change, because RunCatalogChange loads the
            // configuration just before calling it; read at registration, it would not belong to
            // this load.
            return AddSeries(config, add->code, add->parts, add->like, session.LastLoadReport().keptLists, error);
        });
    });

    auto remove = std::make_shared<SeriesRemoveOptions>();
    CLI::App* removeCommand = group->add_subcommand("remove", "Remove a series and its IP list");
    removeCommand->footer("The series' code is taken out of every IP's series list too. When it was the current\n"
                          "series, the first series becomes current.");
    removeCommand->add_option("SERIES", remove->code, "the series to remove")->required()->type_name("");
    removeCommand->callback([remove, &session, exitCode]() {
        *exitCode = RunCatalogChange(session, [&](DriverConfig& config, const std::vector<ConfigNotHeld>&,
                                                  CatalogFileEdits& edits, std::vector<std::string>& notes,
                                                  std::string* error) {
            // A real copy, since RemoveSeries may overwrite mcuName in place. If ZR7A1 was current
            // and its removal makes ZR5A1 current, the two texts differ and the note names ZR5A1;
            // removing another series leaves them equal and adds no note.
            const std::string current = config.mcuName;
            if (!RemoveSeries(config, remove->code, &edits, error))
                return false;
            if (current != config.mcuName)
                notes.push_back("the current series is now " + std::string(config.mcuName));
            return true;
        });
    });

    auto parts = std::make_shared<SeriesPartsOptions>();
    CLI::App* partsCommand = group->add_subcommand("parts", "Change the parts text of a series");
    partsCommand->add_option("SERIES", parts->code, "the series")->required()->type_name("");
    partsCommand->add_option("TEXT", parts->parts, "its part names, separated by ';'")->required()->type_name("");
    partsCommand->callback([parts, &session, exitCode]() {
        *exitCode = RunCatalogChange(session, [&](DriverConfig& config, const std::vector<ConfigNotHeld>&,
                                                  CatalogFileEdits&, std::vector<std::string>&, std::string* error) {
            // The parts text goes on whole, with its ';' separators; unlike IP names and series
            // codes it is not split at commas.
            return SetSeriesParts(config, parts->code, parts->parts, error);
        });
    });
}

}  // namespace

// *exitCode is written only when one of these commands runs, so the caller's initial value stands
// for every other command line.
void AddCatalogCommands(CLI::App& app, ConfigSession& session, int* exitCode)
{
    AddIpCommands(app, session, exitCode);
    AddSeriesCommands(app, session, exitCode);
}
