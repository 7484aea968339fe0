// The rewrite of drv.c and inc/drv.h on any text and any selection: no crash;
// every line outside the located regions comes out with only trailing blanks
// and tabs removed and a CR LF end (LF in a text that holds no CR LF, where a
// line whose trimmed text ends in CR stays exactly as it was), the regions
// hold exactly the generated lines, a text without CR LF gains none, and a
// second run over the output gives the same bytes. Every line a region loses
// is named: a line the tool does not write, or a copy of its own line beyond
// the copies the new region has.
//
// Input: byte 0 picks the series (the current IP table), bytes 1-4 the checked
// bits of its rows, byte 5 the number of rows (1 to 27) and whether some get
// long names; then drv.c up to the first zero byte, then inc/drv.h (which may
// itself hold zero bytes: such a file must be refused, not rewritten).
#include <map>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "ReferenceLocate.h"
#include "config/DriverConfig.h"
#include "config/SelectionRules.h"
#include "generator/CreateFileTable.h"
#include "generator/GenerationInput.h"
#include "generator/HeaderRegions.h"
#include "generator/Markers.h"
#include "generator/OwnLines.h"
#include "generator/TextLines.h"
#include "platform/Platform.h"

namespace {

// Lines as users' editors see them: cut at LF, with one CR before it part of
// the line end.
struct Line {
    size_t position;
    std::string text;
    bool endedByLf;
};
std::vector<Line> SplitLines(const std::string& text)
{
    std::vector<Line> lines;
    size_t p = 0;
    while (p < text.size()) {
        size_t lf = text.find('\n', p);
        size_t end = lf == std::string::npos ? text.size() : lf;
        size_t contentEnd = (lf != std::string::npos && end > p && text[end - 1] == '\r') ? end - 1 : end;
        lines.push_back(Line{p, text.substr(p, contentEnd - p), lf != std::string::npos});
        p = lf == std::string::npos ? text.size() : lf + 1;
    }
    return lines;
}

std::string Generated(RegionWriter write, const GenerationInput& generation, const std::string& lineEnd)
{
    static const std::string blank = [] {
        std::string path = CombinePath(FuzzScratchDir(), "blank.txt");
        WriteFileBytes(path, "");
        return path;
    }();
    SourceRewriter scratch;
    FUZZ_CHECK(scratch.Open(blank) == 1);
    scratch.lineEnd = lineEnd;
    write(scratch, generation);
    std::string text = scratch.output.ToString();
    scratch.Close();
    return text;
}

// The text the pass must produce, built from the located regions without the
// library's own pass or line reader.
std::string Expected(const std::string& text, const RegionPlan* regions, size_t count, const GenerationInput& generation)
{
    const std::string lineEnd = text.find("\r\n") == std::string::npos ? "\n" : "\r\n";
    auto carried = [&lineEnd](const Line& line) {
        const std::string trimmed(TrimRight(line.text));
        // Trimmed, it would end in CR LF once the LF is added.
        if (lineEnd == "\n" && !trimmed.empty() && trimmed.back() == '\r')
            return line.text + (line.endedByLf ? "\n" : "");
        return trimmed + lineEnd;
    };
    std::string out;
    for (const Line& line : SplitLines(text)) {
        bool claimed = false;
        for (size_t i = 0; i < count && !claimed; ++i) {
            const SourceRegion& r = regions[i].region;
            if (!r.found)
                continue;
            if (r.start <= line.position && line.position < r.end) {
                claimed = true;
            } else if (line.position == r.end) {
                out += Generated(regions[i].write, generation, lineEnd);
                out += carried(line);
                claimed = true;
            }
        }
        if (!claimed)
            out += carried(line);
    }
    return out;
}

std::string Describe(const SourceRegion& r)
{
    return "found " + std::to_string(r.found) + " start " + std::to_string(r.start) + " end " +
           std::to_string(r.end) + " opener " + std::to_string(r.opener) + " progress " + std::to_string(r.progress);
}

void CheckSameRegion(const SourceRegion& got, const SourceRegion& want, const char* what, const std::string& text)
{
    // A region not found still names its opening line (or, for a prototype
    // run reaching the end, its first line) in the warning.
    const bool same = got.found == want.found && got.progress == want.progress &&
                      (want.progress == 0 || got.opener == want.opener) &&
                      (!want.found || (got.start == want.start && got.end == want.end)) &&
                      (want.found || want.progress != 2 || got.start == want.start);
    FUZZ_CHECK_MSG(same, std::string(what) + ": library " + Describe(got) + ", line by line " + Describe(want) +
                             "\ninput:\n" + text);
}

// One warning per region not found, in region order, at the line of the
// marker it is about: the opening line, the first line of a prototype run that
// reaches the end, or line 1 when no opening line was met. Any other warning
// is about a listed IP's prototype outside the regions, at its line.
void CheckWarnings(const std::vector<GenerationWarning>& all, const std::vector<RegionPlan>& regions,
                   const std::string& path, const std::string& text)
{
    const std::vector<Line> lines = SplitLines(text);
    std::vector<GenerationWarning> warnings;
    for (const GenerationWarning& warning : all) {
        if (!warning.notUpToDate) {
            warnings.push_back(warning);
            continue;
        }
        FUZZ_CHECK(warning.path == path && warning.line >= 1 && static_cast<size_t>(warning.line) <= lines.size());
        const Line& line = lines[static_cast<size_t>(warning.line - 1)];
        FUZZ_CHECK_MSG(line.text.find("_CreateFile") != std::string::npos,
                       "a prototype warning at a line without one\ninput:\n" + text);
        for (const RegionPlan& plan : regions) {
            FUZZ_CHECK_MSG(!plan.region.found || line.position < plan.region.start ||
                               line.position >= plan.region.end,
                           "a prototype warning inside a region\ninput:\n" + text);
        }
    }
    auto lineAt = [&lines](size_t position) {
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].position == position)
                return static_cast<int>(i + 1);
        }
        return -1;
    };
    size_t next = 0;
    for (const RegionPlan& plan : regions) {
        const SourceRegion& r = plan.region;
        if (r.found)
            continue;
        FUZZ_CHECK_MSG(next < warnings.size(), "a region not found has no warning\ninput:\n" + text);
        const GenerationWarning& warning = warnings[next++];
        const int want = r.progress == 0 ? 1 : lineAt(r.progress == 2 ? r.start : r.opener);
        FUZZ_CHECK(warning.regionMissing && warning.path == path);
        FUZZ_CHECK_MSG(warning.line == want, "warning at line " + std::to_string(warning.line) + ", marker at line " +
                                                 std::to_string(want) + ": " + warning.text + "\ninput:\n" + text);
    }
    FUZZ_CHECK_MSG(next == warnings.size(), "a warning for a region that was found\ninput:\n" + text);
}

bool IsBlankLine(const std::string& line)
{
    return line.find_first_not_of(" \t\r\f\v") == std::string::npos;
}

// Which generated line an own line stands for: an IP's two forms differ only
// by the "//" in front.
std::string CopyKey(const std::string& line, RegionKind kind)
{
    std::string shape = OwnLineShape(line, kind);
    if (shape.rfind("//", 0) == 0)
        shape.erase(0, 2);
    return shape;
}

// Inside each found region, the lines named are exactly those the new
// region does not write back: every line that is not the tool's, and of each
// own line as many copies as the region has beyond those generated (never an
// empty one). A copy names a line left unnamed that stands for the same
// generated line.
void CheckDroppedLinesNamed(const std::vector<ForeignLine>& named, const std::vector<RegionPlan>& regions,
                            const RegionKind* kinds, const std::string& path, const GenerationInput& generation,
                            const std::string& text)
{
    const std::vector<Line> lines = SplitLines(text);
    std::vector<const ForeignLine*> byLine(lines.size() + 1, nullptr);
    for (const ForeignLine& line : named) {
        FUZZ_CHECK(line.path == path && line.line >= 1 && static_cast<size_t>(line.line) <= lines.size());
        FUZZ_CHECK_MSG(byLine[line.line] == nullptr, "a line named twice\ninput:\n" + text);
        byLine[line.line] = &line;
    }
    size_t inside = 0;
    for (size_t i = 0; i < regions.size(); ++i) {
        const SourceRegion& r = regions[i].region;
        if (!r.found)
            continue;
        const OwnLines own(kinds[i], generation);
        std::map<std::string, int> room;
        for (const Line& line : SplitLines(Generated(regions[i].write, generation, "\n"))) {
            if (!IsBlankLine(line.text))
                ++room[CopyKey(line.text, kinds[i])];
        }
        std::map<std::string, int> old;
        std::map<std::string, int> unnamed;
        for (size_t n = 1; n <= lines.size(); ++n) {
            const Line& line = lines[n - 1];
            if (line.position < r.start || line.position >= r.end)
                continue;
            const ForeignLine* name = byLine[n];
            const std::string where = "line " + std::to_string(n) + "\ninput:\n" + text;
            if (IsBlankLine(line.text)) {
                FUZZ_CHECK_MSG(name == nullptr, "an empty line named at " + where);
                continue;
            }
            if (name) {
                ++inside;
                FUZZ_CHECK_MSG(name->text == TrimRight(line.text), "named with another text at " + where);
            }
            if (!own.Holds(line.text)) {
                FUZZ_CHECK_MSG(name != nullptr && name->copyOf == 0, "a foreign line not named at " + where);
                continue;
            }
            const std::string key = CopyKey(line.text, kinds[i]);
            ++old[key];
            if (!name) {
                ++unnamed[key];
                continue;
            }
            FUZZ_CHECK_MSG(name->copyOf >= 1 && static_cast<size_t>(name->copyOf) <= lines.size() &&
                               byLine[name->copyOf] == nullptr &&
                               CopyKey(lines[name->copyOf - 1].text, kinds[i]) == key,
                           "a copy naming no line written back at " + where);
        }
        for (const auto& entry : old) {
            const int want = std::min(entry.second, room[entry.first]);
            FUZZ_CHECK_MSG(unnamed[entry.first] == want, "of " + std::to_string(entry.second) + " copies of \"" +
                                                             entry.first + "\", " +
                                                             std::to_string(unnamed[entry.first]) +
                                                             " unnamed where the region writes " +
                                                             std::to_string(room[entry.first]) + "\ninput:\n" + text);
        }
    }
    FUZZ_CHECK_MSG(inside == named.size(), "a line named outside the regions\ninput:\n" + text);
}

void CheckFile(const std::string& path, const std::string& text, bool header, const GenerationInput& generation)
{
    RewriteResult result;
    std::string error;
    const int ok = header ? RewriteDriverHeader(path, generation, result, &error)
                          : RewriteDriverSource(path, generation, result, &error);
    if (text.find('\0') != std::string::npos) {
        FUZZ_CHECK(ok == 0);
        FUZZ_CHECK(error.rfind(path + ": ", 0) == 0);
        return;
    }
    FUZZ_CHECK_MSG(ok == 1, error);
    FUZZ_CHECK(result.oldText == text);

    // The regions, found line by line the plain way; the library's passes
    // must find exactly the same ones, with the index the rewrite has made
    // and with none (reading the text).
    SourceRewriter rewriter;
    FUZZ_CHECK(rewriter.Open(path) == 1);
    std::vector<RegionPlan> regions;
    if (header) {
        const SourceRegion enumRegion = ReferenceFindIpEnumRegion(rewriter);
        regions.push_back(RegionPlan{enumRegion, WriteIpEnum});
        regions.push_back(RegionPlan{ReferenceFindPrototypeRegion(rewriter, &enumRegion), WritePrototypes});
    } else {
        regions.push_back(RegionPlan{ReferenceFindCreateFileTableRegion(rewriter), WriteCreateFileTable});
    }
    rewriter.Close();
    for (const bool indexed : {true, false}) {
        SourceRewriter library;
        if (indexed)
            library.file.index.probes = header ? DriverHeaderProbes() : DriverSourceProbes();
        FUZZ_CHECK(library.Open(path) == 1);
        if (header) {
            const SourceRegion libraryEnum = FindIpEnumRegion(library);
            CheckSameRegion(libraryEnum, regions[0].region, "EM_IP enumeration", text);
            CheckSameRegion(FindPrototypeRegion(library, &libraryEnum), regions[1].region, "prototypes", text);
        } else {
            CheckSameRegion(FindCreateFileTableRegion(library), regions[0].region, "create-file table", text);
        }
    }
    CheckWarnings(result.warnings, regions, path, text);
    const RegionKind sourceKinds[] = {RegionKind::CreateFileTable};
    const RegionKind headerKinds[] = {RegionKind::IpEnum, RegionKind::Prototypes};
    CheckDroppedLinesNamed(result.foreignLines, regions, header ? headerKinds : sourceKinds, path, generation, text);
    const std::string expected = Expected(text, regions.data(), regions.size(), generation);
    const std::string output = result.newText.ToString();
    FUZZ_CHECK(result.newText.size() == output.size());
    FUZZ_CHECK_MSG(result.newText == expected, "input:\n" + text + "\noutput:\n" + output);
    FUZZ_CHECK_MSG(text.find("\r\n") != std::string::npos || output.find("\r\n") == std::string::npos,
                   "a text without CR LF gained one\ninput:\n" + text + "\noutput:\n" + output);

    // The output rewritten once more gives the same bytes.
    WriteFileBytes(path, output);
    RewriteResult again;
    FUZZ_CHECK((header ? RewriteDriverHeader(path, generation, again, &error)
                       : RewriteDriverSource(path, generation, again, &error)) == 1);
    FUZZ_CHECK_MSG(again.newText == output,
                   "first output:\n" + output + "\nsecond output:\n" + again.newText.ToString());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 6)
        return 0;
    static DriverConfig config;
    static const DriverConfig firstRun = [] {
        DriverConfig c;
        MakeFirstRunConfig(c, "/opt/ravel/ravel_tool");
        NormalizeConfig(c);
        return c;
    }();
    config = firstRun;
    config.mcuIndex = data[0] % McuRowCount(config);
    IpEntry* table = CurrentIpTable(config);
    const uint32_t mask = static_cast<uint32_t>(data[1]) | (static_cast<uint32_t>(data[2]) << 8) |
                          (static_cast<uint32_t>(data[3]) << 16) | (static_cast<uint32_t>(data[4]) << 24);
    // At least one row: loading gives every empty table the catalog, so the
    // current table is never empty (and with no row the prototype list would
    // generate no prototype line for the next run to find).
    const int rows = 1 + (data[5] & 0x7F) % BUILTIN_IP_COUNT;
    for (int i = 0; i < BUILTIN_IP_COUNT; ++i) {
        if (i >= rows) {
            table[i] = IpEntry{};
            continue;
        }
        // Checked whether available or not: a checked unavailable IP counts
        // as not selected.
        table[i].checked = (mask >> i) & 1;
        if ((data[5] & 0x80) && i % 5 == 0) {
            const std::string longName = "PERIPHERAL_WITH_A_LONG_NAME_" + std::to_string(i);
            CopyText(table[i].name, longName);
        }
    }

    const std::string input(reinterpret_cast<const char*>(data) + 6, size - 6);
    const size_t split = input.find('\0');
    const std::string source = input.substr(0, split);
    const std::string header = split == std::string::npos ? std::string() : input.substr(split + 1);
    const std::string dir = FuzzScratchDir();
    const std::string sourcePath = CombinePath(dir, "drv.c");
    const std::string headerPath = CombinePath(dir, "drv.h");
    WriteFileBytes(sourcePath, source);
    WriteFileBytes(headerPath, header);
    const GenerationInput generation = GenerationInputFrom(config);
    CheckFile(sourcePath, source, false, generation);
    CheckFile(headerPath, header, true, generation);
    return 0;
}

void MakeSeedInputs(const std::string& dataDir, std::vector<std::string>& seeds)
{
    // Each golden case's input pair, and the example library's, under a few
    // selections.
    std::vector<std::string> folders;
    for (const std::string& file :
         ListFiles(dataDir, [](const std::string& p) { return EndsWith(p, "drv.c"); })) {
        folders.push_back(file.substr(0, file.size() - 5));
    }
    folders.push_back(std::string(RAVEL_SOURCE_DIR) + "/examples/driver/");
    const char selections[][6] = {
        {0, '\xff', '\xff', '\xff', '\x07', 26},
        {3, '\x55', '\x21', '\x00', '\x04', 26},
        {1, 0, 0, 0, 0, 26},
        {5, '\x01', 0, 0, 0, static_cast<char>(0x80 | 11)},
    };
    for (const std::string& folder : folders) {
        const std::string source = ReadFileBytes(folder + "drv.c");
        const std::string header = ReadFileBytes(folder + "inc/drv.h");
        if (source.empty() && header.empty())
            continue;
        for (const auto& selection : selections)
            seeds.push_back(std::string(selection, 6) + source + std::string(1, '\0') + header);
    }
}
