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
// whole, which is still a correct diff (and the shortest one for a file
// whose every line changed).
constexpr double kMaxLinePairs = 4e7;

enum class LineEnd { None, Lf, CrLf };

// A line as the diff sees it: its text is compared with the line end set
// aside (the LF, and one CR before it, as the line reader takes them), so
// that new line ends alone do not make every line differ; `whole` keeps the
// end for printing, so that a last line without one is shown as such.
// Whether a line has an end at all is part of what is compared, as `diff -u`
// compares it: a last line that gains or loses its newline is a change,
// shown with "\ No newline at end of file", not a line-end count.
struct DiffLine {
    std::string_view whole;
    std::string_view text;
    LineEnd end;
};

bool SameLine(const DiffLine& a, const DiffLine& b)
{
    return a.text == b.text && (a.end == LineEnd::None) == (b.end == LineEnd::None);
}

std::vector<DiffLine> SplitLines(std::string_view text)
{
    std::vector<DiffLine> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t lf = text.find('\n', start);
        DiffLine line;
        if (lf == std::string_view::npos) {
            line.whole = line.text = text.substr(start);
            line.end = LineEnd::None;
            start = text.size();
        } else {
            line.whole = text.substr(start, lf + 1 - start);
            const bool cr = lf > start && text[lf - 1] == '\r';
            line.text = text.substr(start, lf - start - (cr ? 1 : 0));
            line.end = cr ? LineEnd::CrLf : LineEnd::Lf;
            start = lf + 1;
        }
        lines.push_back(line);
    }
    return lines;
}

const char* LineEndName(LineEnd end)
{
    switch (end) {
    case LineEnd::Lf:
        return "LF";
    case LineEnd::CrLf:
        return "CR LF";
    case LineEnd::None:
        break;
    }
    return "none";
}

enum class Op { Common, Delete, Add };

struct Edit {
    Op op;
    size_t oldLine;  // 0-based line in the old text (Common, Delete)
    size_t newLine;  // 0-based line in the new text (Common, Add)
};

// The edit script over whole files: common head and tail directly, dtl for
// the middle; within each run of changes the removed lines come first.
std::vector<Edit> EditScript(const std::vector<DiffLine>& a, const std::vector<DiffLine>& b)
{
    size_t head = 0;
    while (head < a.size() && head < b.size() && SameLine(a[head], b[head]))
        ++head;
    size_t tail = 0;
    while (tail < a.size() - head && tail < b.size() - head &&
           SameLine(a[a.size() - 1 - tail], b[b.size() - 1 - tail]))
        ++tail;

    std::vector<Edit> raw;
    for (size_t i = 0; i < head; ++i)
        raw.push_back({Op::Common, i, i});
    auto middle = [head, tail](const std::vector<DiffLine>& lines) {
        std::vector<std::string> texts;
        texts.reserve(lines.size() - head - tail);
        // A line's text holds no LF, so one marks the line that has no end.
        for (size_t i = head; i < lines.size() - tail; ++i) {
            texts.emplace_back(lines[i].text);
            if (lines[i].end == LineEnd::None)
                texts.back() += '\n';
        }
        return texts;
    };
    const std::vector<std::string> midA = middle(a);
    const std::vector<std::string> midB = middle(b);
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

void AppendLine(std::string& out, char mark, const DiffLine& line)
{
    out.push_back(mark);
    out += line.whole;
    if (line.end == LineEnd::None)
        out += "\n\\ No newline at end of file\n";
}

// "line ends: 598 lines LF -> CR LF" for the lines whose text is the same and
// whose line end is not, or nothing; one entry per kind of change, in the
// order they first occur.
std::string LineEndSummary(const std::vector<Edit>& script, const std::vector<DiffLine>& a,
                           const std::vector<DiffLine>& b)
{
    struct Change {
        LineEnd from;
        LineEnd to;
        size_t lines;
    };
    std::vector<Change> changes;
    for (const Edit& edit : script) {
        if (edit.op != Op::Common)
            continue;
        const LineEnd from = a[edit.oldLine].end;
        const LineEnd to = b[edit.newLine].end;
        if (from == to)
            continue;
        auto same = [from, to](const Change& c) { return c.from == from && c.to == to; };
        auto known = std::find_if(changes.begin(), changes.end(), same);
        if (known == changes.end())
            changes.push_back({from, to, 1});
        else
            ++known->lines;
    }
    if (changes.empty())
        return std::string();
    std::string summary = "line ends:";
    for (size_t i = 0; i < changes.size(); ++i) {
        const Change& c = changes[i];
        summary += (i == 0 ? " " : ", ") + std::to_string(c.lines) + (c.lines == 1 ? " line " : " lines ") +
                   LineEndName(c.from) + " -> " + LineEndName(c.to);
    }
    return summary + "\n";
}

}  // namespace

std::string UnifiedDiff(const std::string& path, std::string_view oldText, std::string_view newText)
{
    if (oldText == newText)
        return std::string();
    const std::vector<DiffLine> a = SplitLines(oldText);
    const std::vector<DiffLine> b = SplitLines(newText);
    const std::vector<Edit> script = EditScript(a, b);

    // The summary stands before the headers, where diff tools skip text, so
    // the hunks of real changes still apply.
    std::string out = LineEndSummary(script, a, b) + "--- a/" + path + "\n+++ b/" + path + "\n";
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
    // Diff headers name files with '/' on every host, as patch tools expect.
    auto inLibrary = [&prefix](const std::string& path) {
        std::string name = path.compare(0, prefix.size(), prefix) == 0 ? path.substr(prefix.size()) : path;
        for (char& c : name) {
            if (IsPathSeparator(c))
                c = '/';
        }
        return name;
    };
    return UnifiedDiff(inLibrary(plan.sourcePath), plan.oldSource, plan.newSource.ToString()) +
           UnifiedDiff(inLibrary(plan.headerPath), plan.oldHeader, plan.newHeader.ToString());
}
