/*
 * Puts one new IP row into the tables of the chosen series and of ALL, in the record in memory
 * alone. AddIp first turns the series codes into table indexes and runs all the checks that can
 * refuse, and only then shifts rows, so a refusal has nothing to undo. The row's place is worked
 * out for each table separately, since the tables can hold different IPs. An index into
 * config.mcus is also the index of that series' table in config.ipTables.
 */
#include "config/CatalogEdit.h"

#include <algorithm>
#include <cstring>

#include "config/SelectionRules.h"
#include "platform/Platform.h"

namespace {

// Letter case is ignored, so adding "uart" to a list that has "UART" counts as already listed.
int FindRow(const DriverConfig& config, int table, const std::string& name)
{
    const int rows = IpRowCount(config, table);
    for (int i = 0; i < rows; ++i) {
        if (EqualNoCase(config.ipTables[table][i].name, name))
            return i;
    }
    return -1;
}

int FindInOrder(const std::vector<std::string>& order, const std::string& name)
{
    for (size_t i = 0; i < order.size(); ++i) {
        if (EqualNoCase(order[i], name))
            return static_cast<int>(i);
    }
    return -1;
}

// Where the IP goes in list `table`: after `after` when it holds it, else
// beside its neighbours in `order`, else at the end.
int PlaceIn(const DriverConfig& config, int table, const IpAddition& addition)
{
    const int rows = IpRowCount(config, table);
    // A list without `after` falls through to the order: AddIp only makes sure that one of the
    // target lists has it.
    if (!addition.after.empty()) {
        const int row = FindRow(config, table, addition.after);
        if (row >= 0)
            return row + 1;
    }
    const int at = FindInOrder(addition.order, addition.name);
    if (at >= 0) {
        // The nearest earlier neighbour wins. With the order A, B, C, D and a list holding A and
        // D, C is placed by A (B is not found) and gets row 1.
        for (int i = at - 1; i >= 0; --i) {
            const int row = FindRow(config, table, addition.order[static_cast<size_t>(i)]);
            if (row >= 0)
                return row + 1;
        }
        // Reached only when no earlier neighbour is listed. The new IP takes the found row itself,
        // which pushes that neighbour down.
        for (size_t i = static_cast<size_t>(at) + 1; i < addition.order.size(); ++i) {
            const int row = FindRow(config, table, addition.order[i]);
            if (row >= 0)
                return row;
        }
    }
    return rows;
}

}  // namespace

int AddIp(DriverConfig& config, const IpAddition& addition, IpAdded* added, std::string* error)
{
    auto fail = [&](const std::string& cause) {
        if (error)
            *error = addition.name + ": " + cause;
        return 0;
    };
    const std::string& name = addition.name;
    // Tested apart from the other causes, because fail() would begin the message with the empty
    // name.
    if (name.empty()) {
        if (error)
            *error = "empty IP name";
        return 0;
    }
    if (!FitsField(name, NAME_SIZE))
        return fail("an IP name has at most " + std::to_string(NAME_SIZE - 1) + " characters; this one has " +
                    LengthText(name));
    if (!IsCIdentifier(name))
        return fail("not a C identifier (letters, digits and _, not starting with a digit), so no driver line can "
                    "name it");

    const int mcuRows = McuRowCount(config);
    // An index out of range becomes -1, which equals no table index, so currentRow then stays -1.
    const int current = config.mcuIndex >= 0 && config.mcuIndex < mcuRows ? config.mcuIndex : -1;
    std::vector<int> targets;
    if (addition.series.empty()) {
        if (current < 0)
            return fail("no current series to add it to");
        targets.push_back(current);
    }
    for (const std::string& code : addition.series) {
        const int m = FindMcuBySeries(config, code.c_str());
        if (m < 0 || std::strcmp(config.mcus[m].series, "ALL") == 0) {
            std::string known;
            for (int k = 0; k < mcuRows; ++k) {
                if (std::strcmp(config.mcus[k].series, "ALL") != 0)
                    known += std::string(known.empty() ? "" : ", ") + config.mcus[k].series;
            }
            if (m >= 0)
                return fail("ALL is no series of its own: every IP is on ALL's list (give the series it is on: " +
                            known + ")");
            return fail("no such series \"" + ShownText(code) + "\" (the series are " + known + ")");
        }
        // A series given twice counts once; otherwise its list would get two rows and the series
        // list would repeat the code.
        if (std::find(targets.begin(), targets.end(), m) == targets.end())
            targets.push_back(m);
    }
    std::string seriesList;
    // Uses the record's own spelling of each series, not the caller's: targets A and B give "A;B".
    for (int m : targets)
        seriesList += std::string(seriesList.empty() ? "" : ";") + config.mcus[m].series;
    if (!FitsField(seriesList, TEXT_SIZE))
        return fail("its series list \"" + seriesList + "\" is longer than the " + std::to_string(TEXT_SIZE - 1) +
                    " characters a series list can have");
    for (int m : targets) {
        if (FindRow(config, m, name) >= 0)
            return fail(std::string("already in the list of ") + config.mcus[m].series);
    }
    if (!addition.after.empty()) {
        const bool anywhere = std::any_of(targets.begin(), targets.end(),
                                          [&](int m) { return FindRow(config, m, addition.after) >= 0; });
        if (!anywhere)
            return fail("--after " + addition.after + ": not in the list of " + config.mcus[targets.front()].series);
    }
    // ALL's list gets the row too, where the record has that list.
    std::vector<int> lists = targets;
    IpAdded result;
    result.name = name;
    result.seriesList = seriesList;
    // When no series was given, the current row can be ALL itself and is then a target already;
    // the search in `lists` keeps it from getting a second row.
    for (int m = 0; m < mcuRows; ++m) {
        if (std::strcmp(config.mcus[m].series, "ALL") != 0 || std::find(lists.begin(), lists.end(), m) != lists.end())
            continue;
        if (FindRow(config, m, name) >= 0)
            result.listedAlready.push_back(config.mcus[m].series);
        else
            lists.push_back(m);
    }
    // Checked for all lists before the first one changes. It also guarantees that table[rows]
    // exists for the shift below.
    for (int m : lists) {
        if (IpRowCount(config, m) >= MAX_IP_ENTRIES)
            return fail(std::string("the list of ") + config.mcus[m].series + " is full (a series holds at most " +
                        std::to_string(MAX_IP_ENTRIES) + " IPs)");
    }

    for (int m : lists) {
        IpEntry* table = config.ipTables[m];
        const int rows = IpRowCount(config, m);
        const int at = PlaceIn(config, m, addition);
        // Runs from the end so that no row is overwritten before it is copied: with 3 rows and
        // place 1, row 2 moves to 3, then row 1 to 2.
        for (int i = rows; i > at; --i)
            table[i] = table[i - 1];
        IpEntry& row = table[at];
        // The slot still holds the row that was just moved down.
        std::memset(&row, 0, sizeof row);
        CopyText(row.name, name);
        CopyText(row.seriesFilter, seriesList);
        // Needs the series list copied above, which is part of the row it judges.
        row.available = IsIpAvailable(row, config.mcus[m].series);
        SetIpChecked(row, addition.selected ? 1 : 0);
        result.lists.push_back(config.mcus[m].series);
        if (m == current)
            result.currentRow = at;
    }
    if (added)
        *added = std::move(result);
    return 1;
}
