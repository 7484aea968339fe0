// `ip add` puts IPs into the configuration's lists: named ones, or with
// --from-library every IP the driver library's regions name that the
// current series' list lacks, each where and as the library has it.
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/Commands.h"
#include "cli/ExitStatus.h"
#include "cli/Output.h"
#include "config/CatalogEdit.h"
#include "config/ConfigFile.h"
#include "config/ConfigFileLock.h"
#include "config/ConfigSession.h"
#include "config/DriverConfig.h"
#include "generator/LibraryIps.h"

namespace {

// CLI11 fills these fields while it parses, and RunIpAdd reads them afterwards. The names and
// series are still the raw values here, commas included. With select and deselect both false, the
// library's line decides.
struct IpAddOptions {
    std::vector<std::string> names;
    std::vector<std::string> series;
    std::string after;
    bool select = false;
    bool deselect = false;
    bool fromLibrary = false;
};

// The pieces of the values cut at their commas; an empty piece names
// nothing: false after an error naming the option.
bool SplitList(const std::string& option, const std::vector<std::string>& values, std::vector<std::string>& pieces)
{
    // The pieces of every value end up in one flat list, so "USB,CAN" and two separate arguments
    // give the same names.
    if (SplitAtCommas(values, pieces))
        return true;
    PrintError(option + ": empty name");
    return false;
}

// The separator goes in only once the text holds something: {"ZR7A1", "ALL"} with ", " gives
// "ZR7A1, ALL", and an empty list gives an empty text.
std::string Joined(const std::vector<std::string>& items, const char* separator)
{
    std::string text;
    for (const std::string& item : items)
        text += (text.empty() ? "" : separator) + item;
    return text;
}

// "added: USB to ZR7A1, ALL (series list ZR7A1), selected".
void PrintAdded(const IpAdded& added, const DriverConfig& config)
{
    std::string text = "added: " + added.name + " to " + Joined(added.lists, ", ") + " (series list " +
                       added.seriesList + ")";
    const IpEntry* table = CurrentIpTable(config);
    // A negative currentRow, or no current table, leaves the place and the selection out of the
    // line. Row 0 has nothing before it and reads "first", which also keeps the index below from
    // reaching -1; row 3 names the entry at index 2.
    if (added.currentRow >= 0 && table) {
        text += added.currentRow == 0 ? ", first" : std::string(", after ") + table[added.currentRow - 1].name;
        text += table[added.currentRow].checked ? ", selected" : ", not selected";
    }
    if (!added.listedAlready.empty())
        text += "; already in " + Joined(added.listedAlready, ", ") + ", left as it was";
    std::cout << text << '\n';
}

// Each notice line of a save as a warning line.
int RunIpAdd(ConfigSession& session, const IpAddOptions& options)
{
    std::vector<std::string> names;
    std::vector<std::string> series;
    if (!SplitList("ip add", options.names, names) || !SplitList("--series", options.series, series))
        return EXIT_ERROR;
    // Unlike the option pairs excluded at registration, this one is refused here, so the message
    // can give the reason.
    if (options.fromLibrary && !names.empty()) {
        PrintError("--from-library: cannot be used with IP names (it adds the ones the library has)");
        return EXIT_ERROR;
    }
    if (!options.fromLibrary && names.empty()) {
        PrintError("ip add: name the IPs to add, or give --from-library (see ravel_tool ip add --help)");
        return EXIT_ERROR;
    }

    // Held from load to save, as `set` holds it.
    ConfigFileLock lock(session);
    if (!LoadForCatalogChange(session, lock))
        return EXIT_ERROR;
    const ConfigLoadReport& loaded = session.LastLoadReport();
    std::string error;
    // A reference to the session's own record: assigning to it further down is what puts the
    // additions where SaveConfig finds them.
    DriverConfig& config = session.Live();
    const std::string currentSeries = CurrentIpTable(config) && config.mcuIndex < McuRowCount(config)
                                          ? config.mcus[config.mcuIndex].series
                                          : "";

    // Read for named IPs too, since their place and selection come from it. An unreadable library
    // ends the command only with --from-library, which has no other source of names; otherwise it
    // becomes a warning.
    const LibraryIpList library = LibraryIps(ConfigFolder(config));
    if (!library.done && options.fromLibrary) {
        PrintError(library.error + "; nothing was changed");
        return EXIT_ERROR;
    }
    // All or none: the live record changes only once every IP was added.
    const auto work = std::make_unique<DriverConfig>(config);
    std::vector<std::string> toAdd = names;
    if (options.fromLibrary) {
        const LibraryDifference difference = CompareLibraryWithList(library.ips, GenerationInputFrom(config));
        for (const LibraryIp& ip : difference.unlisted)
            toAdd.push_back(ip.name);
        // Returning before the save leaves the configuration file alone, and having nothing to add
        // counts as success.
        if (toAdd.empty()) {
            std::cout << "nothing to add: the list of " << currentSeries
                      << " holds every IP the library names (" << library.sourcePath << ", " << library.headerPath
                      << ")\n";
            return EXIT_OK;
        }
    }
    std::vector<IpAdded> added;
    std::vector<std::string> warnings;  // said once every IP was added
    // The index is needed to look back one name. With --after USB and the names CAN, SPI, CAN goes
    // after USB and SPI after CAN; giving USB both times would turn their order round. Without
    // --after the field is empty for each of them.
    for (size_t i = 0; i < toAdd.size(); ++i) {
        const std::string& name = toAdd[i];
        bool named = false;
        IpAddition addition = AdditionFromLibrary(library.ips, name, &named);
        addition.series = series;
        // Several after one IP keep their order.
        addition.after = options.after.empty() || i == 0 ? options.after : toAdd[i - 1];
        // Either option overrides what AdditionFromLibrary took from the library. The warning is
        // for an IP missing from a library that could be read; an unread library gets a single
        // warning after the loop instead of one per IP.
        if (options.select)
            addition.selected = true;
        else if (options.deselect)
            addition.selected = false;
        else if (!named && library.done)
            warnings.push_back("warning: " + name + ": no line of the library names it (" + library.sourcePath + ", " +
                       library.headerPath + "), so it is added not selected");
        IpAdded one;
        // Every addition goes into the same copy, so an IP can be placed after one added a round
        // earlier. A failure drops the copy, and the warnings gathered so far are not printed.
        if (!AddIp(*work, addition, &one, &error)) {
            PrintError(error + "; nothing was changed");
            return EXIT_ERROR;
        }
        added.push_back(std::move(one));
    }
    if (!library.done && !options.select && !options.deselect)
        warnings.push_back("warning: " + library.error + "; the IPs go at the end of the lists, not selected");
    for (const std::string& warning : warnings)
        PrintError(warning);
    // SaveConfig is given no record and works on the session's, so the copy has to be assigned
    // before the call.
    config = *work;

    std::string notice;
    if (!session.SaveConfig(&error, &notice)) {
        PrintError(error);
        return EXIT_ERROR;
    }
    PrintSaveNotice(loaded.file, notice);
    // Printed after the save has succeeded, so no "added" line appears for an IP that did not
    // reach the file.
    for (const IpAdded& one : added)
        PrintAdded(one, config);
    std::cout.flush();
    return EXIT_OK;
}

}  // namespace

void AddIpAddCommand(CLI::App& ip, ConfigSession& session, int* exitCode)
{
    // CLI11 keeps references to these fields and writes them during the parse, after this function
    // has returned. The callback's copy of the shared pointer keeps them alive until then.
    auto options = std::make_shared<IpAddOptions>();
    CLI::App* add = ip.add_subcommand("add", "Add IPs to the configuration's lists, or adopt those the library has");
    add->footer(
        "Each IP goes into the list of each series it is available on and into ALL's list, every row with that\n"
        "series list: by default the current series. It is placed where the library's regions have it (after\n"
        "the IP before it there that the list holds), else at the end, and selected as the library's line has\n"
        "it: an active line selected, a commented-out one (or none) not.\n"
        "--from-library adds every IP whose lines the library's regions hold and the current series' list\n"
        "lacks, in the library's order (\"ravel_tool list\" names them); a following generate on the unchanged\n"
        "library then writes nothing.\n"
        "Names match without regard to case. On any error nothing is saved (exit status 2).");
    add->add_option("IP", options->names, "the IPs to add (commas also part names)")->type_name("IP");
    add->add_option("--series", options->series, "the series the IPs are available on (default: the current one)")
        ->type_name("SERIES,...");
    CLI::Option* after =
        add->add_option("--after", options->after, "place them after this IP instead of where the library has them")
            ->type_name("IP");
    CLI::Option* select = add->add_flag("--select", options->select, "select them, whatever the library's lines say");
    CLI::Option* deselect =
        add->add_flag("--deselect", options->deselect, "leave them unselected, whatever the library's lines say");
    // Refused while parsing, so RunIpAdd can test select first without hiding a deselect.
    select->excludes(deselect);
    CLI::Option* fromLibrary = add->add_flag(
        "--from-library", options->fromLibrary, "add every IP the library names that the current series' list lacks");
    // --from-library takes each place from the library, which a fixed starting IP would
    // contradict.
    fromLibrary->excludes(after);
    // The session is captured by reference and exitCode as a pointer, so both must outlive the
    // parse that runs this callback. The status is handed over through exitCode because a CLI11
    // callback returns nothing.
    add->callback([options, &session, exitCode]() { *exitCode = RunIpAdd(session, *options); });
}
