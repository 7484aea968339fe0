/*
 * Finds which IPs a driver library's source and header name, and compares them with a
 * configuration's list or adds them to it. LibraryIps collects the naming lines region by region,
 * groups them with LibraryIpsOfLines and then numbers them while both texts are still loaded.
 * CompareLibraryWithList, LibraryOrder and AdditionFromLibrary work on the grouped result, and
 * AdoptLibraryIps combines them to add what the list lacks. IPs are matched by name without regard
 * to case.
 */
#include "generator/LibraryIps.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "generator/CreateFileTable.h"
#include "generator/Generate.h"
#include "generator/HeaderRegions.h"
#include "generator/IpNames.h"
#include "generator/Markers.h"
#include "generator/SourceRewriter.h"
#include "generator/TextLines.h"

namespace {

bool IsCommentedOut(std::string_view line)
{
    // Only the first characters after the indent decide, so a line of code with a comment behind
    // it still counts as active.
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return false;
    const std::string_view rest = line.substr(first);
    return rest.rfind("//", 0) == 0 || rest.rfind("/*", 0) == 0;
}

int FindIp(const std::vector<LibraryIp>& ips, std::string_view name)
{
    for (size_t i = 0; i < ips.size(); ++i) {
        if (EqualNoCase(ips[i].name, name))
            return static_cast<int>(i);
    }
    return -1;
}

}  // namespace

void CollectLibraryIpLines(std::string_view text, const SourceRegion& region, RegionKind kind, const std::string& path,
                           std::vector<LibraryIpLine>& out)
{
    if (!region.found || region.start >= region.end)
        return;
    const TextLines lines(text);
    TextLine line;
    for (size_t p = region.start; p < region.end && lines.At(p, &line); p = line.next) {
        const std::vector<std::string_view> names = IpNamesOfLine(line.whole);
        if (names.empty())
            continue;
        LibraryIpLine found;
        // One entry per line: when a line holds several names, the first one stands for it.
        found.name = std::string(names.front());
        found.path = path;
        found.position = line.position;
        found.region = RegionName(kind);
        found.active = !IsCommentedOut(line.whole);
        out.push_back(std::move(found));
    }
}

void NumberLibraryLines(std::string_view text, const std::string& path, std::vector<LibraryIp>& ips)
{
    // Pointers are sorted rather than the lines themselves, so the order inside ips stays as it
    // was. They stay valid because no vector in ips is resized here.
    std::vector<LibraryIpLine*> lines;
    for (LibraryIp& ip : ips) {
        for (LibraryIpLine& line : ip.lines) {
            // The position bound keeps the count below inside text; a line beyond it keeps its old
            // number.
            if (line.path == path && line.position <= text.size())
                lines.push_back(&line);
        }
    }
    std::sort(lines.begin(), lines.end(),
              [](const LibraryIpLine* a, const LibraryIpLine* b) { return a->position < b->position; });
    size_t number = 1;
    // Carried from one line to the next, so the text is walked once. With "a\nb\nc" and positions
    // 2 and 4, the first step passes one LF and gives 2, the second passes another and gives 3.
    size_t counted = 0;
    for (LibraryIpLine* line : lines) {
        for (; counted < line->position; ++counted) {
            if (text[counted] == '\n')
                ++number;
        }
        line->line = static_cast<int>(number);
    }
}

std::vector<LibraryIp> LibraryIpsOfLines(const std::vector<LibraryIpLine>& lines)
{
    std::vector<LibraryIp> ips;
    std::string path;
    const char* region = nullptr;
    int previous = -1;  // the IP of the region's line before, as an index into ips
    for (const LibraryIpLine& line : lines) {
        // The region is compared by pointer, not by its characters, so this relies on RegionName
        // returning the same pointer each time for one kind.
        if (line.path != path || line.region != region) {
            path = line.path;
            region = line.region;
            previous = -1;
        }
        int at = FindIp(ips, line.name);
        if (at < 0) {
            // Example: the table gives A, C and the enumeration A, B, C. B is unknown when
            // previous is 0, so it goes in at 1 and the order becomes A, B, C. An unknown name
            // that opens a region has previous at -1 and goes to the front.
            at = previous + 1;
            LibraryIp ip;
            ip.name = line.name;
            ip.active = line.active;
            ips.insert(ips.begin() + at, std::move(ip));
        }
        ips[static_cast<size_t>(at)].lines.push_back(line);
        previous = at;
    }
    return ips;
}

LibraryIpList LibraryIps(const std::string& folder)
{
    LibraryIpList list;
    if (folder.empty()) {
        list.error = "driver folder: none is set";
        return list;
    }
    const std::string library = ResolveDriverFolder(folder);
    if (library.empty()) {
        const std::string broken = BrokenLinkText(folder);
        list.error = broken.empty() ? folder + ": " + NoLibraryCause(folder) : broken;
        return list;
    }
    list.sourcePath = DriverSourcePath(library);
    list.headerPath = DriverHeaderPath(library);
    SourceRewriter source;
    SourceRewriter header;
    // The probes are set before Open because the index is filled while the text is read.
    source.file.index.probes = DriverSourceProbes();
    header.file.index.probes = DriverHeaderProbes();
    if (!source.Open(list.sourcePath, &list.error) || !header.Open(list.headerPath, &list.error))
        return list;
    std::vector<LibraryIpLine> lines;
    // The table's lines are collected first, so an IP found there takes its spelling and active
    // state from the table, not from the header.
    CollectLibraryIpLines(source.Text(), FindCreateFileTableRegion(source), RegionKind::CreateFileTable,
                          list.sourcePath, lines);
    const SourceRegion enumRegion = FindIpEnumRegion(header);
    CollectLibraryIpLines(header.Text(), enumRegion, RegionKind::IpEnum, list.headerPath, lines);
    CollectLibraryIpLines(header.Text(), FindPrototypeRegion(header, &enumRegion), RegionKind::Prototypes,
                          list.headerPath, lines);
    list.ips = LibraryIpsOfLines(lines);
    // Must run before Close: afterwards Text() is empty and lines past position 0 would stay
    // unnumbered.
    NumberLibraryLines(source.Text(), list.sourcePath, list.ips);
    NumberLibraryLines(header.Text(), list.headerPath, list.ips);
    source.Close();
    header.Close();
    list.done = 1;
    return list;
}

LibraryDifference CompareLibraryWithList(const std::vector<LibraryIp>& library, const GenerationInput& list)
{
    LibraryDifference difference;
    for (const LibraryIp& ip : library) {
        const bool listed = std::any_of(list.rows.begin(), list.rows.end(),
                                        [&ip](const IpEntry& row) { return EqualNoCase(IpRowName(row), ip.name); });
        if (!listed)
            difference.unlisted.push_back(ip);
    }
    // Stores row indices, not names, so the result fits only this list in its present order.
    for (int i = 0; i < list.RowCount(); ++i) {
        if (FindIp(library, IpRowName(list.rows[static_cast<size_t>(i)])) < 0)
            difference.missing.push_back(i);
    }
    return difference;
}

std::vector<std::string> LibraryOrder(const std::vector<LibraryIp>& library)
{
    std::vector<std::string> order;
    for (const LibraryIp& ip : library)
        order.push_back(ip.name);
    return order;
}

IpAddition AdditionFromLibrary(const std::vector<LibraryIp>& library, const std::string& name, bool* named)
{
    IpAddition addition;
    addition.name = name;
    addition.order = LibraryOrder(library);
    const int at = FindIp(library, name);
    // The test on at comes first because FindIp gives -1 for an unknown name, which must not be
    // used as an index.
    addition.selected = at >= 0 && library[static_cast<size_t>(at)].active;
    if (named)
        *named = at >= 0;
    return addition;
}

int AdoptLibraryIps(DriverConfig& config, const std::vector<LibraryIp>& library, std::vector<IpAdded>* added,
                    std::string* error)
{
    const std::vector<LibraryIp> unlisted = CompareLibraryWithList(library, GenerationInputFrom(config)).unlisted;
    if (unlisted.empty())
        return 1;
    // All or none: the record changes only once every IP was added.
    const auto work = std::make_unique<DriverConfig>(config);
    // Kept apart from *added, so a failure part-way leaves the caller's vector as it was.
    std::vector<IpAdded> done;
    for (const LibraryIp& ip : unlisted) {
        IpAdded one;
        // Each addition goes into the same working copy, so a later IP is added to a list that
        // already holds the earlier ones.
        if (!AddIp(*work, AdditionFromLibrary(library, ip.name), &one, error))
            return 0;
        done.push_back(std::move(one));
    }
    config = *work;
    if (added)
        *added = std::move(done);
    return 1;
}
