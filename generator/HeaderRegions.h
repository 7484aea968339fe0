// inc/drv.h's two generated regions: the EM_IP enumeration (the body of the
// first "typedef enum" whose closing "}" line names EM_IP) and the
// create-file prototypes (the run of prototype lines after the
// "DRV_Exported_Library_Function" group's "@defgroup" line); the lines
// generated there, and the rewrite of the file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "generator/GenerationInput.h"
#include "generator/Regions.h"
#include "generator/RewritePass.h"
#include "generator/SourceRewriter.h"

// The locating passes look at lines in place and jump from one line
// holding a marker to the next, so a large file costs an index look-up, not
// a pass line by line; the regions found are those a line-by-line walk
// finds. They write nothing.
SourceRegion FindIpEnumRegion(SourceRewriter& rewriter);
// The enumerations the EM_IP search walks through, in order, each from its
// "typedef enum" line to its closing "}" line (both included): every one up
// to the one that ends the search. One that never closes runs to the end of
// the text (`close` is then the text's length).
struct EnumerationSpan {
    size_t open;
    size_t close;
};
std::vector<EnumerationSpan> FindEnumerationSpans(SourceRewriter& rewriter);
// With a fence (given as the located enumeration), the lines of every
// enumeration the EM_IP search walks through are fenced: they are not looked
// at, except that a run reaching them ends there. Rewriting the prototype
// lines then never changes which lines open or close an enumeration, so the
// next run finds the same regions again.
SourceRegion FindPrototypeRegion(SourceRewriter& rewriter, const SourceRegion* fence = nullptr);

// Generated lines, each ending in the rewriter's line end.
void WriteIpEnum(SourceRewriter& rewriter, const GenerationInput& input);
void WritePrototypes(SourceRewriter& rewriter, const GenerationInput& input);

// The generated lines one at a time, without line end: an IP's entry in
// each list (`number` counts the selected rows before it), and the
// enumeration's count.
std::string EnumEntryLine(std::string_view name, bool selected, int number);
std::string EnumCountLine(int count);
std::string PrototypeLine(std::string_view name, bool selected);

// New text of inc/drv.h: the EM_IP enumeration, then the prototype list.
// Returns 0 with "<path>: <cause>" in *error when the file cannot be loaded
// or carried over; missing regions are no error, only warnings, and lines
// the tool did not write inside the regions are listed in foreignLines
// (whether to replace them is the caller's decision).
int RewriteDriverHeader(const std::string& path, const GenerationInput& input, RewriteResult& result,
                        std::string* error);
