// `generate` rewrites the driver library from the configuration, or with
// --check only tells whether it would.
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

#include <CLI/CLI.hpp>

#include "cli/Commands.h"
#include "cli/ExitStatus.h"
#include "cli/LibraryReport.h"
#include "cli/Output.h"
#include "config/ConfigSession.h"
#include "config/DriverConfig.h"
#include "config/SelectionRules.h"
#include "generator/Generate.h"
#include "generator/GenerationInput.h"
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
// savedSeries is the configuration's current series, which --mcu does not change.
void PrintForeignLines(const std::vector<ForeignLine>& lines, ForeignLineFate fate, const ConfigSession& session,
                       const DriverConfig& config, const std::string& savedSeries)
{
    const std::string series = CurrentSeriesName(config);
    const bool current = EqualNoCase(series, savedSeries);
    for (const ForeignLine& line : lines) {
        std::string text = line.path + ":" + std::to_string(line.line) +
                           (fate == ForeignLineFate::Refused ? ": error: " : ": warning: ") + ForeignLineCause(line);
        if (fate == ForeignLineFate::Replaced) {
            text += "; replaced (--force)";
        } else if (fate == ForeignLineFate::WouldBeReplaced) {
            text += "; --force replaces it";
        } else if (!line.unlistedIp.empty()) {
            // The command that adopts it first: the library names the IP, the configuration does not yet.
            text += "; to keep it, add IP " + line.unlistedIp + " to the list of " + series + ": \"" +
                    IpAddCommandText(session, savedSeries, line.unlistedIp, series) + "\"";
            if (current)
                text += " (\"" + IpAddCommandText(session, savedSeries, "--from-library", series) +
                        "\" adds every such IP)";
            text += ", or run again with --force to replace it";
        } else {
            text += "; to keep it, move it out of the " + line.region + ", or run again with --force to replace it";
        }
        PrintLine(text);
    }
}

int RunGenerate(ConfigSession& session, const GenerateOptions& options)
{
    std::string error;
    // A generation only reads the configuration: without a file it
    // generates from the first-run values and writes no configuration file.
    // Nothing is saved either, so only the live record is filled.
    if (!session.LoadConfig(&error, ConfigLoadMode::ReadOnly, ConfigRecords::LiveOnly)) {
        PrintError(ConfigLoadRefusal(session.LastLoadReport(), error));
        return EXIT_ERROR;
    }
    for (const std::string& warning : session.LastLoadReport().warnings)
        PrintLine(warning);
    // Options apply to this run only; nothing here is saved.
    DriverConfig& config = session.Live();
    const std::string savedSeries = CurrentSeriesName(config);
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
    const std::string refusal = session.GenerationRefusal();
    if (!refusal.empty()) {
        PrintError(refusal);
        return EXIT_ERROR;
    }

    GenerationOptions generation;
    generation.mode = options.diff    ? GenerationMode::Diff
                      : options.check ? GenerationMode::Check
                                      : GenerationMode::Write;
    generation.force = options.force;
    const GenerationResult result = GenerateDriver(GenerationInputFrom(config), generation);
    for (const std::string& leftover : result.removedLeftovers)
        PrintError("removed " + leftover + " (left by an interrupted run)");
    if (!result.planned) {
        PrintError(result.lockBusy ? result.error + "; nothing was written" : result.error);
        return EXIT_ERROR;
    }
    const GenerationPlan& plan = result.plan;
    std::cout << result.diff;
    if (options.check || options.diff) {
        // What a generation would say, at the lines as they stand now. With
        // --diff alone stdout holds the diff, and this goes to stderr.
        PrintWarnings(plan.warnings);
        PrintForeignLines(plan.foreignLines, options.force ? ForeignLineFate::WouldBeReplaced : ForeignLineFate::Refused,
                          session, config, savedSeries);
        if (!options.check) {
            std::cout.flush();
            return EXIT_OK;
        }
        if (plan.sourceChanges)
            std::cout << "would change: " << plan.sourcePath << '\n';
        if (plan.headerChanges)
            std::cout << "would change: " << plan.headerPath << '\n';
        // A library with a region that cannot be generated is never up to
        // date: its lists may number the IPs differently.
        PrintMissingRegions(plan.warnings, true);
        PrintLibraryCheckLines(plan.libraryDifference, config, session.LastLoadReport(), session.FilePath());
        if (result.UpToDate())
            std::cout << "up to date: " << plan.sourcePath << " and " << plan.headerPath << '\n';
        std::cout.flush();
        return result.UpToDate() ? EXIT_OK : EXIT_CHANGES;
    }

    if (!result.done) {
        PrintWarnings(plan.warnings);
        if (!result.refusedLines.empty())
            PrintForeignLines(result.refusedLines, ForeignLineFate::Refused, session, config, savedSeries);
        else
            PrintError(result.error);
        return EXIT_ERROR;
    }
    // After writing, so that a warning names the line where it now stands.
    PrintWarnings(plan.warnings);
    PrintForeignLines(plan.foreignLines, ForeignLineFate::Replaced, session, config, savedSeries);
    for (const std::string& path : result.changedFiles)
        std::cout << "changed: " << path << '\n';
    if (result.changedFiles.empty()) {
        std::cout << "nothing changed: " << plan.sourcePath << " and " << plan.headerPath
                  << (plan.incomplete ? "\n" : " are up to date\n");
    }
    PrintMissingRegions(plan.warnings, false);
    std::cout.flush();
    return plan.incomplete ? EXIT_INCOMPLETE : EXIT_OK;
}

}  // namespace

void AddGenerateCommand(CLI::App& app, ConfigSession& session, int* exitCode)
{
    auto options = std::make_shared<GenerateOptions>();
    CLI::App* generate = app.add_subcommand(
        "generate", "Rewrite the create-file table in drv.c and the IP list and prototypes in inc/drv.h");
    generate->footer("--folder and --mcu apply to this run only; the configuration file is not changed.\n"
                     "A line inside a generated region that ravel_tool would not write (a note, an IP the\n"
                     "configuration does not list), or a further copy of a line it writes only once there (a\n"
                     "second table inside #if ... #else), is refused, one \"<file>:<line>: error: ...\" line\n"
                     "each, unless --force is given, which names each line it drops.\n"
                     "--diff is a preview: it writes nothing, with or without --check; run generate without it\n"
                     "to write.\n"
                     "Another process holding the library's lock is waited for 10 s (RAVEL_TOOL_LOCK_WAIT_MS, in\n"
                     "milliseconds), then generate gives up with status 2, naming the holder.\n"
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
                       "replace lines inside the generated regions that ravel_tool does not write back (each is named)");
    generate->callback([options, &session, exitCode]() { *exitCode = RunGenerate(session, *options); });
}
