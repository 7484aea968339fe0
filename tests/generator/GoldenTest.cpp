// Every folder under tests/data/generate is one case: an input library, a
// selection, and the expected drv.c and inc/drv.h (plus, when the case has
// any, the expected warnings: "incomplete: " before a region that could not
// be generated, "warning: " before any other). The generation must give the
// expected bytes, and a second run must change nothing.
//
// A case with expected/diff.txt also gives that `generate --diff` output.
//
// A case whose regions hold lines the tool did not write has them in
// expected/foreign.txt ("<file>:<line>: <text>"): the generation must refuse
// them and touch nothing, and with force give the expected bytes. Where the
// case has expected/forced.txt, it holds what the forced run names for each
// line it drops ("<file>:<line>: <cause>").
//
// selection.txt, one directive a line ('#' starts a comment):
//   series CODE          first-run catalog, normalised, CODE current
//   none                 clear every row of the current table
//   select NAME          tick one row of the current table (rules apply)
//   deselect NAME
//   ip NAME CHECKED AVAILABLE
//                        an explicit row; the first one starts a blank
//                        record whose only table is made of these rows
//
// RAVEL_UPDATE_GOLDEN=1 writes the actual output over the expected files
// (review the diff before committing).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>

#include "config/DriverConfig.h"
#include "config/SelectionRules.h"
#include "generator/Generate.h"
#include "platform/Path.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

const std::string kCasesDir = std::string(RAVEL_TEST_DATA_DIR) + "/generate";

std::vector<std::string> CaseNames()
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(kCasesDir)) {
        if (entry.is_directory())
            names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

int RowByName(const DriverConfig& config, const std::string& name)
{
    const IpEntry* table = CurrentIpTable(config);
    for (int i = 0; i < CurrentIpRowCount(config); ++i) {
        if (EqualNoCase(table[i].name, name))
            return i;
    }
    return -1;
}

// Fills the record from a case's selection.txt; fails the test on a bad line.
void ApplySelection(const std::string& text, DriverConfig& config)
{
    ClearConfig(config);
    MakeFirstRunConfig(config, "/nonexistent/ravel_tool");
    NormalizeConfig(config);
    SelectMcu(config, 0);
    bool explicitRows = false;
    int explicitCount = 0;

    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (const size_t hash = line.find('#'); hash != std::string::npos)
            line.erase(hash);
        std::istringstream words(line);
        std::string verb;
        if (!(words >> verb))
            continue;
        if (verb == "series") {
            std::string code;
            words >> code;
            const int index = FindMcuBySeries(config, code.c_str());
            ASSERT_GE(index, 0) << "unknown series " << code;
            SelectMcu(config, index);
        } else if (verb == "none") {
            ApplySelectAll(config, 0);
        } else if (verb == "select" || verb == "deselect") {
            std::string name;
            words >> name;
            const int row = RowByName(config, name);
            ASSERT_GE(row, 0) << "unknown IP " << name;
            ToggleIp(config, row, verb == "select" ? 1 : 0);
        } else if (verb == "ip") {
            std::string name;
            int checked = 0;
            int available = 0;
            ASSERT_TRUE(words >> name >> checked >> available) << "bad line: " << line;
            if (!explicitRows) {
                ClearConfig(config);
                CopyText(config.mcus[0].series, "TEST");
                CopyText(config.mcuName, "TEST");
                config.mcuIndex = 0;
                explicitRows = true;
            }
            ASSERT_LT(explicitCount, MAX_IP_ENTRIES);
            IpEntry& row = config.ipTables[0][explicitCount++];
            CopyText(row.name, name);
            row.checked = checked;
            row.available = available;
        } else {
            FAIL() << "unknown directive: " << line;
        }
    }
}

std::string JoinWarnings(const std::vector<GenerationWarning>& warnings, const std::string& folder)
{
    std::string text;
    for (const GenerationWarning& warning : warnings) {
        std::string line = (warning.regionMissing ? "incomplete: " : "warning: ") + WarningText(warning);
        // Paths in warnings are shown relative to the case's library.
        for (size_t at; (at = line.find(folder + PathSeparator())) != std::string::npos;) {
            line.erase(at, folder.size() + 1);
#ifdef _WIN32
            // The golden files spell the rest of the path with "/".
            const size_t end = line.find(':', at);
            std::replace(line.begin() + static_cast<long>(at),
                         end == std::string::npos ? line.end() : line.begin() + static_cast<long>(end), '\\', '/');
#endif
        }
        text += line + "\n";
    }
    return text;
}

// "<file>:<line>: <text>" a line, or with causes "<file>:<line>: <cause>".
std::string JoinForeignLines(const std::vector<ForeignLine>& lines, const std::string& folder, bool causes = false)
{
    std::string text;
    for (const ForeignLine& line : lines) {
        std::string path = line.path;
        if (path.rfind(folder, 0) == 0)
            path.erase(0, folder.size() + 1);
        std::replace(path.begin(), path.end(), '\\', '/');
        text += path + ":" + std::to_string(line.line) + ": " + (causes ? ForeignLineCause(line) : line.text) + "\n";
    }
    return text;
}

class GoldenGeneration : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenGeneration, GivesExpectedBytesAndIsStable)
{
    const std::string caseDir = kCasesDir + "/" + GetParam();
    ScratchDir scratch;
    const std::string library = scratch / "lib";
    CopyTree(caseDir + "/input", library);

    auto config = std::make_unique<DriverConfig>();
    ASSERT_NO_FATAL_FAILURE(ApplySelection(ReadFileOrDie(caseDir + "/selection.txt"), *config));
    CopyText(config->folder, library);

    const char* update = std::getenv("RAVEL_UPDATE_GOLDEN");
    const bool updating = update && std::string(update) == "1";
    // A case with expected/diff.txt also checks the preview's diff, made
    // before anything is written.
    const std::string diffFile = caseDir + "/expected/diff.txt";
    if (fs::exists(diffFile)) {
        GenerationOptions preview;
        preview.mode = GenerationMode::Diff;
        const GenerationResult diffed = GenerateDriver(GenerationInputFrom(*config), preview);
        ASSERT_EQ(diffed.done, 1) << diffed.error;
        if (updating)
            WriteFileOrDie(diffFile, diffed.diff);
        EXPECT_EQ(diffed.diff, ReadFileOrDie(diffFile));
    }
    GenerationResult refused = GenerateDriver(GenerationInputFrom(*config));
    const int unforced = refused.done;
    const std::string foreign = JoinForeignLines(refused.refusedLines, library);
    const std::string expectedForeign = ReadFileIfThere(caseDir + "/expected/foreign.txt");
    if (!updating) {
        EXPECT_EQ(foreign, expectedForeign);
        if (!expectedForeign.empty()) {
            EXPECT_EQ(unforced, 0);
            EXPECT_EQ(ReadFileOrDie(library + "/drv.c"), ReadFileOrDie(caseDir + "/input/drv.c"));
            EXPECT_EQ(ReadFileOrDie(library + "/inc/drv.h"), ReadFileOrDie(caseDir + "/input/inc/drv.h"));
        }
    }

    GenerationResult report;
    if (unforced == 1) {
        report = std::move(refused);
    } else {
        ASSERT_FALSE(refused.refusedLines.empty()) << refused.error;
        GenerationOptions forced;
        forced.force = true;
        report = GenerateDriver(GenerationInputFrom(*config), forced);
        ASSERT_EQ(report.done, 1) << report.error;
    }
    const std::string source = ReadFileOrDie(library + "/drv.c");
    const std::string header = ReadFileOrDie(library + "/inc/drv.h");
    const std::string warnings = JoinWarnings(report.plan.warnings, library);
    const std::string forcedPath = caseDir + "/expected/forced.txt";
    const bool namesForced = fs::exists(forcedPath);
    const std::string forced = JoinForeignLines(report.plan.foreignLines, library, true);

    if (updating) {
        WriteFileOrDie(caseDir + "/expected/drv.c", source);
        WriteFileOrDie(caseDir + "/expected/inc/drv.h", header);
        if (warnings.empty())
            fs::remove(caseDir + "/expected/warnings.txt");
        else
            WriteFileOrDie(caseDir + "/expected/warnings.txt", warnings);
        if (foreign.empty())
            fs::remove(caseDir + "/expected/foreign.txt");
        else
            WriteFileOrDie(caseDir + "/expected/foreign.txt", foreign);
        if (namesForced)
            WriteFileOrDie(forcedPath, forced);
    }
    if (namesForced)
        EXPECT_EQ(forced, ReadFileOrDie(forcedPath));

    EXPECT_EQ(source, ReadFileOrDie(caseDir + "/expected/drv.c"));
    EXPECT_EQ(header, ReadFileOrDie(caseDir + "/expected/inc/drv.h"));
    const std::string expectedWarnings = ReadFileIfThere(caseDir + "/expected/warnings.txt");
    EXPECT_EQ(warnings, expectedWarnings);
    EXPECT_EQ(report.plan.incomplete, expectedWarnings.find("incomplete: ") != std::string::npos);

    // Only files whose text changed were written.
    std::vector<std::string> expectChanged;
    if (ReadFileOrDie(caseDir + "/input/drv.c") != source)
        expectChanged.push_back(JoinPath(library, "drv.c"));
    if (ReadFileOrDie(caseDir + "/input/inc/drv.h") != header)
        expectChanged.push_back(JoinPath(library, "inc/drv.h"));
    EXPECT_EQ(report.changedFiles, expectChanged);

    // A second run with the same selection finds nothing to change.
    const GenerationResult second = GenerateDriver(GenerationInputFrom(*config));
    ASSERT_EQ(second.done, 1) << second.error;
    EXPECT_TRUE(second.changedFiles.empty());
    EXPECT_EQ(ReadFileOrDie(library + "/drv.c"), source);
    EXPECT_EQ(ReadFileOrDie(library + "/inc/drv.h"), header);
}

INSTANTIATE_TEST_SUITE_P(Cases, GoldenGeneration, ::testing::ValuesIn(CaseNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
