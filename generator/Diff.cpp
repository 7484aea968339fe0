#include "generator/Diff.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include <dtl/dtl.hpp>

#include "generator/Generate.h"
#include "platform/Platform.h"

namespace {

constexpr size_t kContext = 3;
// Above this many line pairs in the differing middle, the shortest edit
// script costs too much time; the middle is then shown as removed and added
// whole, which is still a correct diff (and the shortest one for the common
// case of a file whose every line changed, such as new line ends).
constexpr double kMaxLinePairs = 4e7;

// Lines keep their LF (and any CR before it), so that a last line without
// one differs from the same text with one, as in any diff tool.
std::vector<std::string> SplitLines(std::string_view text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t lf = text.find('\n', start);
        size_t end = lf == std::string_view::npos ? text.size() : lf + 1;
        lines.emplace_back(text.substr(start, end - start));
        start = end;
    }
    return lines;
}

enum class Op { Common, Delete, Add };

struct Edit {
    Op op;
    size_t oldLine;  // 0-based line in the old text (Common, Delete)
    size_t newLine;  // 0-based line in the new text (Common, Add)
};

// The edit script over whole files: common head and tail directly, dtl for
// the middle; within each run of changes the removed lines come first.
std::vector<Edit> EditScript(const std::vector<std::string>& a, const std::vector<std::string>& b)
{
    size_t head = 0;
    while (head < a.size() && head < b.size() && a[head] == b[head])
        ++head;
    size_t tail = 0;
    while (tail < a.size() - head && tail < b.size() - head && a[a.size() - 1 - tail] == b[b.size() - 1 - tail])
        ++tail;

    std::vector<Edit> raw;
    for (size_t i = 0; i < head; ++i)
        raw.push_back({Op::Common, i, i});
    const std::vector<std::string> midA(a.begin() + static_cast<long>(head), a.end() - static_cast<long>(tail));
    const std::vector<std::string> midB(b.begin() + static_cast<long>(head), b.end() - static_cast<long>(tail));
    size_t x = head;
    size_t y = head;
    if (!midA.empty() && !midB.empty() &&
        static_cast<double>(midA.size()) * static_cast<double>(midB.size()) <= kMaxLinePairs) {
        dtl::Diff<std::string, std::vector<std::string>> diff(midA, midB);
        diff.compose();
        for (const auto& element : diff.getSes().getSequence()) {
            switch (element.second.type) {
            case dtl::SES_COMMON:
                raw.push_back({Op::Common, x++, y++});
                break;
            case dtl::SES_DELETE:
                raw.push_back({Op::Delete, x++, y});
                break;
            case dtl::SES_ADD:
                raw.push_back({Op::Add, x, y++});
                break;
            }
        }
    } else {
        for (size_t i = 0; i < midA.size(); ++i)
            raw.push_back({Op::Delete, x++, y});
        for (size_t i = 0; i < midB.size(); ++i)
            raw.push_back({Op::Add, x, y++});
    }
    for (size_t i = 0; i < tail; ++i)
        raw.push_back({Op::Common, x++, y++});

    std::vector<Edit> script;
    script.reserve(raw.size());
    for (size_t i = 0; i < raw.size();) {
        if (raw[i].op == Op::Common) {
            script.push_back(raw[i++]);
            continue;
        }
        size_t end = i;
        while (end < raw.size() && raw[end].op != Op::Common)
            ++end;
        for (size_t k = i; k < end; ++k) {
            if (raw[k].op == Op::Delete)
                script.push_back(raw[k]);
        }
        for (size_t k = i; k < end; ++k) {
            if (raw[k].op == Op::Add)
                script.push_back(raw[k]);
        }
        i = end;
    }
    return script;
}

// "start,count" as diff tools write it: the count is left out when it is 1,
// and an empty range names the line before it.
std::string Range(size_t first, size_t count)
{
    if (count == 0)
        return std::to_string(first) + ",0";
    if (count == 1)
        return std::to_string(first + 1);
    return std::to_string(first + 1) + "," + std::to_string(count);
}

void AppendLine(std::string& out, char mark, const std::string& line)
{
    out.push_back(mark);
    out += line;
    if (line.empty() || line.back() != '\n')
        out += "\n\\ No newline at end of file\n";
}

}  // namespace

std::string UnifiedDiff(const std::string& path, std::string_view oldText, std::string_view newText)
{
    if (oldText == newText)
        return std::string();
    const std::vector<std::string> a = SplitLines(oldText);
    const std::vector<std::string> b = SplitLines(newText);
    const std::vector<Edit> script = EditScript(a, b);

    std::string out = "--- a/" + path + "\n+++ b/" + path + "\n";
    size_t i = 0;
    while (i < script.size()) {
        while (i < script.size() && script[i].op == Op::Common)
            ++i;
        if (i == script.size())
            break;
        // A hunk: changes whose gaps of common lines are at most twice the
        // context, with the context on either side.
        const size_t begin = i >= kContext ? i - kContext : 0;
        size_t end = i;
        for (;;) {
            while (end < script.size() && script[end].op != Op::Common)
                ++end;
            size_t gap = end;
            while (gap < script.size() && script[gap].op == Op::Common)
                ++gap;
            if (gap < script.size() && gap - end <= 2 * kContext) {
                end = gap;
                continue;
            }
            end = std::min(end + kContext, gap);
            break;
        }

        size_t oldCount = 0;
        size_t newCount = 0;
        for (size_t k = begin; k < end; ++k) {
            oldCount += script[k].op != Op::Add;
            newCount += script[k].op != Op::Delete;
        }
        const size_t oldFirst = script[begin].oldLine;
        const size_t newFirst = script[begin].newLine;
        out += "@@ -" + Range(oldFirst, oldCount) + " +" + Range(newFirst, newCount) + " @@\n";
        for (size_t k = begin; k < end; ++k) {
            switch (script[k].op) {
            case Op::Common:
                AppendLine(out, ' ', a[script[k].oldLine]);
                break;
            case Op::Delete:
                AppendLine(out, '-', a[script[k].oldLine]);
                break;
            case Op::Add:
                AppendLine(out, '+', b[script[k].newLine]);
                break;
            }
        }
        i = end;
    }
    return out;
}

std::string PlanDiff(const GenerationPlan& plan)
{
    const std::string library = RemoveLastComponent(plan.sourcePath);
    const std::string prefix = EndsWithSeparator(library) ? library : library + PathSeparator();
    auto inLibrary = [&prefix](const std::string& path) {
        return path.compare(0, prefix.size(), prefix) == 0 ? path.substr(prefix.size()) : path;
    };
    return UnifiedDiff(inLibrary(plan.sourcePath), plan.oldSource, plan.newSource.ToString()) +
           UnifiedDiff(inLibrary(plan.headerPath), plan.oldHeader, plan.newHeader.ToString());
}
