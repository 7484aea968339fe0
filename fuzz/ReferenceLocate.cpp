/*
 * Scans driver text for three regions, reading every line in order and testing it with shared line
 * predicates. Each pass takes the position before the read, so that offset is the start of the
 * line just read; a region runs from start up to, but not including, end. All passes share the
 * caller's reader and rewind it before and after, so they can run in any order. The enumeration
 * walk has two uses: one caller takes its region, the other its spans, which keep enumeration
 * lines out of the prototype search.
 */
#include "ReferenceLocate.h"

#include <string_view>
#include <utility>
#include <vector>

namespace {

const char* const kTableGroup = "Function_Point";
const char* const kPrototypeGroup = "DRV_Exported_Library_Function";

}  // namespace

SourceRegion ReferenceFindCreateFileTableRegion(SourceRewriter& rewriter)
{
    SourceRegion region;
    bool inGroup = false;
    bool startSet = false;
    rewriter.reader.Rewind();
    for (;;) {
        const size_t p = rewriter.Position();
        const char* line = nullptr;
        if (!rewriter.ReadLine(&line))
            break;
        if (IsDocLine(line)) {
            if (IsDefgroupLine(line, kTableGroup)) {
                // A repeated group opening keeps the first one's position.
                if (!inGroup)
                    region.opener = p;
                inGroup = true;
                region.progress = 1;
            } else if (IsGroupEndLine(line) && inGroup) {
                region.end = p;
                // No line but doc lines stood in the group, so the region is empty: a closing line
                // at 130 gives start 130 and end 130.
                if (!startSet)
                    region.start = p;
                region.found = 1;
                break;
            }
        } else if (inGroup && !startSet) {
            region.start = p;
            startSet = true;
        }
    }
    rewriter.reader.Rewind();
    return region;
}

namespace {

// The EM_IP walk, line by line; also gives the position ranges of the
// enumerations it goes through.
SourceRegion ReferenceEnumerationWalk(SourceRewriter& rewriter, std::vector<std::pair<size_t, size_t>>* spans)
{
    SourceRegion region;
    bool inside = false;
    bool braceMayFollow = false;  // the line before opened an enumeration without "{"
    size_t openedAt = 0;
    rewriter.reader.Rewind();
    for (;;) {
        const size_t p = rewriter.Position();
        const char* line = nullptr;
        if (!rewriter.ReadLine(&line))
            break;
        if (braceMayFollow) {
            braceMayFollow = false;
            // A lone "{" here belongs to the opening line: the body starts after it.
            if (inside && IsLoneBraceLine(line)) {
                // With an opening line at 200 and "{" plus LF at 215, start was 215 and becomes
                // 217, so the brace stays outside the region.
                region.start = rewriter.Position();
                continue;
            }
        }
        if (!inside && IsEnumStartLine(line)) {
            region.start = rewriter.Position();
            region.opener = p;
            openedAt = p;
            inside = true;
            braceMayFollow = std::string_view(line).find('{') == std::string_view::npos;
            if (region.progress == 0)
                region.progress = 1;
        }
        if (inside && IsEnumCloseLine(line)) {
            inside = false;
            spans->emplace_back(openedAt, p);
            if (IsEnumTagLine(line)) {
                // Opened and closed on one line, there are no body lines to replace: found stays 0
                // and progress 3 marks the case.
                if (p == openedAt) {
                    region.progress = 3;
                    break;
                }
                region.end = p;
                region.found = 1;
                break;
            }
        }
    }
    // An enumeration still open at the end spans the rest of the text.
    if (inside)
        spans->emplace_back(openedAt, rewriter.Text().size());
    rewriter.reader.Rewind();
    return region;
}

}  // namespace

SourceRegion ReferenceFindIpEnumRegion(SourceRewriter& rewriter)
{
    std::vector<std::pair<size_t, size_t>> spans;
    return ReferenceEnumerationWalk(rewriter, &spans);
}

SourceRegion ReferenceFindPrototypeRegion(SourceRewriter& rewriter, const SourceRegion* fence)
{
    SourceRegion region;
    bool inGroup = false;
    bool inRun = false;
    std::vector<std::pair<size_t, size_t>> spans;
    // Only whether fence is null matters here; the spans come from a new walk, which stops at the
    // tagged close, so later enumerations are not fenced.
    if (fence)
        ReferenceEnumerationWalk(rewriter, &spans);
    auto fenced = [&spans](size_t p) {
        for (const auto& span : spans) {
            // Both ends count, so the closing line is fenced too.
            if (span.first <= p && p <= span.second)
                return true;
        }
        return false;
    };
    rewriter.reader.Rewind();
    for (;;) {
        const size_t p = rewriter.Position();
        const char* line = nullptr;
        if (!rewriter.ReadLine(&line))
            break;
        if (fenced(p)) {
            if (inRun) {
                region.end = p;
                region.found = 1;
                break;
            }
            continue;
        }
        if (inRun) {
            // Blank lines do not end a run, so those after the last prototype belong to the
            // region. A run reaching the end of the text leaves found at 0 with start set.
            if (!IsPrototypeLine(line) && !rewriter.CurrentLineIsEmpty()) {
                region.end = p;
                region.found = 1;
                break;
            }
        } else if (inGroup) {
            if (IsPrototypeLine(line)) {
                region.start = p;
                region.progress = 2;
                inRun = true;
            }
        } else if (IsDocLine(line) && IsDefgroupLine(line, kPrototypeGroup)) {
            region.opener = p;
            inGroup = true;
            region.progress = 1;
        }
    }
    rewriter.reader.Rewind();
    return region;
}
