#include "generator/Markers.h"

#include "generator/TextLines.h"

namespace {

bool Contains(std::string_view line, std::string_view what)
{
    return line.find(what) != std::string_view::npos;
}

}  // namespace

int IsDocLine(std::string_view line)
{
    return MarkedPart(line).substr(0, kDocMarker.size()) == kDocMarker ? 1 : 0;
}

int IsDefgroupLine(std::string_view line, std::string_view group)
{
    const std::string_view marked = MarkedPart(line);
    const size_t at = marked.find(kDefgroupMarker);
    if (at == std::string_view::npos)
        return 0;
    // The character right after the keyword (normally a blank) is skipped,
    // and the group is looked for in the rest.
    const size_t after = at + kDefgroupMarker.size();
    if (after + 1 >= marked.size())
        return 0;
    return Contains(marked.substr(after + 1), group) ? 1 : 0;
}

int IsGroupEndLine(std::string_view line)
{
    return Contains(MarkedPart(line), kGroupEndMarker) ? 1 : 0;
}

int IsEnumStartLine(std::string_view line)
{
    return Contains(MarkedPart(line), kEnumOpenerMarker) ? 1 : 0;
}

int IsEnumCloseLine(std::string_view line)
{
    return Contains(MarkedPart(line), kEnumCloseMarker) ? 1 : 0;
}

int IsEnumTagLine(std::string_view line)
{
    return Contains(MarkedPart(line), kEnumTagMarker) ? 1 : 0;
}

int IsLoneBraceLine(std::string_view line)
{
    const std::string_view marked = MarkedPart(line);
    const size_t brace = marked.find_first_not_of(" \t");
    return brace != std::string_view::npos && marked[brace] == '{' && brace + 1 == marked.size() ? 1 : 0;
}

int IsPrototypeLine(std::string_view line)
{
    const std::string_view marked = MarkedPart(line);
    return Contains(marked, kCreateFileMarker) && Contains(marked, kHandleMarker) ? 1 : 0;
}

IndexProbes DriverSourceProbes()
{
    // "@defgroup" and "/// @}" both hold an '@', which little else in C does.
    IndexProbes probes;
    probes.Byte(kDefgroupMarker, kDefgroupMarker.find('@'));
    return probes;
}

IndexProbes DriverHeaderProbes()
{
    IndexProbes probes = DriverSourceProbes();
    // By its second and last bytes: 't', its first, stands everywhere in C.
    probes.Pair(kEnumOpenerMarker, 1, kEnumOpenerMarker.size() - 1);
    // Its "eF" is seldom seen elsewhere. Only the header's whole text is
    // searched for prototypes (those left outside the list); drv.c would
    // pay for the list and never use it.
    const size_t mark = kCreateFileMarker.find("eF");
    probes.Pair(kCreateFileMarker, mark, mark + 1);
    return probes;
}
