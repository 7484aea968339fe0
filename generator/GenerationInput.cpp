/*
 * Copies the folder and current IP rows out of a configuration record.
 */
#include "generator/GenerationInput.h"

GenerationInput GenerationInputFrom(const DriverConfig& config)
{
    GenerationInput input;
    input.folder = ConfigFolder(config);
    // A null table skips the row count and leaves rows empty.
    if (const IpEntry* table = CurrentIpTable(config))
        input.rows.assign(table, table + CurrentIpRowCount(config));
    return input;
}
