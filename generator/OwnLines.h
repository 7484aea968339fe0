// Telling the lines the tool writes into a region from lines someone else
// put there, whatever their spacing, numbering or trailing blanks.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "generator/GenerationInput.h"
#include "generator/GenerationWarning.h"
#include "generator/Regions.h"

// A line as the own-line test compares it: blanks and tabs (and CRs) kept
// only as one blank between two word characters, an entry's trailing "//"
// (table) or "///<" (enumeration) taken off with any number after it, and
// in the table the comma before it too (the last selected entry has none,
// and another selection moves it).
std::string OwnLineShape(std::string_view line, RegionKind kind);

// The lines the tool may replace in a region of one kind without asking:
// the region's fixed lines (the empty line included) and, for every row of
// the input, selected or not, its line in either form, spaced
// and numbered in any way (or with its trailing comment left out).
class OwnLines {
public:
    OwnLines(RegionKind kind, const GenerationInput& input);
    bool Holds(std::string_view line) const;
    // The line is an IP's entry (not a fixed or empty line).
    bool HoldsEntry(std::string_view line) const;
    // Which generated line a held line stands for: both forms of one IP's
    // line, or one fixed line, share a number (0 or more); -1 for a line not
    // held and for an empty line, which holds nothing to lose.
    int LineClass(std::string_view line) const;

private:
    RegionKind kind_;
    std::unordered_set<std::string> entries_;
    std::unordered_set<std::string> fixed_;
    std::unordered_map<std::string, int> classes_;
};

// Appends to `out`, in the order of the file, every line of `text` in the
// found region that generating it drops without writing it back:
// - a line OwnLines does not hold, with, when it names an IP the table lacks
//   (X_CreateFile, emIP_X), that IP;
// - a held line beyond the copies the new region has of it (each generated
//   line is written back in place of one old line of its class), with the
//   line written back in its place (`copyOf`). Of the copies, those that
//   stand exactly as generated are written back first, the last ones first,
//   then the last others: the table of an "#if ... #else" stays the one
//   after "#else". Empty lines are never counted.
void FindForeignLines(std::string_view text, const SourceRegion& region, RegionKind kind, const GenerationInput& input,
                      const std::string& path, std::vector<ForeignLine>& out);
