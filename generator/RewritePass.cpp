#include "generator/RewritePass.h"

#include <algorithm>

#include "generator/TextLines.h"

void RunRewritePass(SourceRewriter& rewriter, const RegionPlan* regions, size_t count, const GenerationInput& input)
{
    const std::string_view text = rewriter.Text();
    const TextLines lines(text, &rewriter.file.index);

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
}
