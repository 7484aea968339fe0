#include <algorithm>
#include <cstdio>
#include <iterator>

#include "generator/Rewrite.h"
#include "generator/TextLines.h"

namespace {

const char* const kPrototypeGroup = "DRV_Exported_Library_Function";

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
    rewriter.reader.Rewind();
    const std::string_view text = rewriter.Text();
    const TextLines lines(text, &rewriter.reader.index);
    TextLine open;
    TextLine close;
    for (size_t from = 0; lines.FindWith(from, "typedef enum", &open); from = close.next) {
        region.start = open.next;
        region.opener = open.position;
        if (region.progress == 0)
            region.progress = 1;
        // Replacing that brace would leave the enumeration without one.
        TextLine brace;
        if (open.marked.find('{') == std::string_view::npos && lines.At(open.next, &brace) &&
            IsLoneBraceLine(brace.marked))
            region.start = brace.next;
        if (!lines.FindWith(open.position, "}", &close)) {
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
    rewriter.reader.Rewind();
    const TextLines lines(rewriter.Text(), &rewriter.reader.index);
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
        if (!lines.FindWith(from, "@defgroup", &line))
            return region;
        if (!fenced(line.position) && IsDocLine(line.marked) && IsDefgroupLine(line.marked, kPrototypeGroup))
            break;
    }
    region.opener = line.position;
    region.progress = 1;

    // The first prototype line after it, outside the fence, starts the run.
    for (from = line.next;; from = line.next) {
        if (!lines.FindWith(from, "_CreateFile", &line))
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

}  // namespace

SourceRegion FindPrototypeRegion(SourceRewriter& rewriter, const SourceRegion* fence)
{
    return FindPrototypeRegionFenced(rewriter,
                                     fence ? FindEnumerationSpans(rewriter) : std::vector<EnumerationSpan>());
}

void WriteIpEnum(SourceRewriter& rewriter, const DriverConfig& config)
{
    const IpEntry* table = CurrentIpTable(config);
    const int rows = CurrentIpRowCount(config);
    char buf[256];
    int selected = 0;
    for (int i = 0; i < rows; ++i) {
        const std::string entry = IpEnumName(IpRowName(table[i])) + ",";
        if (IsSelectedIp(table[i]))
            std::snprintf(buf, sizeof buf, "    %-32s///< %d", entry.c_str(), selected++);
        else
            std::snprintf(buf, sizeof buf, "//  %-32s///< ", entry.c_str());
        rewriter.WriteText(buf);
    }
    std::snprintf(buf, sizeof buf, "    %-32s///< %d", (IpEnumName("") + " ").c_str(), selected);
    rewriter.WriteText(buf);
}

void WritePrototypes(SourceRewriter& rewriter, const DriverConfig& config)
{
    const IpEntry* table = CurrentIpTable(config);
    const int rows = CurrentIpRowCount(config);
    char buf[256];
    for (int i = 0; i < rows; ++i) {
        std::snprintf(buf, sizeof buf, IsSelectedIp(table[i]) ? "void %s(HANDLE handle);" : "//void %s(HANDLE handle);",
                      CreateFileFunctionName(IpRowName(table[i])).c_str());
        rewriter.WriteText(buf);
    }
    // A line of its own: two empty lines then stand after the last prototype.
    rewriter.WriteText("\r\n");
}

int RewriteDriverHeader(const std::string& path, const DriverConfig& config, RewriteResult& result,
                        std::string* error)
{
    result = RewriteResult();
    SourceRewriter rewriter;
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
    RunRewritePass(rewriter, regions, 2, config);
    // The new text borrows from the old one, which stays in its block.
    result.oldText = rewriter.reader.TakeText();
    result.newText = std::move(rewriter.output);
    rewriter.Close();
    return 1;
}
