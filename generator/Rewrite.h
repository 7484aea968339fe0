// Rewriting the marked regions of drv.c and inc/drv.h from the current IP
// table: naming rules, line-marker tests, the locating passes, the generated
// lines, and the one writing pass that carries every other line over.
//
// Everything here works in memory: the new text of a file is built whole and
// handed back; replacing the file on disk is the caller's step.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "generator/GenerationInput.h"
#include "config/SelectionRules.h"
#include "generator/GenerationWarning.h"
#include "generator/LineReader.h"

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

// Marker tests on one line, trimmed on the right (leading blanks kept); a
// line longer than 4095 characters is tested on its first 4095.
int IsDocLine(std::string_view line);
int IsDefgroupLine(std::string_view line, std::string_view group);
int IsGroupEndLine(std::string_view line);
int IsEnumStartLine(std::string_view line);
int IsEnumCloseLine(std::string_view line);
int IsEnumTagLine(std::string_view line);
// The line holds "{" alone, blanks and tabs around it allowed. Right after a
// "typedef enum" line that has no "{" of its own, it opens the body and stays.
int IsLoneBraceLine(std::string_view line);
int IsPrototypeLine(std::string_view line);

// Letters a-z upper-cased, every other byte as it is.
std::string UpperAscii(std::string_view name);
// KEYBOARD -> KEYBOARD_CreateFile (letters a-z upper-cased).
std::string CreateFileFunctionName(std::string_view name);
// KEYBOARD -> emIP_KEYBOARD; an empty name gives emIP_COUNT.
std::string IpEnumName(std::string_view name);

// The row's name, never read past its field.
std::string_view IpRowName(const IpEntry& row);

// Highest selected row of the input, or -1.
int LastSelectedIpIndex(const GenerationInput& input);

// Locating passes: each leaves the reader rewound and writes nothing. They
// look at lines in place and jump from one candidate line to the next (a
// line holding the marker text), so a large file costs a substring search,
// not a pass line by line; the regions found are those a line-by-line walk
// finds.
SourceRegion FindCreateFileTableRegion(SourceRewriter& rewriter);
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

using RegionWriter = void (*)(SourceRewriter& rewriter, const GenerationInput& input);

// Generated lines, each ending in the rewriter's line end.
void WriteCreateFileTable(SourceRewriter& rewriter, const GenerationInput& input);
void WriteIpEnum(SourceRewriter& rewriter, const GenerationInput& input);
void WritePrototypes(SourceRewriter& rewriter, const GenerationInput& input);

// The generated lines one at a time, without line end: an IP's entry in
// each list (`number` counts the selected rows before it; `last` marks the
// last selected row, whose table entry has no comma), and the table's fixed
// lines.
std::string TableEntryLine(std::string_view name, bool selected, int number, bool last);
std::string TableOpeningLine();
std::string TableClosingLine();
std::string HandleListLine();
std::string EnumEntryLine(std::string_view name, bool selected, int number);
std::string EnumCountLine(int count);
std::string PrototypeLine(std::string_view name, bool selected);
// Lines each writer generates for a table of `rows` rows.
int GeneratedLineCount(RegionWriter write, int rows);

enum class RegionKind { CreateFileTable, IpEnum, Prototypes };
// "create-file table", "EM_IP enumeration", "create-file prototypes".
const char* RegionName(RegionKind kind);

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

private:
    RegionKind kind_;
    std::unordered_set<std::string> entries_;
    std::unordered_set<std::string> fixed_;
};

// Appends to `out` every line of `text` in the found region that OwnLines
// does not hold, with its line number and, when it names an IP the table
// lacks (X_CreateFile, emIP_X), that IP.
void FindForeignLines(std::string_view text, const SourceRegion& region, RegionKind kind, const GenerationInput& input,
                      const std::string& path, std::vector<ForeignLine>& out);

struct RegionPlan {
    SourceRegion region;
    RegionWriter write;
};

// The writing pass: every line from the start, in order. A line inside a found
// region is dropped; at a region's end line the region's generated lines go
// first, then the line. Regions are looked at in the order given, and a line
// that one region claims is not looked at for the next. Between the regions'
// starts and ends every line shares one fate, so those stretches are carried
// over (or dropped) whole.
void RunRewritePass(SourceRewriter& rewriter, const RegionPlan* regions, size_t count, const GenerationInput& input);

struct RewriteResult {
    PooledText oldText;  // the file as read, left in its pool block
    PieceText newText;   // borrows from oldText
    // A region not found, at the line of the marker it is about; a
    // prototype of a listed IP outside the prototype list, at its line.
    std::vector<GenerationWarning> warnings;
    // Lines inside the found regions that the tool did not write.
    std::vector<ForeignLine> foreignLines;
};

// New text of drv.c (the create-file table) and of inc/drv.h (the EM_IP
// enumeration, then the prototype list). Return 0 with "<path>: <cause>" in
// *error when the file cannot be loaded or carried over; missing regions are
// no error, only warnings, and lines the tool did not write inside the
// regions are listed in foreignLines (whether to replace them is the
// caller's decision).
int RewriteDriverSource(const std::string& path, const GenerationInput& input, RewriteResult& result,
                        std::string* error);
int RewriteDriverHeader(const std::string& path, const GenerationInput& input, RewriteResult& result,
                        std::string* error);
