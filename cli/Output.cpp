/*
 * Turns what commands have to say into lines on stderr, and holds the checks they share before
 * they touch the configuration. Text passes through PrintLine, which flattens it to one line,
 * while PrintError first puts the tool's name in front. LoadForCatalogChange takes the lock and
 * then loads, so a true result means the session holds a file that was read under the lock,
 * understood and loaded without error.
 */
#include "cli/Output.h"

#include <iostream>

#include "config/ConfigFile.h"
#include "config/ConfigFileLock.h"
#include "config/ConfigSession.h"
#include "config/SelectionRules.h"
#include "platform/Text.h"

int FindSeriesOrComplain(const DriverConfig& config, const std::string& series)
{
    // Handled apart from the unknown series, whose message starts with the name and would start
    // with nothing here.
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
    // UTF-8 whatever a file or a name held, written in one piece.
    std::cerr << ShownText(line) + '\n' << std::flush;
}

void PrintError(const std::string& what)
{
    PrintLine("ravel_tool: " + what);
}

std::string ConfigLoadRefusal(const ConfigLoadReport& report, const std::string& error)
{
    // A file that was understood needs no advice on recovery, so its error goes out as it came.
    if (report.understood)
        return error;
    return error + "; nothing was generated, since the selection was not read. Fix the file, or run "
                   "\"ravel_tool set\" with the settings you want to write a new one (the old one is kept as .bak)";
}

bool LoadForCatalogChange(ConfigSession& session, ConfigFileLock& lock)
{
    std::string error;
    // The lock comes before the load. In the other order, another run could save between the two,
    // and this one would change a stale catalog.
    if (!lock.Acquire(session.FilePath(), &error)) {
        PrintError(error + "; nothing was changed");
        return false;
    }
    session.LoadConfig(&error, ConfigLoadMode::ReadOnly);
    const ConfigLoadReport& loaded = session.LastLoadReport();
    // Warnings go out before either refusal below, so they are seen even when the command stops.
    for (const std::string& warning : loaded.warnings)
        PrintLine(warning);
    // The catalog of a file that was not understood is not what the file
    // holds: changing it would write a catalog no one chose.
    if (!loaded.understood) {
        PrintError(loaded.file + ": not understood (" + loaded.problem +
                   "); nothing was changed (fix the file, or write a new one with \"ravel_tool set\", which keeps "
                   "this one as .bak)");
        return false;
    }
    if (!loaded.error.empty()) {
        PrintError(loaded.error + "; nothing was changed");
        return false;
    }
    return true;
}

void PrintSaveNotice(const std::string& file, const std::string& notice)
{
    const std::string prefix = file + ": ";
    size_t at = 0;
    // Each pass takes one line and moves past its line break. For "a\nb" the pieces start at 0 and
    // 2, then at becomes 4, beyond the size of 3, and the loop ends.
    while (!notice.empty() && at <= notice.size()) {
        size_t end = notice.find('\n', at);
        if (end == std::string::npos)
            end = notice.size();
        const std::string line = notice.substr(at, end - at);
        // The file name is cut off and put back with "warning: " after it, so "x.ini: text"
        // becomes "x.ini: warning: text".
        if (line.compare(0, prefix.size(), prefix) == 0)
            PrintLine(file + ": warning: " + line.substr(prefix.size()));
        else
            PrintError(line);
        at = end + 1;
    }
}

bool SplitAtCommas(const std::vector<std::string>& values, std::vector<std::string>& names)
{
    // "A,B" gives "A" from 0 and "B" from 2. A comma at the end leaves start at the value's size,
    // where substr gives an empty name, so "A," fails. Names found before the failure stay in
    // names.
    for (const std::string& value : values) {
        size_t start = 0;
        for (;;) {
            const size_t comma = value.find(',', start);
            std::string name = value.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            if (name.empty())
                return false;
            names.push_back(std::move(name));
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
    }
    return true;
}
