#include "generator/HeaderRegions.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "config/SelectionRules.h"
#include "generator/IpNames.h"
#include "generator/Markers.h"
#include "generator/OwnLines.h"
#include "generator/TextLines.h"
#include "platform/Text.h"

namespace {

// The walk through the enumerations: an enumeration opens at a "typedef
// enum" line and closes at the first "}" line from there on (the opening
// line itself included); the first one whose closing line names EM_IP is the
// region. A lone "{" line right after an opening line without "{" belongs to
// the opening: the body starts after it. Lines between one enumeration's
// close and the next opening change nothing. Gives the region and, when
// asked, every enumeration walked through.
SourceRegion WalkEnumerations(SourceRewriter& rewriter, std::vector<EnumerationSpan>* spans)
{
    SourceRegion region;
    const std::string_view text = rewriter.Text();
    const TextLines lines(text, &rewriter.file.index);
    TextLine open;
    TextLine close;
    for (size_t from = 0; lines.FindWith(from, kEnumOpenerMarker, &open); from = close.next) {
        region.start = open.next;
        region.opener = open.position;
        if (region.progress == 0)
            region.progress = 1;
        // Replacing that brace would leave the enumeration without one.
        TextLine brace;
        if (open.marked.find('{') == std::string_view::npos && lines.At(open.next, &brace) &&
            IsLoneBraceLine(brace.marked))
            region.start = brace.next;
        if (!lines.FindWith(open.position, kEnumCloseMarker, &close)) {
            if (spans)
                spans->push_back({open.position, text.size()});
            break;
        }
        if (spans)
            spans->push_back({open.position, close.position});
        if (IsEnumTagLine(close.marked)) {
            // An enumeration written on one line has no body lines to
            // replace; generating before its opening line would be wrong.
            if (close.position == open.position) {
                region.progress = 3;
                break;
            }
            region.end = close.position;
            region.found = 1;
            break;
        }
    }
    return region;
}

}  // namespace

SourceRegion FindIpEnumRegion(SourceRewriter& rewriter)
{
    return WalkEnumerations(rewriter, nullptr);
}

std::vector<EnumerationSpan> FindEnumerationSpans(SourceRewriter& rewriter)
{
    std::vector<EnumerationSpan> spans;
    WalkEnumerations(rewriter, &spans);
    return spans;
}

namespace {

SourceRegion FindPrototypeRegionFenced(SourceRewriter& rewriter, const std::vector<EnumerationSpan>& spans)
{
    SourceRegion region;
    const TextLines lines(rewriter.Text(), &rewriter.file.index);
    // Enumeration lines belong to their enumerations: they open nothing
    // here, and a run that reaches them ends before them.
    auto fenced = [&spans](size_t p) {
        // The last span opening at or before p; spans are ordered and apart.
        auto after = std::upper_bound(spans.begin(), spans.end(), p,
                                      [](size_t q, const EnumerationSpan& span) { return q < span.open; });
        return after != spans.begin() && p <= std::prev(after)->close;
    };
    TextLine line;

    // The group's "@defgroup" line, on a "///" line outside the fence.
    size_t from = 0;
    for (;; from = line.next) {
        if (!lines.FindWith(from, kDefgroupMarker, &line))
            return region;
        if (!fenced(line.position) && IsDocLine(line.marked) && IsDefgroupLine(line.marked, kPrototypeGroup))
            break;
    }
    region.opener = line.position;
    region.progress = 1;

    // The first prototype line after it, outside the fence, starts the run.
    for (from = line.next;; from = line.next) {
        if (!lines.FindWith(from, kCreateFileMarker, &line))
            return region;
        if (!fenced(line.position) && IsPrototypeLine(line.marked))
            break;
    }
    region.start = line.position;
    region.progress = 2;

    // The run goes on over prototype lines and empty lines; the first other
    // line, or the fence, ends it.
    for (size_t p = line.next; lines.At(p, &line); p = line.next) {
        if (fenced(p) || (!IsPrototypeLine(line.marked) && !TrimRight(line.whole).empty())) {
            region.end = p;
            region.found = 1;
            break;
        }
    }
    return region;
}

// Lines each header writer generates for a table of `rows` rows: the
// enumeration ends with its count, and two empty lines follow the prototypes.
int GeneratedLineCount(RegionWriter write, int rows)
{
    if (write == WriteIpEnum)
        return rows + 1;
    if (write == WritePrototypes)
        return rows + 2;
    return 0;
}

// A prototype of a listed IP left outside the prototype list (a line that
// is not a prototype ended the list early, say) is declared whatever the
// selection says, or twice: each one is warned about, at its line in the
// file as read and as written. Only where the list was found: otherwise
// the whole header stays as it was and says so already.
void WarnOfStrayPrototypes(SourceRewriter& rewriter, const RegionPlan* regions, const GenerationInput& input,
                           std::vector<GenerationWarning>& warnings)
{
    const SourceRegion& enumRegion = regions[0].region;
    const SourceRegion& prototypes = regions[1].region;
    if (!prototypes.found)
        return;
    const std::string_view text = rewriter.Text();
    const TextLines lines(text, &rewriter.file.index);
    const OwnLines own(RegionKind::Prototypes, input);
    const int rows = input.RowCount();
    auto inside = [](const SourceRegion& region, size_t p) {
        return region.found && region.start <= p && p < region.end;
    };
    // Line numbers counted on from the last one asked for: the lines come in order.
    size_t counted = 0;
    long number = 1;
    auto numberAt = [&](size_t position) {
        for (; counted < position; ++counted) {
            if (text[counted] == '\n')
                ++number;
        }
        return number;
    };
    // How many lines each region's replacement adds (or takes away), once asked.
    long growth[2] = {0, 0};
    bool grown = false;
    TextLine line;
    for (size_t from = 0; lines.FindWith(from, kCreateFileMarker, &line); from = line.next) {
        if (inside(enumRegion, line.position) || inside(prototypes, line.position) || !own.HoldsEntry(line.whole))
            continue;
        if (!grown) {
            for (size_t i = 0; i < 2; ++i) {
                const SourceRegion& region = regions[i].region;
                if (region.found) {
                    growth[i] = GeneratedLineCount(regions[i].write, rows) -
                                (static_cast<long>(LineNumberAt(text, region.end)) -
                                 static_cast<long>(LineNumberAt(text, region.start)));
                }
            }
            grown = true;
        }
        GenerationWarning warning;
        warning.path = rewriter.file.path;
        warning.line = static_cast<int>(numberAt(line.position));
        long after = warning.line;
        for (size_t i = 0; i < 2; ++i) {
            if (regions[i].region.found && regions[i].region.end <= line.position)
                after += growth[i];
        }
        if (after != warning.line)
            warning.lineAfter = static_cast<int>(after);
        warning.notUpToDate = true;
        warning.text = "\"" + ShownText(TrimRight(line.whole)) +
                       "\": a listed IP's prototype outside the create-file prototypes, which does not follow the "
                       "selection; delete it, or move the line that ends the prototypes early out of them";
        warnings.push_back(warning);
    }
}

}  // namespace

SourceRegion FindPrototypeRegion(SourceRewriter& rewriter, const SourceRegion* fence)
{
    return FindPrototypeRegionFenced(rewriter,
                                     fence ? FindEnumerationSpans(rewriter) : std::vector<EnumerationSpan>());
}

std::string EnumEntryLine(std::string_view name, bool selected, int number)
{
    const std::string entry = IpEnumName(name) + ",";
    char buf[256];
    if (selected)
        std::snprintf(buf, sizeof buf, "    %-32s///< %d", entry.c_str(), number);
    else
        std::snprintf(buf, sizeof buf, "//  %-32s///< ", entry.c_str());
    return buf;
}

std::string EnumCountLine(int count)
{
    char buf[256];
    std::snprintf(buf, sizeof buf, "    %-32s///< %d", (IpEnumName("") + " ").c_str(), count);
    return buf;
}

std::string PrototypeLine(std::string_view name, bool selected)
{
    return (selected ? "void " : "//void ") + CreateFileFunctionName(name) + "(HANDLE handle);";
}

void WriteIpEnum(SourceRewriter& rewriter, const GenerationInput& input)
{
    const IpEntry* table = input.rows.data();
    const int rows = input.RowCount();
    int selected = 0;
    for (int i = 0; i < rows; ++i) {
        const bool isSelected = IsSelectedIp(table[i]) != 0;
        rewriter.WriteText(EnumEntryLine(IpRowName(table[i]), isSelected, selected));
        if (isSelected)
            ++selected;
    }
    rewriter.WriteText(EnumCountLine(selected));
}

void WritePrototypes(SourceRewriter& rewriter, const GenerationInput& input)
{
    const IpEntry* table = input.rows.data();
    const int rows = input.RowCount();
    for (int i = 0; i < rows; ++i)
        rewriter.WriteText(PrototypeLine(IpRowName(table[i]), IsSelectedIp(table[i]) != 0));
    // A line of its own: two empty lines then stand after the last prototype.
    rewriter.WriteText(rewriter.lineEnd);
}

int RewriteDriverHeader(const std::string& path, const GenerationInput& input, RewriteResult& result,
                        std::string* error)
{
    result = RewriteResult();
    SourceRewriter rewriter;
    rewriter.file.index.probes = DriverHeaderProbes();
    if (!rewriter.Open(path, error))
        return 0;

    std::vector<EnumerationSpan> spans;
    const SourceRegion enumRegion = WalkEnumerations(rewriter, &spans);
    RegionPlan regions[] = {{enumRegion, WriteIpEnum}, {FindPrototypeRegionFenced(rewriter, spans), WritePrototypes}};
    const std::string_view text = rewriter.Text();
    auto lineOf = [text](size_t position) { return static_cast<int>(LineNumberAt(text, position)); };
    if (!enumRegion.found) {
        GenerationWarning warning;
        warning.path = path;
        warning.regionMissing = true;
        // With no "typedef enum" line at all there is no marker to point at.
        warning.line = enumRegion.progress == 0 ? 1 : lineOf(enumRegion.opener);
        const char* why = enumRegion.progress == 0   ? "no \"typedef enum\" line found"
                          : enumRegion.progress == 3 ? "the enumeration closing with \"EM_IP\" is written on one line"
                                                     : "no \"typedef enum\" body closes with a \"}\" line naming \"EM_IP\"";
        warning.text = std::string("EM_IP enumeration not generated: ") + why;
        result.warnings.push_back(warning);
    }
    const SourceRegion& prototypeRegion = regions[1].region;
    if (!prototypeRegion.found) {
        GenerationWarning warning;
        warning.path = path;
        warning.regionMissing = true;
        std::string why;
        if (prototypeRegion.progress == 0) {
            warning.line = 1;
            why = "no \"/// @defgroup " + std::string(kPrototypeGroup) + "\" line found";
        } else if (prototypeRegion.progress == 1) {
            warning.line = lineOf(prototypeRegion.opener);
            why = "no line with \"_CreateFile\" and \"HANDLE handle\" follows the \"" + std::string(kPrototypeGroup) +
                  "\" group's \"@defgroup\" line";
        } else {
            warning.line = lineOf(prototypeRegion.start);
            why = "the prototype lines run to the end of the file with no line after them";
        }
        warning.text = "create-file prototypes not generated: " + why;
        result.warnings.push_back(warning);
    }
    FindForeignLines(text, enumRegion, RegionKind::IpEnum, input, path, result.foreignLines);
    FindForeignLines(text, prototypeRegion, RegionKind::Prototypes, input, path, result.foreignLines);
    CollectLibraryIpLines(text, enumRegion, RegionKind::IpEnum, path, result.libraryLines);
    CollectLibraryIpLines(text, prototypeRegion, RegionKind::Prototypes, path, result.libraryLines);
    WarnOfStrayPrototypes(rewriter, regions, input, result.warnings);
    RunRewritePass(rewriter, regions, 2, input);
    // The new text borrows from the old one, which stays in its block.
    result.oldText = rewriter.file.TakeText();
    result.newText = std::move(rewriter.output);
    rewriter.Close();
    return 1;
}
