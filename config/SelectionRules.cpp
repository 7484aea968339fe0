/*
 * Derives each IP row's available flag from its MCU row's series and keeps checked at 0 wherever
 * an IP is unavailable. NormalizeConfig has to run on a filled record first, because the tick
 * changes and SelectAllState trust the flag it stores. They act on the table at mcuIndex, which
 * SelectMcu moves together with mcuName.
 */
#include "config/SelectionRules.h"

#include <cstring>

// An empty filter or a null series gives 0, but on the "ALL" row every IP is available. With the
// filter "ZR7A1", RTC is available on ZR7A1 and not on ZR5A1.
int IsIpAvailable(const IpEntry& row, const char* series)
{
    if (series && EqualNoCase(series, "ALL"))
        return 1;
    // A plain substring search: a code is found anywhere in the filter, also
    // inside a longer code.
    if (row.seriesFilter[0] != '\0' && series && std::strstr(row.seriesFilter, series) != nullptr)
        return 1;
    return 0;
}

int IsSelectedIp(const IpEntry& row)
{
    return row.checked != 0 && row.available != 0 ? 1 : 0;
}

int SetIpChecked(IpEntry& row, int value)
{
    row.checked = row.available != 0 ? value : 0;
    return row.checked;
}

void NormalizeConfig(DriverConfig& config)
{
    FillDefaultMcuTable(config);
    FillDefaultIpTables(config);
    const int mcuRows = McuRowCount(config);
    // Visits used MCU rows only, after the defaults have filled empty tables. SQRT, filtered to
    // ZR5B1, loses its tick in the ZR7A1 table and keeps it under "ALL".
    for (int t = 0; t < mcuRows; ++t) {
        const int rows = IpRowCount(config, t);
        for (int i = 0; i < rows; ++i) {
            IpEntry& row = config.ipTables[t][i];
            row.available = IsIpAvailable(row, config.mcus[t].series);
            if (row.available == 0)
                row.checked = 0;
        }
    }
}

int FindMcuBySeries(const DriverConfig& config, const char* series)
{
    if (!series)
        return -1;
    const int rows = McuRowCount(config);
    for (int m = 0; m < rows; ++m) {
        if (EqualNoCase(config.mcus[m].series, series))
            return m;
    }
    return -1;
}

void SelectMcu(DriverConfig& config, int index)
{
    // No row lies outside the table's capacity; such an index changes nothing.
    if (index < 0 || index >= MAX_MCU_ENTRIES)
        return;
    config.mcuIndex = index;
    CopyText(config.mcuName, config.mcus[index].series);
    // An unused row within the capacity is accepted: index 9 of the default table sets mcuIndex to
    // 9 and the name to "ALL".
    if (config.mcuName[0] == '\0')
        CopyText(config.mcuName, "ALL");
}

void SelectSavedMcu(DriverConfig& config)
{
    const int index = FindMcuBySeries(config, config.mcuName);
    SelectMcu(config, index < 0 ? 0 : index);
}

void ApplySelectAll(DriverConfig& config, int value)
{
    IpEntry* table = CurrentIpTable(config);
    const int rows = CurrentIpRowCount(config);
    for (int i = 0; i < rows; ++i)
        SetIpChecked(table[i], value);
}

// Returns the value stored, so 0 means unticked, unavailable or no such row.
int ToggleIp(DriverConfig& config, int row, int value)
{
    IpEntry* table = CurrentIpTable(config);
    if (!table || row < 0 || row >= CurrentIpRowCount(config))
        return 0;
    return SetIpChecked(table[row], value);
}

int SelectAllState(const DriverConfig& config)
{
    const IpEntry* table = CurrentIpTable(config);
    const int rows = CurrentIpRowCount(config);
    int selected = 0;
    int unselected = 0;
    for (int i = 0; i < rows; ++i) {
        // Unavailable rows cannot be ticked; counting them would keep a fully ticked table at 2
        // (mixed) instead of 1.
        if (table[i].available == 0)
            continue;
        if (table[i].checked != 0)
            ++selected;
        else
            ++unselected;
    }
    if (selected > 0 && unselected > 0)
        return 2;
    if (selected > 0)
        return 1;
    return 0;
}
