/*
 * Finds the regions to regenerate by reading the text from the top, one trimmed line after
 * another, with a few flags as state. Each pass has its own reader and reports byte offsets, a
 * region's end being the first line no longer part of it. The prototype pass first repeats the
 * enumeration walk to learn which lines to pass over. When a region's end is not met, progress and
 * opener still tell how far the pass came.
 */
#include "ReferenceLocate.h"

#include <string_view>
#include <utility>
#include <vector>

#include "LineReader.h"
#include "generator/Markers.h"

SourceRegion ReferenceFindCreateFileTableRegion(SourceRewriter& rewriter)
{
    SourceRegion region;
    bool inGroup = false;
    bool startSet = false;
    LineReader reader(rewriter.Text());
    for (;;) {
        // Taken before ReadLine, which moves the reader on to the following line.
        const size_t p = reader.Position();
        if (!reader.ReadLine(0, 0, 1))
            break;
        const char* line = reader.line;
        if (IsDocLine(line)) {
            if (IsDefgroupLine(line, kTableGroup)) {
                if (!inGroup)
                    region.opener = p;
                inGroup = true;
                region.progress = 1;
            } else if (IsGroupEndLine(line) && inGroup) {
                region.end = p;
                // A group holding only doc lines gives an empty region just before its end line.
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
    LineReader reader(rewriter.Text());
    for (;;) {
        const size_t p = reader.Position();
        if (!reader.ReadLine(0, 0, 1))
            break;
        const char* line = reader.line;
        if (braceMayFollow) {
            braceMayFollow = false;
            // A lone "{" here belongs to the opening line: the body starts after it.
            if (inside && IsLoneBraceLine(line)) {
                region.start = reader.Position();
                continue;
            }
        }
        if (!inside && IsEnumStartLine(line)) {
            // The reader is already past this line, so the body starts at the next one. Each later
            // enumeration overwrites start and opener.
            region.start = reader.Position();
            region.opener = p;
            openedAt = p;
            inside = true;
            braceMayFollow = std::string_view(line).find('{') == std::string_view::npos;
            if (region.progress == 0)
                region.progress = 1;
        }
        // Not an else branch: an enumeration may open and close on one line.
        if (inside && IsEnumCloseLine(line)) {
            inside = false;
            spans->emplace_back(openedAt, p);
            if (IsEnumTagLine(line)) {
                // Opened and closed on the tagged line, it has no body lines to replace, so found
                // stays unset.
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
    // An enumeration never closed reaches to the end of the text.
    if (inside)
        spans->emplace_back(openedAt, rewriter.Text().size());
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
    if (fence)
        ReferenceEnumerationWalk(rewriter, &spans);
    auto fenced = [&spans](size_t p) {
        for (const auto& span : spans) {
            // Both ends count: a span from 100 to 160 also fences the closing line at 160.
            if (span.first <= p && p <= span.second)
                return true;
        }
        return false;
    };
    LineReader reader(rewriter.Text());
    for (;;) {
        const size_t p = reader.Position();
        if (!reader.ReadLine(0, 0, 1))
            break;
        const char* line = reader.line;
        if (fenced(p)) {
            if (inRun) {
                region.end = p;
                region.found = 1;
                break;
            }
            continue;
        }
        if (inRun) {
            // Blank lines stay in the run: a prototype at 40, a blank line at 80 and other code at
            // 82 give the region 40 to 82. CurrentLineIsEmpty looks past the 4095 characters the
            // buffer can hold.
            if (!IsPrototypeLine(line) && !reader.CurrentLineIsEmpty()) {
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
    // A run that reaches the end of the text returns with start set and progress 2, but not found.
    return region;
}
