#include "generator/OwnLines.h"

#include <cctype>

#include "generator/CreateFileTable.h"
#include "generator/HeaderRegions.h"
#include "generator/IpNames.h"
#include "generator/TextLines.h"

namespace {

bool IsSpaceByte(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

// Letters, digits, '_' and bytes of UTF-8 sequences: a blank between two of
// them parts two words.
bool IsWordByte(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    return std::isalnum(u) || c == '_' || u >= 0x80;
}

bool EndsWith(std::string_view text, std::string_view end)
{
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The first IP an identifier of the line names (X in X_CreateFile or
// emIP_X) that is not among `listed` (upper case); empty when none.
std::string UnlistedIpOf(std::string_view line, const std::unordered_set<std::string>& listed)
{
    const std::string_view suffix = "_CreateFile";
    const std::string_view prefix = "emIP_";
    for (size_t i = 0; i < line.size();) {
        if (!IsWordByte(line[i])) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < line.size() && IsWordByte(line[j]))
            ++j;
        const std::string_view word = line.substr(i, j - i);
        i = j;
        std::string_view name;
        if (word.size() > suffix.size() && EndsWith(word, suffix))
            name = word.substr(0, word.size() - suffix.size());
        else if (word.size() > prefix.size() && word.substr(0, prefix.size()) == prefix)
            name = word.substr(prefix.size());
        if (name.empty() || name == "COUNT")
            continue;
        if (listed.count(UpperAscii(name)) == 0)
            return std::string(name);
    }
    return std::string();
}

}  // namespace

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
    fixed_.insert(std::string());
    if (kind == RegionKind::CreateFileTable) {
        for (const std::string& line : {TableOpeningLine(), TableClosingLine(), HandleListLine()})
            fixed_.insert(OwnLineShape(line, kind));
    } else if (kind == RegionKind::IpEnum) {
        entries_.insert(OwnLineShape(EnumCountLine(0), kind));
    }
    const IpEntry* table = input.rows.data();
    const int rows = input.RowCount();
    for (int i = 0; i < rows; ++i) {
        const std::string_view name = IpRowName(table[i]);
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
            entries_.insert(OwnLineShape(line, kind));
        }
    }
}

bool OwnLines::Holds(std::string_view line) const
{
    const std::string shape = OwnLineShape(line, kind_);
    return fixed_.count(shape) > 0 || entries_.count(shape) > 0;
}

bool OwnLines::HoldsEntry(std::string_view line) const
{
    return entries_.count(OwnLineShape(line, kind_)) > 0;
}

void FindForeignLines(std::string_view text, const SourceRegion& region, RegionKind kind, const GenerationInput& input,
                      const std::string& path, std::vector<ForeignLine>& out)
{
    if (!region.found || region.start >= region.end)
        return;
    const OwnLines own(kind, input);
    const TextLines lines(text);
    TextLine line;
    size_t number = 0;  // counted from the region's start once a line needs it
    size_t counted = region.start;
    std::unordered_set<std::string> listed;
    for (size_t p = region.start; p < region.end && lines.At(p, &line); p = line.next) {
        if (own.Holds(line.whole))
            continue;
        if (number == 0)
            number = LineNumberAt(text, region.start);
        for (; counted < line.position; ++counted) {
            if (text[counted] == '\n')
                ++number;
        }
        if (listed.empty()) {
            const IpEntry* table = input.rows.data();
            for (int i = 0; i < input.RowCount(); ++i)
                listed.insert(UpperAscii(IpRowName(table[i])));
        }
        ForeignLine foreign;
        foreign.path = path;
        foreign.line = static_cast<int>(number);
        foreign.text = std::string(TrimRight(line.whole));
        foreign.region = RegionName(kind);
        foreign.unlistedIp = UnlistedIpOf(line.whole, listed);
        out.push_back(std::move(foreign));
    }
}
