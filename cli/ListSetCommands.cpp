// `list` shows the configuration; `set` changes it with the window's rules and
// saves it.
#include <algorithm>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "cli/Commands.h"
#include "cli/ExitStatus.h"
#include "cli/LibraryReport.h"
#include "cli/Output.h"
#include "config/DriverConfig.h"
#include "config/SelectionRules.h"
#include "config/ConfigFile.h"
#include "config/ConfigSession.h"
#include "generator/Generate.h"
#include "platform/Platform.h"

namespace {

struct IpLine {
    std::string name;
    bool available;
    bool selected;
    int index;  // number in the generated files, -1 when not selected
};

std::vector<IpLine> IpLines(const DriverConfig& config, int table)
{
    std::vector<IpLine> lines;
    int next = 0;
    const int rows = IpRowCount(config, table);
    for (int i = 0; i < rows; ++i) {
        const IpEntry& row = config.ipTables[table][i];
        const bool selected = IsSelectedIp(row) != 0;
        lines.push_back({row.name, row.available != 0, selected, selected ? next++ : -1});
    }
    return lines;
}

int FindIpRow(const DriverConfig& config, const std::string& name)
{
    const int rows = CurrentIpRowCount(config);
    const IpEntry* table = CurrentIpTable(config);
    for (int i = 0; i < rows; ++i) {
        if (EqualNoCase(table[i].name, name))
            return i;
    }
    return -1;
}

// Why an IP name names no row: the file may list it all the same, beyond
// what can be held (a name is never cut to find a row).
std::string NoSuchIp(const std::string& name, const std::string& series, const std::vector<ConfigNotHeld>& notHeld)
{
    for (const ConfigNotHeld& item : notHeld) {
        if (EqualNoCase(item.series, series) && EqualNoCase(item.name, name))
            return name + ": listed for series " + series +
                   " in the configuration file, but ravel_tool cannot hold it (see the warning above)";
    }
    if (name.size() >= NAME_SIZE)
        return name + ": no such IP on series " + series + " (an IP name has at most " +
               std::to_string(NAME_SIZE - 1) + " characters; this one has " + std::to_string(Utf8Length(name)) + ")";
    return name + ": no such IP on series " + series;
}

// "<file>: warning: <text>", for editors and CI to pick up.
void PrintWarning(const std::string& file, const std::string& text)
{
    PrintLine(file + ": warning: " + text);
}

// Tells what the user must know about the file just loaded: that it was not
// understood (in one line, with goingOn saying what the command does about
// it), or the lines read all the same. False after an error that ends the
// command.
bool ReportLoad(const ConfigLoadReport& loaded, const std::string& goingOn)
{
    if (!loaded.understood) {
        PrintWarning(loaded.file, "not understood (" + loaded.problem + ")" + goingOn);
    } else {
        for (const std::string& warning : loaded.warnings)
            PrintLine(warning);
    }
    if (!loaded.error.empty()) {
        PrintError(loaded.error);
        return false;
    }
    return true;
}

std::string PadRight(const std::string& text, size_t width)
{
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

std::string PadLeft(const std::string& text, size_t width)
{
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

void PrintListText(const DriverConfig& config, int table, const ConfigPlace& place, const ConfigLoadReport& loaded)
{
    std::ostream& out = std::cout;
    out << "Configuration: " << place.file << '\n';
    const std::string note = ConfigPlaceNote(place);
    if (!note.empty())
        out << "               (" << note << ")\n";
    out << "Folder:        " << (config.folder[0] ? config.folder : "none set (use set --folder)") << '\n';
    out << "Current MCU:   " << config.mcuName << '\n';

    size_t seriesWidth = 6;
    for (int m = 0; m < McuRowCount(config); ++m)
        seriesWidth = std::max(seriesWidth, std::string(config.mcus[m].series).size());
    out << "\nMCU series:\n";
    out << "    " << PadRight("Series", seriesWidth) << "  Parts\n";
    for (int m = 0; m < McuRowCount(config); ++m) {
        out << (m == config.mcuIndex ? "  * " : "    ") << PadRight(config.mcus[m].series, seriesWidth) << "  "
            << config.mcus[m].parts << '\n';
    }

    const std::vector<IpLine> lines = IpLines(config, table);
    size_t nameWidth = 2;
    for (const IpLine& line : lines)
        nameWidth = std::max(nameWidth, line.name.size());
    out << "\nIPs of " << config.mcus[table].series << ":\n";
    out << "    Index  " << PadRight("IP", nameWidth) << "  Available  Selected\n";
    for (const IpLine& line : lines) {
        out << "    " << PadLeft(line.index >= 0 ? std::to_string(line.index) : "-", 5) << "  "
            << PadRight(line.name, nameWidth) << "  " << PadRight(line.available ? "yes" : "no", 9) << "  "
            << (line.selected ? "yes" : "no") << '\n';
    }
    PrintLibraryText(out, config, table, loaded, place.file);
    out.flush();
}

// The part names of a parts text ("KQ4410;KQ4460"), without the blanks
// around each and without empty pieces.
nlohmann::ordered_json PartNames(const std::string& parts)
{
    nlohmann::ordered_json names = nlohmann::ordered_json::array();
    size_t start = 0;
    while (start <= parts.size()) {
        size_t end = parts.find(';', start);
        if (end == std::string::npos)
            end = parts.size();
        const size_t first = parts.find_first_not_of(" \t", start);
        if (first != std::string::npos && first < end) {
            const size_t last = parts.find_last_not_of(" \t", end - 1);
            names.push_back(parts.substr(first, last + 1 - first));
        }
        start = end + 1;
    }
    return names;
}

// The layout is described by docs/list.schema.json; LIST_JSON_SCHEMA goes up
// when a key goes away or changes its meaning, not when one is added.
constexpr int LIST_JSON_SCHEMA = 1;

void PrintListJson(const DriverConfig& config, int table, const std::string& configFile, const ConfigLoadReport& loaded)
{
    nlohmann::ordered_json doc;
    doc["schema"] = LIST_JSON_SCHEMA;
    doc["config"] = configFile;
    doc["folder"] = config.folder;
    doc["current"] = config.mcuName;
    doc["mcu"] = config.mcus[table].series;
    nlohmann::ordered_json series = nlohmann::ordered_json::array();
    for (int m = 0; m < McuRowCount(config); ++m)
        series.push_back({{"code", config.mcus[m].series}, {"parts", PartNames(config.mcus[m].parts)}});
    doc["series"] = series;
    nlohmann::ordered_json ips = nlohmann::ordered_json::array();
    for (const IpLine& line : IpLines(config, table)) {
        nlohmann::ordered_json ip;
        ip["name"] = line.name;
        ip["available"] = line.available;
        ip["selected"] = line.selected;
        ip["index"] = line.index >= 0 ? nlohmann::ordered_json(line.index) : nlohmann::ordered_json(nullptr);
        ips.push_back(ip);
    }
    doc["ips"] = ips;
    doc["library"] = LibraryJson(config, table, loaded, configFile);
    // Paths are bytes; a text that is not UTF-8 must not abort the listing.
    std::cout << doc.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << std::endl;
}

struct ListOptions {
    std::string mcu;
    bool json = false;
    CLI::Option* mcuOption = nullptr;
};

int RunList(ConfigSession& session, const ListOptions& options)
{
    std::string error;
    // Listing only reads (the completion runs it on every TAB): with no file
    // yet, the first-run values are shown and nothing is written.
    session.LoadConfig(&error, ConfigLoadMode::ReadOnly);
    const ConfigLoadReport& loaded = session.LastLoadReport();
    if (!ReportLoad(loaded, "; listing what could be read"))
        return EXIT_ERROR;
    const DriverConfig& config = session.Live();
    int table = config.mcuIndex;
    if (options.mcuOption->count() > 0 && (table = FindSeriesOrComplain(config, options.mcu)) < 0)
        return EXIT_ERROR;
    const ConfigPlace place = session.Place();
    if (options.json)
        PrintListJson(config, table, place.file, loaded);
    else
        PrintListText(config, table, place, loaded);
    return EXIT_OK;
}

struct SetOptions {
    std::string folder;
    std::string mcu;
    std::vector<std::string> select;
    std::vector<std::string> deselect;
    bool all = false;
    bool none = false;
    CLI::Option* folderOption = nullptr;
    CLI::Option* mcuOption = nullptr;
};

// The IP names of an option's values, each value cut at its commas. An empty
// name ("--select ''" or "GPIO,,UART") names no IP: false after an error
// naming the option.
bool SplitIpNames(const char* option, const std::vector<std::string>& values, std::vector<std::string>& names)
{
    if (SplitAtCommas(values, names))
        return true;
    PrintError(std::string(option) + ": empty IP name");
    return false;
}

// Applies the changes to the live configuration; false after an error naming
// the item, with nothing saved.
bool ApplySet(const SetOptions& options, DriverConfig& config, const std::vector<ConfigNotHeld>& notHeld)
{
    if (options.folderOption->count() > 0) {
        const std::string folder = AbsoluteFromWorkingFolder(options.folder);
        if (options.folder.empty()) {
            PrintError("--folder: empty folder name");
            return false;
        }
        if (!PathExists(folder)) {
            const std::string broken = BrokenLinkText(folder);
            PrintError(broken.empty() ? options.folder + ": no such folder" : broken);
            return false;
        }
        if (!IsDirectory(folder)) {
            PrintError(options.folder + ": " + NoLibraryCause(folder));
            return false;
        }
        std::string why;
        if (!SetConfigFolder(config, folder, &why)) {
            PrintError(why);
            return false;
        }
    }
    if (options.mcuOption->count() > 0) {
        const int index = FindSeriesOrComplain(config, options.mcu);
        if (index < 0)
            return false;
        SelectMcu(config, index);
    }
    if (options.all)
        ApplySelectAll(config, 1);
    else if (options.none)
        ApplySelectAll(config, 0);

    const std::string series = config.mcus[config.mcuIndex].series;
    std::vector<std::string> select;
    std::vector<std::string> deselect;
    if (!SplitIpNames("--select", options.select, select) || !SplitIpNames("--deselect", options.deselect, deselect))
        return false;
    for (const std::string& name : select) {
        const int row = FindIpRow(config, name);
        if (row < 0) {
            PrintError(NoSuchIp(name, series, notHeld));
            return false;
        }
        if (CurrentIpTable(config)[row].available == 0) {
            PrintError(name + ": not available on series " + series);
            return false;
        }
        ToggleIp(config, row, 1);
    }
    for (const std::string& name : deselect) {
        const int row = FindIpRow(config, name);
        if (row < 0) {
            PrintError(NoSuchIp(name, series, notHeld));
            return false;
        }
        ToggleIp(config, row, 0);
    }
    return true;
}

int RunSet(ConfigSession& session, const SetOptions& options)
{
    std::string error;
    // Held from load to save: another ravel_tool changing the file meanwhile
    // would have its change overwritten.
    ConfigFileLock lock(session);
    if (!lock.Acquire(session.FilePath(), &error)) {
        PrintError(error + "; nothing was changed");
        return EXIT_ERROR;
    }
    // Nothing reaches the disk before every change has been accepted, not
    // even a first-run file.
    session.LoadConfig(&error, ConfigLoadMode::ReadOnly);
    const ConfigLoadReport& loaded = session.LastLoadReport();
    // A file that was not understood is named in one line: the save's notice
    // when it is saved anew (with the backup's name), else the load's warning.
    const bool notUnderstood = !loaded.understood && loaded.error.empty();
    // A Path that named no folder is what --folder replaces.
    const bool folderReplaced = loaded.folderUnread && options.folderOption->count() > 0;
    if (folderReplaced) {
        ConfigLoadReport rest = loaded;
        rest.error.clear();
        ReportLoad(rest, "");
        const std::string prefix = loaded.file + ": ";
        const bool named = loaded.error.compare(0, prefix.size(), prefix) == 0;
        PrintWarning(loaded.file, (named ? loaded.error.substr(prefix.size()) : loaded.error) + "; --folder replaces it");
    }
    if (!notUnderstood && !folderReplaced && !ReportLoad(loaded, ""))
        return EXIT_ERROR;
    const auto asLoaded = std::make_unique<DriverConfig>(session.Live());
    if (!ApplySet(options, session.Live(), loaded.notHeld)) {
        if (notUnderstood)
            ReportLoad(loaded, "; nothing was changed");
        return EXIT_ERROR;
    }
    // A folder without a library is saved as asked (its files may come
    // later, from a checkout or a drive not mounted now), but not in silence.
    std::string noLibrary;
    if (options.folderOption->count() > 0) {
        const std::string folder = AbsoluteFromWorkingFolder(options.folder);
        if (ResolveDriverFolder(folder).empty())
            noLibrary = "warning: " + options.folder + ": " + NoLibraryCause(folder);
    }
    // As generation leaves unchanged files alone. What the load itself made
    // of the file (a saved series that names no row) is no change of ours.
    if (loaded.existed && (!session.IsConfigDirty() || !IsConfigDirty(session.Live(), *asLoaded))) {
        if (notUnderstood)
            ReportLoad(loaded, "; nothing was changed, so it was left as it is");
        if (!noLibrary.empty())
            PrintError(noLibrary + "; the configuration names it already");
        return EXIT_OK;
    }
    std::string notice;
    if (!session.SaveConfig(&error, &notice)) {
        if (notUnderstood)
            ReportLoad(loaded, "; nothing was changed");
        PrintError(error);
        return EXIT_ERROR;
    }
    if (!noLibrary.empty())
        PrintError(noLibrary + "; saved anyway");
    if (!notice.empty()) {
        PrintSaveNotice(loaded.file, notice);
    } else if (notUnderstood) {
        ReportLoad(loaded, "");
    }
    return EXIT_OK;
}

}  // namespace

void AddListCommand(CLI::App& app, ConfigSession& session, int* exitCode)
{
    auto options = std::make_shared<ListOptions>();
    CLI::App* list = app.add_subcommand(
        "list", "Show the driver folder, the MCU series and the IPs of the current (or given) series");
    options->mcuOption =
        list->add_option("--mcu", options->mcu, "list the IPs of this series instead of the current one")
            ->type_name("SERIES");
    list->add_flag("--json", options->json, "print one JSON object");
    list->callback([options, &session, exitCode]() { *exitCode = RunList(session, *options); });
}

void AddSetCommand(CLI::App& app, ConfigSession& session, int* exitCode)
{
    auto options = std::make_shared<SetOptions>();
    CLI::App* set = app.add_subcommand("set", "Change the configuration and save it");
    set->footer("Applied in this order: --folder, --mcu, --all or --none, --select, --deselect.\n"
                "Series and IP names match without regard to case. On any error nothing is saved.");
    options->folderOption =
        set->add_option("--folder", options->folder, "driver library folder (relative to the working folder)")
            ->type_name("DIR");
    options->mcuOption =
        set->add_option("--mcu", options->mcu, "make this series current; selections apply to it")
            ->type_name("SERIES");
    CLI::Option* all = set->add_flag("--all", options->all, "select every IP available on the series");
    CLI::Option* none = set->add_flag("--none", options->none, "deselect every IP");
    all->excludes(none);
    // Commas are cut in ApplySet, which names an empty piece instead of dropping it.
    set->add_option("--select", options->select, "select these IPs")
        ->type_name("IP");
    set->add_option("--deselect", options->deselect, "deselect these IPs")
        ->type_name("IP");
    set->callback([options, &session, exitCode]() { *exitCode = RunSet(session, *options); });
}
