// What a generation reads: the library folder and the rows of the current IP
// table, taken from a configuration record when the generation starts.
#pragma once

#include <string>
#include <vector>

#include "config/DriverConfig.h"

struct GenerationInput {
    // As the record holds it, before it is resolved to the library's folder.
    std::string folder;
    // The used rows of the current IP table, in order (none when the record
    // names no table).
    std::vector<IpEntry> rows;

    int RowCount() const { return static_cast<int>(rows.size()); }
};

// A copy, so that a generation is not affected by later changes to the record.
GenerationInput GenerationInputFrom(const DriverConfig& config);

// Highest selected row of the input, or -1.
int LastSelectedIpIndex(const GenerationInput& input);
