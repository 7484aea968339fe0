/*
 * Turns the difference between the driver library and a series' IP list into listing text, JSON or
 * one-line check messages, and composes the command that adds an IP. The two listing functions
 * read the library themselves and compare it with the table they are given, which need not be the
 * current one; the check lines take a finished comparison and use the current series. Unlisted IPs
 * carry their own library lines, but missing ones are row numbers, so the comparison must come
 * from the same table, unchanged since. The load report turns those rows into lines of the
 * configuration file.
 */
#include "cli/LibraryReport.h"

#include <iostream>

#include "config/ConfigFile.h"
#include "config/ConfigSession.h"
#include "generator/GenerationInput.h"
#include "generator/IpNames.h"

namespace {

// A word of a command line as both shells take it.
std::string CommandWord(const std::string& word)
{
    // An empty word is not plain: it becomes a pair of quotes, as it would otherwise vanish from
    // the command line. USB stays bare, while "my board.ini" is quoted for its blank.
    const bool plain = !word.empty() && word.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                                               "0123456789_-+./:\\,=@") == std::string::npos;
    return plain ? word : "\"" + word + "\"";
}

// A table number outside the series rows gives an empty text instead of reading past the array.
std::string TableSeries(const DriverConfig& config, int table)
{
    return table >= 0 && table < McuRowCount(config) ? config.mcus[table].series : "";
}

// Fills in the rows and nothing else, for any table. They keep their order, so a row number the
// comparison returns is also an index into ipTables[table].
GenerationInput ListOf(const DriverConfig& config, int table)
{
    GenerationInput input;
    for (int i = 0; i < IpRowCount(config, table); ++i)
        input.rows.push_back(config.ipTables[table][i]);
    return input;
}

// The configuration file's line of row `row` of `table`, 0 when unknown.
int KeyLine(const ConfigLoadReport& loaded, int table, int row)
{
    // Both indexes are checked against the load report's own vectors, whose sizes need not match
    // the configuration's row counts.
    if (table < 0 || static_cast<size_t>(table) >= loaded.ipKeyLines.size())
        return 0;
    const std::vector<int>& lines = loaded.ipKeyLines[static_cast<size_t>(table)];
    return row >= 0 && static_cast<size_t>(row) < lines.size() ? lines[static_cast<size_t>(row)] : 0;
}

// Lines count from 1, so 0 stands for unknown and leaves the bare file name: "a.ini" with 12 gives
// "a.ini:12", with 0 "a.ini".
std::string Where(const std::string& file, int line)
{
    return line > 0 ? file + ":" + std::to_string(line) : file;
}

}  // namespace

std::string IpAddCommandText(const ConfigSession& session, const std::string& currentSeries, const std::string& name,
                             const std::string& series)
{
    std::string command = "ravel_tool";
    if (session.FileNamed())
        command += " --config " + CommandWord(session.FilePath());
    command += " ip add " + CommandWord(name);
    // `ip add` falls back to the current series, so naming that one would be redundant; case is
    // ignored, and an empty series also adds nothing.
    if (!series.empty() && !EqualNoCase(series, currentSeries))
        command += " --series " + CommandWord(series);
    return command;
}

void PrintLibraryText(std::ostream& out, const DriverConfig& config, int table, const ConfigLoadReport& loaded,
                      const std::string& configFile)
{
    const LibraryIpList library = LibraryIps(ConfigFolder(config));
    const std::string series = TableSeries(config, table);
    out << '\n';
    // An unreadable library does not fail the listing: the cause takes the place of the
    // comparison.
    if (!library.done) {
        out << "Library:       none read (" << library.error << ")\n";
        return;
    }
    const LibraryDifference difference = CompareLibraryWithList(library.ips, ListOf(config, table));
    out << "Library:       " << library.sourcePath << " and " << library.headerPath << '\n';
    if (difference.Empty()) {
        out << "               (its regions name the IPs of the list of " << series << ", no other)\n";
        return;
    }
    if (!difference.unlisted.empty()) {
        out << "\nIn the library, not in the list of " << series
            << " (ravel_tool ip add --from-library adds them):\n";
        for (const LibraryIp& ip : difference.unlisted) {
            // The IP's own flag tells how it would be added. Each line below has a flag of its
            // own, and only the commented-out ones are marked.
            out << "    " << ip.name << (ip.active ? " (active: added selected)" : " (commented out: added not selected)")
                << '\n';
            for (const LibraryIpLine& line : ip.lines)
                out << "        " << Where(line.path, line.line) << ": " << line.region
                    << (line.active ? "" : ", commented out") << '\n';
        }
    }
    if (!difference.missing.empty()) {
        out << "\nIn the list of " << series << ", with no line in the library:\n";
        for (int row : difference.missing)
            out << "    " << config.ipTables[table][row].name << "  " << Where(configFile, KeyLine(loaded, table, row))
                << '\n';
    }
}

nlohmann::ordered_json LibraryJson(const DriverConfig& config, int table, const ConfigLoadReport& loaded,
                                   const std::string& configFile)
{
    const LibraryIpList library = LibraryIps(ConfigFolder(config));
    nlohmann::ordered_json doc;
    doc["source"] = library.sourcePath;
    doc["header"] = library.headerPath;
    // Empty when the library was read. Otherwise both arrays below are empty because nothing was
    // compared, so a reader must look here before taking them for a match.
    doc["problem"] = library.done ? std::string() : library.error;
    nlohmann::ordered_json unlisted = nlohmann::ordered_json::array();
    nlohmann::ordered_json missing = nlohmann::ordered_json::array();
    if (library.done) {
        const LibraryDifference difference = CompareLibraryWithList(library.ips, ListOf(config, table));
        for (const LibraryIp& ip : difference.unlisted) {
            nlohmann::ordered_json lines = nlohmann::ordered_json::array();
            for (const LibraryIpLine& line : ip.lines)
                lines.push_back(
                    {{"file", line.path}, {"line", line.line}, {"region", line.region}, {"active", line.active}});
            unlisted.push_back({{"name", ip.name}, {"active", ip.active}, {"lines", lines}});
        }
        for (int row : difference.missing) {
            const int line = KeyLine(loaded, table, row);
            // An unknown line becomes null, so that 0 is not taken for a real line number.
            missing.push_back({{"name", config.ipTables[table][row].name},
                               {"file", configFile},
                               {"line", line > 0 ? nlohmann::ordered_json(line) : nlohmann::ordered_json(nullptr)}});
        }
    }
    doc["unlisted"] = unlisted;
    doc["missing"] = missing;
    return doc;
}

void PrintLibraryCheckLines(const LibraryDifference& difference, const DriverConfig& config,
                            const ConfigLoadReport& loaded, const std::string& configFile)
{
    const int table = config.mcuIndex;
    const std::string series = TableSeries(config, table);
    for (const LibraryIp& ip : difference.unlisted) {
        // One message per IP, placed at its first library line; front() requires that an unlisted
        // IP has at least one.
        const LibraryIpLine& first = ip.lines.front();
        std::cout << "not listed: " << Where(first.path, first.line) << ": IP " << ip.name
                  << " is in the library but not in the list of " << series << '\n';
    }
    // These rows index the current series' table, so the caller's comparison must have been made
    // with that list.
    for (int row : difference.missing) {
        std::cout << "no line: " << Where(configFile, KeyLine(loaded, table, row)) << ": IP "
                  << config.ipTables[table][row].name << " of the list of " << series
                  << " has no line in the library\n";
    }
}
