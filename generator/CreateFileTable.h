// drv.c's one generated region, its create-file table: where it stands (the
// lines after the "Function_Point" group's "///" lines, up to the group's
// closing "/// @}"), the lines generated there, and the rewrite of the file.
#pragma once

#include <string>
#include <string_view>

#include "generator/GenerationInput.h"
#include "generator/Regions.h"
#include "generator/RewritePass.h"
#include "generator/SourceRewriter.h"

// Looks at lines in place and jumps from one line holding a marker to the
// next, so a large file costs an index look-up, not a pass line by line;
// the region found is the one a line-by-line walk finds. Writes nothing.
SourceRegion FindCreateFileTableRegion(SourceRewriter& rewriter);

// The table's generated lines, each ending in the rewriter's line end.
void WriteCreateFileTable(SourceRewriter& rewriter, const GenerationInput& input);

// The generated lines one at a time, without line end: an IP's entry
// (`number` counts the selected rows before it; `last` marks the last
// selected row, whose entry has no comma), and the table's fixed lines.
std::string TableEntryLine(std::string_view name, bool selected, int number, bool last);
std::string TableOpeningLine();
std::string TableClosingLine();
std::string HandleListLine();

// New text of drv.c: the create-file table from the input. Returns 0 with
// "<path>: <cause>" in *error when the file cannot be loaded or carried
// over; a missing table is no error, only a warning, and lines the tool did
// not write inside the table are listed in foreignLines (whether to
// replace them is the caller's decision).
int RewriteDriverSource(const std::string& path, const GenerationInput& input, RewriteResult& result,
                        std::string* error);
