// The example library must stay valid C whatever the selection: generate into
// one copy of it selection after selection, and let the C compiler judge.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "config/DriverConfig.h"
#include "config/SelectionRules.h"
#include "generator/Generate.h"
#include "platform/Process.h"
#include "support/TestSupport.h"

namespace {

// The program's full path from PATH, as a shell would find it.
std::string FindProgram(const std::string& name)
{
#ifdef _WIN32
    const std::string folders = EnvironmentValue("PATH");
    const char listSeparator = ';';
#else
    const char* path = std::getenv("PATH");
    // getenv gives null when PATH is not set, and a std::string must not be built from null.
    std::string folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
    const char listSeparator = ':';
#endif
    // The bound is <= so that an entry that starts right at the end of the list still gets its
    // turn. There find gives npos, `end` becomes the size, and `start` moves one past it, which
    // ends the loop.
    size_t start = 0;
    while (start <= folders.size()) {
        size_t end = folders.find(listSeparator, start);
        if (end == std::string::npos)
            end = folders.size();
#ifdef _WIN32
        const std::string candidate = JoinPath(folders.substr(start, end - start), name + ".exe");
        // With an error code passed in, is_regular_file reports an unreadable or missing path as
        // false instead of throwing, and the search goes on.
        std::error_code ec;
        if (end > start && std::filesystem::is_regular_file(FsPath(candidate), ec))
            return candidate;
#else
        const std::string candidate = folders.substr(start, end - start) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
#endif
        start = end + 1;
    }
    // An empty string means not found; the callers test for it with empty().
    return std::string();
}

// The C compiler that judges the generated files. A Linux machine that builds
// the tool has one; Windows (and wine) often has none, and then only the
// generation is checked.
std::string CCompiler()
{
#ifdef _WIN32
    // The first name found on PATH wins, so the order is the order of preference.
    for (const char* name : {"gcc", "cc", "clang"}) {
        const std::string found = FindProgram(name);
        if (!found.empty())
            return found;
    }
    return std::string();
#else
    return FindProgram("cc");
#endif
}

// One round of the test below. With `all` true the rows are ignored and what SelectMcu set up is
// generated; with `all` false everything is cleared first, so empty `rows` then means that no IP
// is selected.
struct Selection {
    std::string what;
    std::string series;
    std::vector<int> rows;  // rows to select after clearing; empty with `all` set keeps the defaults
    bool all = true;
};

TEST(ExampleDriver, CompilesForAnySelection)
{
    // Declared outside the loop, so each generation starts from the files the one before it wrote,
    // and going from one selection to the next is tested too.
    ScratchDir dir;
    CopyTree(std::string(RAVEL_SOURCE_DIR) + "/examples/driver", dir.Path());

    std::vector<Selection> selections;
    for (const char* series : {"ZR7A1", "ZR5A1", "ZR5B1", "ZR5C1", "ZR7B1", "ALL"})
        selections.push_back({std::string("defaults of ") + series, series, {}, true});
    selections.push_back({"nothing selected", "ALL", {}, false});
    selections.push_back({"only the first IP", "ALL", {0}, false});
    selections.push_back({"only the last IP", "ALL", {26}, false});
    selections.push_back({"every other IP", "ALL", {1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25}, false});
    // A fixed seed gives the same three subsets on every run, so a failure can be repeated. The
    // standard fixes the output of mt19937, and taking it modulo 2 avoids the distributions, whose
    // results may differ between standard libraries.
    std::mt19937 random(20240521);
    for (int k = 0; k < 3; ++k) {
        Selection s{"random subset " + std::to_string(k), "ALL", {}, false};
        // Row indices run from 0 to 26, the last being the one that "only the last IP" selects.
        for (int row = 0; row < 27; ++row) {
            if (random() % 2)
                s.rows.push_back(row);
        }
        selections.push_back(s);
    }

    const std::string cc = CCompiler();
#ifndef _WIN32
    ASSERT_FALSE(cc.empty()) << "no C compiler named cc on PATH";
#endif

    auto config = std::make_unique<DriverConfig>();
    for (const Selection& selection : selections) {
        SCOPED_TRACE(selection.what);
        MakeFirstRunConfig(*config, "/nonexistent/ravel_tool");
        NormalizeConfig(*config);
        // The series is looked up in the config itself, so the config has to be filled before this
        // call.
        SelectMcu(*config, FindMcuBySeries(*config, selection.series.c_str()));
        if (!selection.all) {
            // Clearing has to come before the toggles, or it would undo them.
            ApplySelectAll(*config, 0);
            for (int row : selection.rows)
                ASSERT_EQ(ToggleIp(*config, row, 1), 1);
        }
        // The folder must be in the config before GenerationInputFrom builds the input from it.
        CopyText(config->folder, dir.Path());

        const GenerationResult report = GenerateDriver(GenerationInputFrom(*config));
        ASSERT_EQ(report.done, 1) << report.error;
        EXPECT_TRUE(report.plan.warnings.empty());

        // Skips just the compile step, so the checks of the generation above still run for every
        // selection.
        if (cc.empty())
            continue;
        // -fsyntax-only produces no object file, so nothing is added to the library copy, and
        // -Werror turns a mere warning into a non-zero exit code.
        const ProcessResult compiled =
            RunProcess(cc, {"-std=c99", "-fsyntax-only", "-Wall", "-Wextra", "-Werror", "-Iinc", "drv.c"}, dir.Path());
        EXPECT_EQ(compiled.exitCode, 0) << compiled.err;
    }
}

TEST(ExampleDriver, CompilesWithTheEnumerationBraceOnItsOwnLine)
{
    ScratchDir dir;
    CopyTree(std::string(RAVEL_SOURCE_DIR) + "/examples/driver", dir.Path());
    std::string header = ReadFileOrDie(dir / "inc/drv.h");
    const std::string opening = "typedef enum {\r\n";
    const size_t at = header.find(opening);
    // Stops here if the example header no longer has this exact opening, CR LF included; otherwise
    // the test would have no brace to move.
    ASSERT_NE(at, std::string::npos);
    // The blanks before the brace and the tab after it make the layout looser still than a plain
    // move to the next line.
    header.replace(at, opening.size(), "typedef enum\r\n  {\t\r\n");
    WriteFileOrDie(dir / "inc/drv.h", header);

    const std::string cc = CCompiler();
#ifndef _WIN32
    ASSERT_FALSE(cc.empty()) << "no C compiler named cc on PATH";
#endif
    auto config = std::make_unique<DriverConfig>();
    MakeFirstRunConfig(*config, "/nonexistent/ravel_tool");
    NormalizeConfig(*config);
    SelectMcu(*config, FindMcuBySeries(*config, "ZR5C1"));
    CopyText(config->folder, dir.Path());

    const GenerationResult report = GenerateDriver(GenerationInputFrom(*config));
    ASSERT_EQ(report.done, 1) << report.error;
    EXPECT_TRUE(report.plan.warnings.empty());
    EXPECT_FALSE(report.plan.incomplete);
    if (!cc.empty()) {
        const ProcessResult compiled =
            RunProcess(cc, {"-std=c99", "-fsyntax-only", "-Wall", "-Wextra", "-Werror", "-Iinc", "drv.c"}, dir.Path());
        EXPECT_EQ(compiled.exitCode, 0) << compiled.err;
    }

    // A second run with the same config reads back what the first one wrote and must find nothing
    // to change.
    const GenerationResult again = GenerateDriver(GenerationInputFrom(*config));
    ASSERT_EQ(again.done, 1) << again.error;
    EXPECT_TRUE(again.changedFiles.empty());
}

}  // namespace
