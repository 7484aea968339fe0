#include "generator/OwnLines.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "generator/CreateFileTable.h"
#include "generator/HeaderRegions.h"
#include "generator/IpNames.h"
#include "generator/TextLines.h"

namespace {

// CR counts as a blank here, so stray CRs before a line end don't make a line look different. LF
// is not in the list.
bool IsSpaceByte(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

// Letters, digits, '_' and bytes of UTF-8 sequences: a blank between two of
// them parts two words.
bool IsWordByte(char c)
{
    // isalnum is only defined for unsigned char values and EOF, so a plain char holding a UTF-8
    // byte must not reach it as a negative number.
    const unsigned char u = static_cast<unsigned char>(c);
    return std::isalnum(u) || c == '_' || u >= 0x80;
}

bool EndsWith(std::string_view text, std::string_view end)
{
    // The size test has to come first: without it the subtraction would wrap around for a short
    // text and substr would throw.
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The first IP an identifier of the line names (X in X_CreateFile or
// emIP_X) that is not among `listed` (upper case); empty when none.
std::string UnlistedIpOf(std::string_view line, const std::unordered_set<std::string>& listed)
{
    for (const std::string_view name : IpNamesOfLine(line)) {
        if (listed.count(UpperAscii(name)) == 0)
            return std::string(name);
    }
    return std::string();
}

}  // namespace

// Builds the shape in one pass over the bytes, then cuts from the end: first the number with its
// marker, then the table's comma. In the table, "foo,  // 12" becomes "foo,//12", then "foo,",
// then "foo".
std::string OwnLineShape(std::string_view line, RegionKind kind)
{
    std::string shape;
    shape.reserve(line.size());
    bool blank = false;
    for (char c : line) {
        if (IsSpaceByte(c)) {
            blank = true;
            continue;
        }
        // A blank is only written once the next character is known, so leading and trailing blanks
        // vanish. "int  x" gives "int x", while "a , b" gives "a,b".
        if (blank && !shape.empty() && IsWordByte(shape.back()) && IsWordByte(c))
            shape.push_back(' ');
        blank = false;
        shape.push_back(c);
    }
    // The entries' trailing comment, with any number or none: an older
    // selection numbered them differently. A line that is nothing but the
    // comment keeps it.
    const std::string_view marker = kind == RegionKind::CreateFileTable ? "//"
                                    : kind == RegionKind::IpEnum        ? "///<"
                                                                        : "";
    size_t digits = shape.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(shape[digits - 1])))
        --digits;
    // Prototypes have an empty marker, which every text ends with; without the first test their
    // trailing digits would be cut off.
    if (!marker.empty() && digits > marker.size() && EndsWith(std::string_view(shape).substr(0, digits), marker))
        shape.resize(digits - marker.size());
    // The last selected table entry has no comma, and another selection
    // moves it.
    if (kind == RegionKind::CreateFileTable && shape.size() > 1 && shape.back() == ',')
        shape.pop_back();
    return shape;
}

OwnLines::OwnLines(RegionKind kind, const GenerationInput& input) : kind_(kind)
{
    // Classes as a union-find over the shapes: both forms of a row's line
    // are one class, and rows whose lines share a shape (two rows of one
    // name) join their classes.
    std::vector<int> parent;
    auto root = [&parent](int c) {
        while (parent[c] != c) {
            parent[c] = parent[parent[c]];
            c = parent[c];
        }
        return c;
    };
    auto classOf = [&](const std::string& shape) {
        const auto added = classes_.emplace(shape, static_cast<int>(parent.size()));
        if (added.second)
            parent.push_back(added.first->second);
        return root(added.first->second);
    };
    fixed_.insert(std::string());
    if (kind == RegionKind::CreateFileTable) {
        for (const std::string& line : {TableOpeningLine(), TableClosingLine(), HandleListLine()}) {
            const std::string shape = OwnLineShape(line, kind);
            fixed_.insert(shape);
            classOf(shape);
        }
    } else if (kind == RegionKind::IpEnum) {
        const std::string shape = OwnLineShape(EnumCountLine(0), kind);
        entries_.insert(shape);
        classOf(shape);
    }
    const IpEntry* table = input.rows.data();
    const int rows = input.RowCount();
    for (int i = 0; i < rows; ++i) {
        const std::string_view name = IpRowName(table[i]);
        int rowClass = -1;
        for (const bool selected : {true, false}) {
            std::string line;
            switch (kind) {
            case RegionKind::CreateFileTable:
                line = TableEntryLine(name, selected, 0, false);
                break;
            case RegionKind::IpEnum:
                line = EnumEntryLine(name, selected, 0);
                break;
            case RegionKind::Prototypes:
                line = PrototypeLine(name, selected);
                break;
            }
            std::string shape = OwnLineShape(line, kind);
            const int c = classOf(shape);
            if (rowClass < 0)
                rowClass = c;
            else if (c != rowClass)
                parent[c] = rowClass;
            entries_.insert(std::move(shape));
        }
    }
    for (auto& entry : classes_)
        entry.second = root(entry.second);
}

bool OwnLines::Holds(std::string_view line) const
{
    const std::string shape = OwnLineShape(line, kind_);
    return fixed_.count(shape) > 0 || entries_.count(shape) > 0;
}

// Leaves fixed_ out, so an empty line is held but is not an entry.
bool OwnLines::HoldsEntry(std::string_view line) const
{
    return entries_.count(OwnLineShape(line, kind_)) > 0;
}

int OwnLines::LineClass(std::string_view line) const
{
    const std::string shape = OwnLineShape(line, kind_);
    if (shape.empty())
        return -1;
    const auto found = classes_.find(shape);
    return found == classes_.end() ? -1 : found->second;
}

namespace {

// The region's new lines as its writer writes them, without line ends.
std::vector<std::string> GeneratedLines(RegionKind kind, const GenerationInput& input)
{
    SourceRewriter scratch;
    // Written to memory only: no file is loaded.
    scratch.open = true;
    scratch.lineEnd = "\n";
    switch (kind) {
    case RegionKind::CreateFileTable:
        WriteCreateFileTable(scratch, input);
        break;
    case RegionKind::IpEnum:
        WriteIpEnum(scratch, input);
        break;
    case RegionKind::Prototypes:
        WritePrototypes(scratch, input);
        break;
    }
    scratch.open = false;
    const std::string text = scratch.output.ToString();
    std::vector<std::string> lines;
    for (size_t p = 0; p < text.size();) {
        const size_t lf = text.find('\n', p);
        const size_t end = lf == std::string::npos ? text.size() : lf;
        lines.emplace_back(TrimRight(std::string_view(text).substr(p, end - p)));
        p = end + 1;
    }
    return lines;
}

}  // namespace

void FindForeignLines(std::string_view text, const SourceRegion& region, RegionKind kind, const GenerationInput& input,
                      const std::string& path, std::vector<ForeignLine>& out)
{
    if (!region.found || region.start >= region.end)
        return;
    const OwnLines own(kind, input);

    // How many lines of each class the new region holds, and their texts.
    const std::vector<std::string> generated = GeneratedLines(kind, input);
    std::unordered_map<int, int> room;
    std::unordered_set<std::string_view> generatedTexts;
    for (const std::string& line : generated) {
        const int c = own.LineClass(line);
        if (c >= 0) {
            ++room[c];
            generatedTexts.insert(line);
        }
    }

    struct Held {
        size_t position;
        int lineClass;
        bool exact;  // stands as the generation writes it
        bool kept = false;
    };
    std::vector<Held> held;
    std::vector<size_t> foreign;
    const TextLines lines(text);
    TextLine line;
    for (size_t p = region.start; p < region.end && lines.At(p, &line); p = line.next) {
        const int c = own.LineClass(line.whole);
        if (c >= 0)
            held.push_back({line.position, c, generatedTexts.count(TrimRight(line.whole)) > 0});
        else if (!own.Holds(line.whole))
            foreign.push_back(line.position);
    }

    // Each generated line takes one old line of its class: exact copies
    // first, then any, the last ones first.
    std::unordered_map<int, size_t> keptAt;  // the first old line written back, by class
    for (const bool exactOnly : {true, false}) {
        for (auto h = held.rbegin(); h != held.rend(); ++h) {
            if (h->kept || (exactOnly && !h->exact))
                continue;
            int& left = room[h->lineClass];
            if (left == 0)
                continue;
            --left;
            h->kept = true;
            keptAt[h->lineClass] = h->position;
        }
    }

    struct Dropped {
        size_t position;
        size_t copyOf;  // SIZE_MAX for a line the tool does not write
    };
    std::vector<Dropped> dropped;
    for (size_t position : foreign)
        dropped.push_back({position, SIZE_MAX});
    for (const Held& h : held) {
        if (h.kept)
            continue;
        const auto kept = keptAt.find(h.lineClass);
        dropped.push_back({h.position, kept == keptAt.end() ? SIZE_MAX : kept->second});
    }
    if (dropped.empty())
        return;
    std::sort(dropped.begin(), dropped.end(), [](const Dropped& a, const Dropped& b) { return a.position < b.position; });

    // Line numbers, counted once from the region's start.
    std::vector<size_t> positions;
    for (const Dropped& d : dropped) {
        positions.push_back(d.position);
        if (d.copyOf != SIZE_MAX)
            positions.push_back(d.copyOf);
    }
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    std::unordered_map<size_t, int> numbers;
    size_t number = LineNumberAt(text, region.start);
    size_t counted = region.start;
    for (size_t position : positions) {
        for (; counted < position; ++counted) {
            if (text[counted] == '\n')
                ++number;
        }
        numbers[position] = static_cast<int>(number);
    }

    std::unordered_set<std::string> listed;
    const IpEntry* table = input.rows.data();
    for (int i = 0; i < input.RowCount(); ++i)
        listed.insert(UpperAscii(IpRowName(table[i])));
    for (const Dropped& d : dropped) {
        lines.At(d.position, &line);
        ForeignLine found;
        found.path = path;
        found.line = numbers[d.position];
        found.text = std::string(TrimRight(line.whole));
        found.region = RegionName(kind);
        if (d.copyOf != SIZE_MAX)
            found.copyOf = numbers[d.copyOf];
        else
            found.unlistedIp = UnlistedIpOf(line.whole, listed);
        out.push_back(std::move(found));
    }
}
