#include "generator/GenerationInput.h"

#include <cstring>

GenerationInput GenerationInputFrom(const DriverConfig& config)
{
    GenerationInput input;
    // Never read past the field.
    input.folder.assign(config.folder, strnlen(config.folder, sizeof config.folder));
    if (const IpEntry* table = CurrentIpTable(config))
        input.rows.assign(table, table + CurrentIpRowCount(config));
    return input;
}
