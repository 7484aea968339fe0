#include "generator/CreateFileTable.h"

#include <cstdio>

#include "config/SelectionRules.h"
#include "generator/IpNames.h"
#include "generator/Markers.h"
#include "generator/OwnLines.h"
#include "generator/TextLines.h"

SourceRegion FindCreateFileTableRegion(SourceRewriter& rewriter)
{
    SourceRegion region;
    const TextLines lines(rewriter.Text(), &rewriter.file.index);
    TextLine line;
    // Until the group opens, only a "///" line naming it with "@defgroup"
    // matters.
    size_t from = 0;
    for (;;) {
        if (!lines.FindWith(from, kDefgroupMarker, &line))
            return region;
        if (IsDocLine(line.marked) && IsDefgroupLine(line.marked, kTableGroup))
            break;
        from = line.next;
    }
    region.opener = line.position;
    region.progress = 1;
    // Inside it, the first line that is not a "///" line starts the region
    // (further "@defgroup" lines of the group change nothing) ...
    bool startSet = false;
    for (size_t p = line.next; lines.At(p, &line); p = line.next) {
        if (!IsDocLine(line.marked)) {
            region.start = line.position;
            startSet = true;
            break;
        }
        if (!IsDefgroupLine(line.marked, kTableGroup) && IsGroupEndLine(line.marked)) {
            region.start = region.end = line.position;
            region.found = 1;
            return region;
        }
    }
    // ... and the group's closing "/// @}" line ends it.
    for (from = startSet ? line.next : rewriter.Text().size(); lines.FindWith(from, kGroupEndMarker, &line);
         from = line.next) {
        if (IsDocLine(line.marked) && !IsDefgroupLine(line.marked, kTableGroup) && IsGroupEndLine(line.marked)) {
            region.end = line.position;
            region.found = 1;
            break;
        }
    }
    return region;
}

std::string TableEntryLine(std::string_view name, bool selected, int number, bool last)
{
    const std::string entry = CreateFileFunctionName(name) + (last ? " " : ",");
    char buf[256];
    if (selected)
        std::snprintf(buf, sizeof buf, "    %-32s// %d", entry.c_str(), number);
    else
        std::snprintf(buf, sizeof buf, "//  %-32s// ", entry.c_str());
    return buf;
}

std::string TableOpeningLine()
{
    return "fpCreateFile createFileInterface[" + IpEnumName("") + "] = {";
}

std::string TableClosingLine()
{
    return "};";
}

std::string HandleListLine()
{
    return "HANDLE createFileList[" + IpEnumName("") + "];";
}

void WriteCreateFileTable(SourceRewriter& rewriter, const GenerationInput& input)
{
    const IpEntry* table = input.rows.data();
    const int rows = input.RowCount();
    const int last = LastSelectedIpIndex(input);

    rewriter.WriteText("");
    rewriter.WriteText(TableOpeningLine());
    int selected = 0;
    for (int i = 0; i < rows; ++i) {
        const bool isSelected = IsSelectedIp(table[i]) != 0;
        rewriter.WriteText(TableEntryLine(IpRowName(table[i]), isSelected, selected, i == last));
        if (isSelected)
            ++selected;
    }
    rewriter.WriteText(TableClosingLine());
    rewriter.WriteText("");
    rewriter.WriteText(HandleListLine());
    rewriter.WriteText("");
}

int RewriteDriverSource(const std::string& path, const GenerationInput& input, RewriteResult& result,
                        std::string* error)
{
    result = RewriteResult();
    SourceRewriter rewriter;
    rewriter.file.index.probes = DriverSourceProbes();
    if (!rewriter.Open(path, error))
        return 0;

    RegionPlan regions[] = {{FindCreateFileTableRegion(rewriter), WriteCreateFileTable}};
    const SourceRegion& table = regions[0].region;
    if (!table.found) {
        GenerationWarning warning;
        warning.path = path;
        warning.regionMissing = true;
        if (table.progress == 0) {
            warning.line = 1;
            warning.text = "create-file table not generated: no \"/// @defgroup " + std::string(kTableGroup) +
                           "\" line found";
        } else {
            warning.line = static_cast<int>(LineNumberAt(rewriter.Text(), table.opener));
            warning.text = "create-file table not generated: the \"" + std::string(kTableGroup) +
                           "\" group has no closing \"/// @}\" line";
        }
        result.warnings.push_back(warning);
    }
    FindForeignLines(rewriter.Text(), table, RegionKind::CreateFileTable, input, path, result.foreignLines);
    CollectLibraryIpLines(rewriter.Text(), table, RegionKind::CreateFileTable, path, result.libraryLines);
    RunRewritePass(rewriter, regions, 1, input);
    // The new text borrows from the old one, which stays in its block.
    result.oldText = rewriter.file.TakeText();
    result.newText = std::move(rewriter.output);
    rewriter.Close();
    return 1;
}
