// A located region of a driver file, its kind, and the writer of the lines
// generated in its place.
#pragma once

#include <cstddef>

#include "generator/GenerationInput.h"
#include "generator/SourceRewriter.h"

// One located region of a file, by line positions: lines from `start` up to,
// not including, `end` are replaced; the line at `end` stays.
struct SourceRegion {
    int found = 0;
    size_t start = 0;
    size_t end = 0;
    // Position of the line that opened the region ("@defgroup" or "typedef
    // enum"), which stays in the file. Set as soon as an opening line is met,
    // found or not (for the enumeration, the last one walked), so that a
    // warning can name it.
    size_t opener = 0;
    // How far the locating pass got when `found` stays 0, for the warning:
    // 0 no opening marker, 1 opened but never closed, 2 (prototypes) a run
    // that reaches the end of the file, 3 (enumeration) opened and closed on
    // one line.
    int progress = 0;
};

enum class RegionKind { CreateFileTable, IpEnum, Prototypes };
// "create-file table", "EM_IP enumeration", "create-file prototypes".
const char* RegionName(RegionKind kind);

// Writes a region's generated lines, each ending in the rewriter's line end.
using RegionWriter = void (*)(SourceRewriter& rewriter, const GenerationInput& input);

struct RegionPlan {
    SourceRegion region;
    RegionWriter write;
};
