// `generate` rewrites the driver library from the configuration, or with
// --check only tells whether it would.
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

#include <CLI/CLI.hpp>

#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "generator/Diff.h"
#include "config/DriverConfig.h"
#include "config/SelectionRules.h"
#include "generator/Generate.h"
#include "generator/GenerationInput.h"
#include "config/ConfigFile.h"
#include "config/ConfigSession.h"
#include "platform/Platform.h"

namespace {

struct GenerateOptions {
    std::string folder;
    std::string mcu;
    bool check = false;
    bool diff = false;
    bool force = false;
    CLI::Option* folderOption = nullptr;
    CLI::Option* mcuOption = nullptr;
};

// A warning about a driver file in the form compilers use, so that editors
// and CI annotate the line; any other keeps the tool's own prefix.
void PrintWarnings(const std::vector<GenerationWarning>& warnings)
{
    for (const GenerationWarning& warning : warnings) {
        if (warning.path.empty())
            PrintError("warning: " + warning.text);
        else
            PrintLine(warning.path + ":" + std::to_string(warning.line) + ": warning: " + warning.text);
    }
}

// One stdout line per region that could not be generated, and with --check
// one per warning that keeps the library from being up to date.
void PrintMissingRegions(const std::vector<GenerationWarning>& warnings, bool check)
{
    for (const GenerationWarning& warning : warnings) {
        if (warning.regionMissing)
            std::cout << "incomplete: " << WarningText(warning) << '\n';
        else if (check && warning.notUpToDate)
            std::cout << "not up to date: " << WarningText(warning) << '\n';
    }
}

// The series whose IP table the generation uses.
std::string CurrentSeriesName(const DriverConfig& config)
{
    if (config.mcuIndex < 0 || config.mcuIndex >= McuRowCount(config))
        return std::string();
    const McuEntry& row = config.mcus[config.mcuIndex];
    return std::string(row.series, strnlen(row.series, sizeof row.series));
}

enum class ForeignLineFate { Refused, WouldBeReplaced, Replaced };

// Each line inside a region that the tool did not write, in the form
// compilers use: an error saying what to do while it blocks the
// generation, a warning where --force replaces it.
void PrintForeignLines(const std::vector<ForeignLine>& lines, ForeignLineFate fate, const DriverConfig& config,
                       const std::string& configFile)
{
    const std::string series = CurrentSeriesName(config);
    for (const ForeignLine& line : lines) {
        std::string text = line.path + ":" + std::to_string(line.line) +
                           (fate == ForeignLineFate::Refused ? ": error: " : ": warning: ") + ForeignLineCause(line);
        if (fate == ForeignLineFate::Replaced) {
            text += "; replaced (--force)";
        } else if (fate == ForeignLineFate::WouldBeReplaced) {
            text += "; --force replaces it";
        } else if (!line.unlistedIp.empty()) {
            text += "; to keep it, add IP " + line.unlistedIp + " to the list of " + series + " in " +
                    configFile + ", or run again with --force to replace it";
        } else {
            text += "; to keep it, move it out of the " + line.region + ", or run again with --force to replace it";
        }
        PrintLine(text);
    }
}

// The plan of the last run, kept until the process ends. Destroying it
// gives its two file texts back to the pool, which clears them: tens of
// megabytes of a large library written or handed back page by page, only
// for the process to end right after. The next run in the same process
// gives them back as it starts its own plan.
GenerationPlan& LastPlan()
{
    static GenerationPlan* const plan = new GenerationPlan();
    return *plan;
}

int RunGenerate(ConfigSession& session, const GenerateOptions& options)
{
    std::string error;
    ConfigLoadReport loaded;
    // --check and --diff write nothing at all: a first-run configuration
    // stays in memory. Nothing is saved either, so the file is read straight
    // into the live record: no saved snapshot is filled and copied (a
    // megabyte each).
    const bool preview = options.check || options.diff;
    if (!session.LoadConfigFile(session.FilePath(), session.Live(), &error, preview ? 0 : 1, &loaded)) {
        PrintError(ConfigLoadRefusal(loaded, error));
        return EXIT_ERROR;
    }
    SelectSavedMcu(session.Live());
    for (const std::string& warning : loaded.warnings)
        PrintLine(warning);
    // Options apply to this run only; nothing here is saved.
    DriverConfig& config = session.Live();
    if (options.folderOption->count() > 0) {
        if (options.folder.empty()) {
            PrintError("--folder: empty folder name");
            return EXIT_ERROR;
        }
        if (!SetConfigFolder(config, AbsoluteFromWorkingFolder(options.folder), &error)) {
            PrintError(error);
            return EXIT_ERROR;
        }
    }
    if (options.mcuOption->count() > 0) {
        const int index = FindSeriesOrComplain(config, options.mcu);
        if (index < 0)
            return EXIT_ERROR;
        SelectMcu(config, index);
    }
    // Lists that leave out IPs the configuration names would be wrong.
    const std::string refusal = GenerationRefusal(loaded, config);
    if (!refusal.empty()) {
        PrintError(refusal);
        return EXIT_ERROR;
    }

    // Another generation on the same library finishes first, so that what
    // is read, compared and written here is one consistent pair of files.
    const GenerationInput input = GenerationInputFrom(config);
    FolderLock lock;
    LockLibrary(input, lock);
    // What a killed run left goes before anything else is written there;
    // a preview writes nothing and removes nothing.
    if (!preview) {
        for (const std::string& leftover : RemoveLeftoverTempFiles(input, lock))
            PrintError("removed " + leftover + " (left by an interrupted run)");
    }
    GenerationPlan& plan = LastPlan();
    if (!PlanGeneration(input, plan, &error)) {
        PrintError(error);
        return EXIT_ERROR;
    }
    if (options.diff) {
        std::cout << PlanDiff(plan);
    }

    const bool changes = plan.SourceChanges() || plan.HeaderChanges();
    if (options.diff && !options.check) {
        // A preview: stdout holds the diff alone, and what a generation
        // would say about the files goes to stderr as --check says it.
        PrintWarnings(plan.warningDetails);
        PrintForeignLines(plan.foreignLines, options.force ? ForeignLineFate::WouldBeReplaced : ForeignLineFate::Refused,
                          config, session.FilePath());
        std::cout.flush();
        return EXIT_OK;
    }
    if (options.check) {
        // What a generation would say, at the lines as they stand now.
        PrintWarnings(plan.warningDetails);
        PrintForeignLines(plan.foreignLines, options.force ? ForeignLineFate::WouldBeReplaced : ForeignLineFate::Refused,
                          config, session.FilePath());
        if (plan.SourceChanges())
            std::cout << "would change: " << plan.sourcePath << '\n';
        if (plan.HeaderChanges())
            std::cout << "would change: " << plan.headerPath << '\n';
        // A library with a region that cannot be generated is never up to
        // date: its lists may number the IPs differently.
        PrintMissingRegions(plan.warningDetails, true);
        const bool upToDate = !changes && !plan.incomplete && !plan.notUpToDate && plan.foreignLines.empty();
        if (upToDate)
            std::cout << "up to date: " << plan.sourcePath << " and " << plan.headerPath << '\n';
        std::cout.flush();
        return upToDate ? EXIT_OK : EXIT_CHANGES;
    }

    GenerateReport report;
    if (!ApplyGenerationPlan(plan, &report, options.force)) {
        PrintWarnings(report.warningDetails);
        if (!report.foreignLines.empty())
            PrintForeignLines(report.foreignLines, ForeignLineFate::Refused, config, session.FilePath());
        else
            PrintError(report.error);
        return EXIT_ERROR;
    }
    // After writing, so that a warning names the line where it now stands.
    PrintWarnings(report.warningDetails);
    PrintForeignLines(report.foreignLines, ForeignLineFate::Replaced, config, session.FilePath());
    for (const std::string& path : report.changedFiles)
        std::cout << "changed: " << path << '\n';
    if (report.changedFiles.empty()) {
        std::cout << "nothing changed: " << plan.sourcePath << " and " << plan.headerPath
                  << (report.incomplete ? "\n" : " are up to date\n");
    }
    PrintMissingRegions(report.warningDetails, false);
    std::cout.flush();
    return report.incomplete ? EXIT_INCOMPLETE : EXIT_OK;
}

}  // namespace

void AddGenerateCommand(CLI::App& app, ConfigSession& session, int* exitCode)
{
    auto options = std::make_shared<GenerateOptions>();
    CLI::App* generate = app.add_subcommand(
        "generate", "Rewrite the create-file table in drv.c and the IP list and prototypes in inc/drv.h");
    generate->footer("--folder and --mcu apply to this run only; the configuration file is not changed.\n"
                     "A line inside a generated region that ravel_tool would not write (a note, an IP the\n"
                     "configuration does not list) is refused, one \"<file>:<line>: error: ...\" line each,\n"
                     "unless --force is given.\n"
                     "--diff is a preview: it writes nothing, with or without --check; run generate without it\n"
                     "to write.\n"
                     "Exit status: 0 done (with --check: up to date; with --diff alone: the diff was printed);\n"
                     "1 with --check: a file would change, a region cannot be generated, a region holds such\n"
                     "lines, or a listed IP's prototype stands outside the prototype list; 2 error (nothing on\n"
                     "disk changed), also when the series' IP list in the configuration file holds IPs beyond\n"
                     "what ravel_tool can hold; 3 the files were written, but a region of drv.c or inc/drv.h\n"
                     "could not be generated, so the library is incomplete (each such region is named on a line\n"
                     "\"incomplete: <file>:<line>: <cause>\").");
    options->folderOption =
        generate
            ->add_option("--folder", options->folder,
                         "driver library folder, or the folder above its \"driver\" folder (relative to the "
                         "working folder)")
            ->type_name("DIR");
    options->mcuOption =
        generate->add_option("--mcu", options->mcu, "generate for this series instead of the current one")
            ->type_name("SERIES");
    generate->add_flag("--check", options->check,
                       "write nothing; exit 1 when the library is not up to date (see below), 0 when it is");
    generate->add_flag("--diff", options->diff,
                       "print a unified diff of what a generation would change, and write nothing");
    generate->add_flag("--force", options->force,
                       "replace lines inside the generated regions that ravel_tool did not write");
    generate->callback([options, &session, exitCode]() { *exitCode = RunGenerate(session, *options); });
}
