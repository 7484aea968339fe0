#include "cli/Output.h"

#include <iostream>

#include "config/ConfigFile.h"
#include "config/SelectionRules.h"
#include "platform/Text.h"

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
    // UTF-8 whatever a file or a name held, written in one piece.
    std::cerr << ShownText(line) + '\n' << std::flush;
}

void PrintError(const std::string& what)
{
    PrintLine("ravel_tool: " + what);
}

std::string ConfigLoadRefusal(const ConfigLoadReport& report, const std::string& error)
{
    if (report.understood)
        return error;
    return error + "; nothing was generated, since the selection was not read. Fix the file, or run "
                   "\"ravel_tool set\" with the settings you want to write a new one (the old one is kept as .bak)";
}
