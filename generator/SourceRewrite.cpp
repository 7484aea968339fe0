/*
 * Replaces the body of a marked documentation group in a C source with a generated table, carrying
 * the rest of the text over. RewriteDriverSource runs the steps in order: the region is located in
 * the old text, foreign lines are gathered, then RunRewritePass walks the text once and calls the
 * region's writer at its end. The small line tests and name builders underneath decide what counts
 * as a marker and how entries are spelled. Regions are byte offsets into the old text, so locating
 * must come before the pass and use that same text.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "generator/Rewrite.h"
#include "generator/TextLines.h"

namespace {

const char* const kTableGroup = "Function_Point";

bool Contains(std::string_view line, std::string_view what)
{
    return line.find(what) != std::string_view::npos;
}

}  // namespace

int IsDocLine(std::string_view line)
{
    return MarkedPart(line).substr(0, 3) == "///" ? 1 : 0;
}

// Tells whether the first "@defgroup" in the marked part is followed by `group`. The name is
// matched as a substring, so a longer group name containing it matches too.
int IsDefgroupLine(std::string_view line, std::string_view group)
{
    const std::string_view marked = MarkedPart(line);
    const std::string_view keyword = "@defgroup";
    const size_t at = marked.find(keyword);
    if (at == std::string_view::npos)
        return 0;
    // The character right after the keyword (normally a blank) is skipped,
    // and the group is looked for in the rest.
    const size_t after = at + keyword.size();
    // Needs at least one byte past the skipped character. With the keyword at the very end, after
    // + 1 would lie beyond the view and substr would throw. In "/// @defgroup X" the keyword ends
    // at 13, and 14 is below the size of 15, so "X" is searched.
    if (after + 1 >= marked.size())
        return 0;
    return Contains(marked.substr(after + 1), group) ? 1 : 0;
}

int IsGroupEndLine(std::string_view line)
{
    return Contains(MarkedPart(line), "/// @}") ? 1 : 0;
}

int IsEnumStartLine(std::string_view line)
{
    return Contains(MarkedPart(line), "typedef enum") ? 1 : 0;
}

// A brace anywhere in the line counts, so "} name;" matches as well as a brace alone.
int IsEnumCloseLine(std::string_view line)
{
    return Contains(MarkedPart(line), "}") ? 1 : 0;
}

int IsEnumTagLine(std::string_view line)
{
    return Contains(MarkedPart(line), "EM_IP") ? 1 : 0;
}

int IsLoneBraceLine(std::string_view line)
{
    const std::string_view marked = MarkedPart(line);
    const size_t brace = marked.find_first_not_of(" \t");
    // Blanks may precede the brace but nothing may follow it within the marked part: "  {" has its
    // brace at 2 and size 3, so it passes.
    return brace != std::string_view::npos && marked[brace] == '{' && brace + 1 == marked.size() ? 1 : 0;
}

// Both pieces must stand on the same line; a prototype split between them does not match.
int IsPrototypeLine(std::string_view line)
{
    const std::string_view marked = MarkedPart(line);
    return Contains(marked, "_CreateFile") && Contains(marked, "HANDLE handle") ? 1 : 0;
}

std::string UpperAscii(std::string_view name)
{
    std::string upper(name);
    for (char& c : upper) {
        // Only a to z change, whatever the locale; other bytes pass through.
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

std::string CreateFileFunctionName(std::string_view name)
{
    return UpperAscii(name) + "_CreateFile";
}

// An empty name gives "emIP_COUNT", which the table and the handle list use as their array size.
std::string IpEnumName(std::string_view name)
{
    return "emIP_" + (name.empty() ? std::string("COUNT") : UpperAscii(name));
}

std::string_view IpRowName(const IpEntry& row)
{
    // The length is bounded by the field, so a name filling it without a terminator is still read
    // correctly. The view points into `row` and must not outlive it.
    return std::string_view(row.name, strnlen(row.name, sizeof row.name));
}

// Searches from the back; -1 means no row is selected, and then no entry is written as the last
// one.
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

// Reports three outcomes: progress 0 when no group line exists, progress 1 without `found` when
// the group never closes, and `found` with start and end set otherwise. The end is the position of
// the closing line, which itself stays in the file.
SourceRegion FindCreateFileTableRegion(SourceRewriter& rewriter)
{
    SourceRegion region;
    rewriter.reader.Rewind();
    const TextLines lines(rewriter.Text(), &rewriter.reader.index);
    TextLine line;
    // Until the group opens, only a "///" line naming it with "@defgroup"
    // matters.
    size_t from = 0;
    for (;;) {
        if (!lines.FindWith(from, "@defgroup", &line))
            return region;
        if (IsDocLine(line.marked) && IsDefgroupLine(line.marked, kTableGroup))
            break;
        from = line.next;
    }
    region.opener = line.position;
    region.progress = 1;
    // Inside it, the first line that is not a "///" line starts the region
    // (further "@defgroup" lines of the group change nothing) ...
    bool startSet = false;
    for (size_t p = line.next; lines.At(p, &line); p = line.next) {
        if (!IsDocLine(line.marked)) {
            region.start = line.position;
            startSet = true;
            break;
        }
        if (!IsDefgroupLine(line.marked, kTableGroup) && IsGroupEndLine(line.marked)) {
            // The group closes before any other line, so the region is empty. The pass drops
            // nothing and still writes the table ahead of this line.
            region.start = region.end = line.position;
            region.found = 1;
            return region;
        }
    }
    // ... and the group's closing "/// @}" line ends it.
    for (from = startSet ? line.next : rewriter.Text().size(); lines.FindWith(from, "/// @}", &line);
         from = line.next) {
        if (IsDocLine(line.marked) && !IsDefgroupLine(line.marked, kTableGroup) && IsGroupEndLine(line.marked)) {
            region.end = line.position;
            region.found = 1;
            break;
        }
    }
    return region;
}

// Both forms begin with four characters and pad the entry to 32, so the trailing comments line up.
// "gpio", selected as number 0 and not last, gives "GPIO_CreateFile," plus 16 blanks and "// 0".
// The last entry has a blank in place of the comma, and text beyond the buffer is cut.
std::string TableEntryLine(std::string_view name, bool selected, int number, bool last)
{
    const std::string entry = CreateFileFunctionName(name) + (last ? " " : ",");
    char buf[256];
    if (selected)
        std::snprintf(buf, sizeof buf, "    %-32s// %d", entry.c_str(), number);
    else
        std::snprintf(buf, sizeof buf, "//  %-32s// ", entry.c_str());
    return buf;
}

std::string TableOpeningLine()
{
    return "fpCreateFile createFileInterface[" + IpEnumName("") + "] = {";
}

std::string TableClosingLine()
{
    return "};";
}

std::string HandleListLine()
{
    return "HANDLE createFileList[" + IpEnumName("") + "];";
}

// Unselected rows still get a line, commented out, but do not advance the number: selected,
// unselected, selected yields 0, none, 1. The lines framing the entries must stay in step with
// GeneratedLineCount.
void WriteCreateFileTable(SourceRewriter& rewriter, const GenerationInput& input)
{
    const IpEntry* table = input.rows.data();
    const int rows = input.RowCount();
    const int last = LastSelectedIpIndex(input);

    rewriter.WriteText("");
    rewriter.WriteText(TableOpeningLine());
    int selected = 0;
    for (int i = 0; i < rows; ++i) {
        const bool isSelected = IsSelectedIp(table[i]) != 0;
        rewriter.WriteText(TableEntryLine(IpRowName(table[i]), isSelected, selected, i == last));
        if (isSelected)
            ++selected;
    }
    rewriter.WriteText(TableClosingLine());
    rewriter.WriteText("");
    rewriter.WriteText(HandleListLine());
    rewriter.WriteText("");
}

// Recognises the writer by its address and gives 0 for an unknown one. `rows` counts unselected
// rows too: three rows make a table of nine lines.
int GeneratedLineCount(RegionWriter write, int rows)
{
    // The table frames its entries with six lines, the enumeration ends
    // with its count, and two empty lines follow the prototypes.
    if (write == WriteCreateFileTable)
        return rows + 6;
    if (write == WriteIpEnum)
        return rows + 1;
    if (write == WritePrototypes)
        return rows + 2;
    return 0;
}

// Copies the text while dropping each found region's [start, end) and writing its replacement just
// before the end line. With start 100 and end 180, bytes 0 to 99 are carried, 100 to 179 are
// dropped, then the new lines and the line at 180 follow.
void RunRewritePass(SourceRewriter& rewriter, const RegionPlan* regions, size_t count, const GenerationInput& input)
{
    rewriter.reader.Rewind();
    const std::string_view text = rewriter.Text();
    const TextLines lines(text, &rewriter.reader.index);

    // Only at a region's start or end can a line's fate differ from the line
    // before it.
    std::vector<size_t> marks;
    for (size_t i = 0; i < count; ++i) {
        if (regions[i].region.found) {
            marks.push_back(regions[i].region.start);
            marks.push_back(regions[i].region.end);
        }
    }
    std::sort(marks.begin(), marks.end());

    auto dropped = [&](size_t p) {
        for (size_t i = 0; i < count; ++i) {
            const SourceRegion& region = regions[i].region;
            if (region.found && region.start <= p && p < region.end)
                return true;
        }
        return false;
    };

    size_t next = 0;  // first mark not yet passed
    size_t p = 0;
    while (p < text.size()) {
        // An empty region puts the same position in twice; both copies are passed once p moves on.
        while (next < marks.size() && marks[next] < p)
            ++next;
        if (next < marks.size() && marks[next] == p) {
            // A line at a mark is decided on its own, regions in order.
            TextLine line;
            lines.At(p, &line);
            bool claimed = false;
            for (size_t i = 0; i < count && !claimed; ++i) {
                const SourceRegion& region = regions[i].region;
                if (!region.found)
                    continue;
                if (region.start <= p && p < region.end) {
                    // Claimed without output: this is how the region's first line disappears.
                    claimed = true;
                } else if (p == region.end) {
                    regions[i].write(rewriter, input);
                    rewriter.CarryLines(p, p + 1);
                    claimed = true;
                }
            }
            if (!claimed)
                rewriter.CarryLines(p, p + 1);
            p = line.next;
            continue;
        }
        // Every line from here to the next mark shares this line's fate.
        const size_t until = next < marks.size() ? marks[next] : text.size();
        if (!dropped(p)) {
            p = rewriter.CarryLines(p, until);
        } else {
            // Marks are line positions, so the stretch ends where a line starts.
            p = until;
        }
    }
    rewriter.reader.Rewind();
}

// Returns 0 only when the file cannot be opened. A missing region is merely a warning, and the
// text is still carried over without a table.
int RewriteDriverSource(const std::string& path, const GenerationInput& input, RewriteResult& result,
                        std::string* error)
{
    result = RewriteResult();
    SourceRewriter rewriter;
    if (!rewriter.Open(path, error))
        return 0;

    RegionPlan regions[] = {{FindCreateFileTableRegion(rewriter), WriteCreateFileTable}};
    const SourceRegion& table = regions[0].region;
    if (!table.found) {
        GenerationWarning warning;
        warning.path = path;
        warning.regionMissing = true;
        if (table.progress == 0) {
            warning.line = 1;
            warning.text = "create-file table not generated: no \"/// @defgroup " + std::string(kTableGroup) +
                           "\" line found";
        } else {
            warning.line = static_cast<int>(LineNumberAt(rewriter.Text(), table.opener));
            warning.text = "create-file table not generated: the \"" + std::string(kTableGroup) +
                           "\" group has no closing \"/// @}\" line";
        }
        result.warnings.push_back(warning);
    }
    FindForeignLines(rewriter.Text(), table, RegionKind::CreateFileTable, input, path, result.foreignLines);
    RunRewritePass(rewriter, regions, 1, input);
    // The new text borrows from the old one, which stays in its block.
    result.oldText = rewriter.reader.TakeText();
    result.newText = std::move(rewriter.output);
    rewriter.Close();
    return 1;
}
