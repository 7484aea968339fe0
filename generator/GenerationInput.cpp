#include "generator/GenerationInput.h"

#include "config/SelectionRules.h"

GenerationInput GenerationInputFrom(const DriverConfig& config)
{
    GenerationInput input;
    input.folder = ConfigFolder(config);
    // A null table skips the row count and leaves rows empty.
    if (const IpEntry* table = CurrentIpTable(config))
        input.rows.assign(table, table + CurrentIpRowCount(config));
    return input;
}

int LastSelectedIpIndex(const GenerationInput& input)
{
    const IpEntry* table = input.rows.data();
    const int rows = input.RowCount();
    for (int i = rows - 1; i >= 0; --i) {
        if (IsSelectedIp(table[i]))
            return i;
    }
    return -1;
}
