#include <cstdio>

#include "generator/Rewrite.h"

namespace {

const char* const kPrototypeGroup = "DRV_Exported_Library_Function";

}  // namespace

SourceRegion FindIpEnumRegion(SourceRewriter& rewriter)
{
    SourceRegion region;
    bool inside = false;
    size_t openedAt = 0;
    rewriter.reader.Rewind();
    for (;;) {
        const size_t p = rewriter.Position();
        const char* line = nullptr;
        if (!rewriter.ReadLine(&line))
            break;
        if (!inside && IsEnumStartLine(line)) {
            region.start = rewriter.Position();
            openedAt = p;
            inside = true;
            if (region.progress == 0)
                region.progress = 1;
        }
        if (inside && IsEnumCloseLine(line)) {
            inside = false;
            if (IsEnumTagLine(line)) {
                // An enumeration written on one line has no body lines to
                // replace; generating before its opening line would be wrong.
                if (p == openedAt) {
                    region.progress = 3;
                    break;
                }
                region.end = p;
                region.opener = openedAt;
                region.found = 1;
                break;
            }
        }
    }
    rewriter.reader.Rewind();
    return region;
}

SourceRegion FindPrototypeRegion(SourceRewriter& rewriter, const SourceRegion* fence)
{
    SourceRegion region;
    bool inGroup = false;
    bool inRun = false;
    rewriter.reader.Rewind();
    for (;;) {
        const size_t p = rewriter.Position();
        const char* line = nullptr;
        if (!rewriter.ReadLine(&line))
            break;
        if (fence && fence->found && fence->opener <= p && p <= fence->end) {
            // The enumeration's lines belong to it: they open nothing here,
            // and a run that reaches them ends before them.
            if (inRun) {
                region.end = p;
                region.found = 1;
                break;
            }
            continue;
        }
        if (inRun) {
            if (!IsPrototypeLine(line) && !rewriter.CurrentLineIsEmpty()) {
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
    rewriter.reader.Rewind();
    return region;
}

void WriteIpEnum(SourceRewriter& rewriter, const DriverConfig& config)
{
    const IpEntry* table = CurrentIpTable(config);
    const int rows = CurrentIpRowCount(config);
    char buf[256];
    int selected = 0;
    for (int i = 0; i < rows; ++i) {
        const std::string entry = IpEnumName(IpRowName(table[i])) + ",";
        if (IsSelectedIp(table[i]))
            std::snprintf(buf, sizeof buf, "    %-32s///< %d", entry.c_str(), selected++);
        else
            std::snprintf(buf, sizeof buf, "//  %-32s///< ", entry.c_str());
        rewriter.WriteText(buf);
    }
    std::snprintf(buf, sizeof buf, "    %-32s///< %d", (IpEnumName("") + " ").c_str(), selected);
    rewriter.WriteText(buf);
}

void WritePrototypes(SourceRewriter& rewriter, const DriverConfig& config)
{
    const IpEntry* table = CurrentIpTable(config);
    const int rows = CurrentIpRowCount(config);
    char buf[256];
    for (int i = 0; i < rows; ++i) {
        std::snprintf(buf, sizeof buf, IsSelectedIp(table[i]) ? "void %s(HANDLE handle);" : "//void %s(HANDLE handle);",
                      CreateFileFunctionName(IpRowName(table[i])).c_str());
        rewriter.WriteText(buf);
    }
    // A line of its own: two empty lines then stand after the last prototype.
    rewriter.WriteText("\r\n");
}

int RewriteDriverHeader(const std::string& path, const DriverConfig& config, RewriteResult& result,
                        std::string* error)
{
    result = RewriteResult();
    SourceRewriter rewriter;
    if (!rewriter.Open(path, error))
        return 0;
    result.oldText.assign(rewriter.reader.buffer, rewriter.reader.length);

    const SourceRegion enumRegion = FindIpEnumRegion(rewriter);
    RegionPlan regions[] = {{enumRegion, WriteIpEnum}, {FindPrototypeRegion(rewriter, &enumRegion), WritePrototypes}};
    if (!enumRegion.found) {
        const char* why = enumRegion.progress == 0   ? "no \"typedef enum\" line found"
                          : enumRegion.progress == 3 ? "the enumeration closing with \"EM_IP\" is written on one line"
                                                     : "no \"typedef enum\" body closes with a \"}\" line naming \"EM_IP\"";
        result.warnings.push_back(path + ": EM_IP enumeration not generated: " + why);
    }
    const SourceRegion& prototypeRegion = regions[1].region;
    if (!prototypeRegion.found) {
        std::string why;
        if (prototypeRegion.progress == 0)
            why = "no \"/// @defgroup " + std::string(kPrototypeGroup) + "\" line found";
        else if (prototypeRegion.progress == 1)
            why = "no line with \"_CreateFile\" and \"HANDLE handle\" follows the \"" + std::string(kPrototypeGroup) +
                  "\" group's \"@defgroup\" line";
        else
            why = "the prototype lines run to the end of the file with no line after them";
        result.warnings.push_back(path + ": create-file prototypes not generated: " + why);
    }
    RunRewritePass(rewriter, regions, 2, config);
    result.newText = std::move(rewriter.output);
    rewriter.Close();
    return 1;
}
