#include <cstdio>
#include <cstring>

#include "generator/Rewrite.h"

namespace {

const char* const kTableGroup = "Function_Point";

bool Contains(const char* line, const char* what)
{
    return std::strstr(line, what) != nullptr;
}

std::string UpperAscii(std::string_view name)
{
    std::string upper(name);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

}  // namespace

int IsDocLine(const char* line)
{
    return std::strncmp(line, "///", 3) == 0 ? 1 : 0;
}

int IsDefgroupLine(const char* line, const char* group)
{
    const char* at = std::strstr(line, "@defgroup");
    if (!at)
        return 0;
    const char* after = at + std::strlen("@defgroup");
    // The character right after the keyword (normally a blank) is skipped.
    if (*after == '\0' || after[1] == '\0')
        return 0;
    return std::strstr(after + 1, group) ? 1 : 0;
}

int IsGroupEndLine(const char* line)
{
    return Contains(line, "/// @}") ? 1 : 0;
}

int IsEnumStartLine(const char* line)
{
    return Contains(line, "typedef enum") ? 1 : 0;
}

int IsEnumCloseLine(const char* line)
{
    return Contains(line, "}") ? 1 : 0;
}

int IsEnumTagLine(const char* line)
{
    return Contains(line, "EM_IP") ? 1 : 0;
}

int IsPrototypeLine(const char* line)
{
    return Contains(line, "_CreateFile") && Contains(line, "HANDLE handle") ? 1 : 0;
}

std::string CreateFileFunctionName(std::string_view name)
{
    return UpperAscii(name) + "_CreateFile";
}

std::string IpEnumName(std::string_view name)
{
    return "emIP_" + (name.empty() ? std::string("COUNT") : UpperAscii(name));
}

int IsCIdentifier(std::string_view text)
{
    if (text.empty())
        return 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !(digit && i > 0))
            return 0;
    }
    return 1;
}

std::string_view IpRowName(const IpEntry& row)
{
    return std::string_view(row.name, strnlen(row.name, sizeof row.name));
}

int IsSelectedIp(const IpEntry& row)
{
    return row.checked != 0 && row.available != 0 ? 1 : 0;
}

int LastSelectedIpIndex(const DriverConfig& config)
{
    const IpEntry* table = CurrentIpTable(config);
    const int rows = CurrentIpRowCount(config);
    for (int i = rows - 1; i >= 0; --i) {
        if (IsSelectedIp(table[i]))
            return i;
    }
    return -1;
}

SourceRegion FindCreateFileTableRegion(SourceRewriter& rewriter)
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
                if (!inGroup)
                    region.opener = p;
                inGroup = true;
                region.progress = 1;
            } else if (IsGroupEndLine(line) && inGroup) {
                region.end = p;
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

void WriteCreateFileTable(SourceRewriter& rewriter, const DriverConfig& config)
{
    const IpEntry* table = CurrentIpTable(config);
    const int rows = CurrentIpRowCount(config);
    const int last = LastSelectedIpIndex(config);
    char buf[256];

    rewriter.WriteText("");
    std::snprintf(buf, sizeof buf, "fpCreateFile createFileInterface[%s] = {", IpEnumName("").c_str());
    rewriter.WriteText(buf);
    int selected = 0;
    for (int i = 0; i < rows; ++i) {
        const std::string entry = CreateFileFunctionName(IpRowName(table[i])) + (i == last ? " " : ",");
        if (IsSelectedIp(table[i]))
            std::snprintf(buf, sizeof buf, "    %-32s// %d", entry.c_str(), selected++);
        else
            std::snprintf(buf, sizeof buf, "//  %-32s// ", entry.c_str());
        rewriter.WriteText(buf);
    }
    rewriter.WriteText("};");
    rewriter.WriteText("");
    std::snprintf(buf, sizeof buf, "HANDLE createFileList[%s];", IpEnumName("").c_str());
    rewriter.WriteText(buf);
    rewriter.WriteText("");
}

void RunRewritePass(SourceRewriter& rewriter, const RegionPlan* regions, size_t count, const DriverConfig& config)
{
    rewriter.reader.Rewind();
    for (;;) {
        const size_t p = rewriter.Position();
        if (!rewriter.ReadLine(nullptr))
            break;
        bool claimed = false;
        for (size_t i = 0; i < count && !claimed; ++i) {
            const SourceRegion& region = regions[i].region;
            if (!region.found)
                continue;
            if (region.start <= p && p < region.end) {
                claimed = true;
            } else if (p == region.end) {
                regions[i].write(rewriter, config);
                rewriter.WriteCurrentLine();
                claimed = true;
            }
        }
        if (!claimed)
            rewriter.WriteCurrentLine();
    }
}

int RewriteDriverSource(const std::string& path, const DriverConfig& config, RewriteResult& result,
                        std::string* error)
{
    result = RewriteResult();
    SourceRewriter rewriter;
    if (!rewriter.Open(path, error))
        return 0;
    result.oldText.assign(rewriter.reader.buffer, rewriter.reader.length);

    RegionPlan regions[] = {{FindCreateFileTableRegion(rewriter), WriteCreateFileTable}};
    if (!regions[0].region.found) {
        result.warnings.push_back(
            path + ": create-file table not generated: " +
            (regions[0].region.progress == 0
                 ? "no \"/// @defgroup " + std::string(kTableGroup) + "\" line found"
                 : "the \"" + std::string(kTableGroup) + "\" group has no closing \"/// @}\" line"));
    }
    RunRewritePass(rewriter, regions, 1, config);
    result.newText = std::move(rewriter.output);
    rewriter.Close();
    return 1;
}
