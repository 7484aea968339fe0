// Entry points of the generator: finding the driver library in a folder,
// deciding whether a generation is possible, and running one.
#pragma once

#include <string>
#include <vector>

#include "generator/GenerationInput.h"
#include "generator/FileBufferPool.h"
#include "generator/GenerationWarning.h"
#include "generator/PieceText.h"
#include "platform/Platform.h"

// "<folder>/drv.c" and "<folder>/inc/drv.h".
std::string DriverSourcePath(const std::string& folder);
std::string DriverHeaderPath(const std::string& folder);

// The folder itself when it holds both files, else its "driver" sub-folder
// when that does, else an empty text.
std::string ResolveDriverFolder(const std::string& folder);

int CanGenerate(const std::string& folder);

// What a generation would write, computed without touching any file.
struct GenerationPlan {
    std::string sourcePath;
    std::string headerPath;
    // The files as read, held in their pool blocks while the plan lives, and
    // the new texts, which borrow their unchanged stretches from them.
    PooledText oldSource;
    PieceText newSource;
    PooledText oldHeader;
    PieceText newHeader;
    // Regions not found, names of unselected IPs that are not C
    // identifiers, ...: one line each, "<path>:<line>: <cause>" when about a
    // driver file (WarningText of each of warningDetails, in order).
    std::vector<std::string> warnings;
    std::vector<GenerationWarning> warningDetails;
    // A region of either file could not be generated: the files can still be
    // written, but the library is incomplete (its table, enumeration and
    // prototypes may number the IPs differently), which is no success.
    bool incomplete = false;
    // Some warning says the library is not as generating leaves it, however
    // often it is generated (see GenerationWarning::notUpToDate).
    bool notUpToDate = false;
    // Lines inside the regions of either file that the tool did not write,
    // drv.c's first: writing the plan replaces them, so it is refused unless
    // forced.
    std::vector<ForeignLine> foreignLines;

    // Whether each file's text changes; compared once, when the plan is made.
    bool sourceChanges = false;
    bool headerChanges = false;

    bool SourceChanges() const { return sourceChanges; }
    bool HeaderChanges() const { return headerChanges; }
};

// Reads both files of the library that `input.folder` resolves to and
// computes their new texts. Returns 0 with a reason ("<file>: <cause>") when
// the folder does not resolve, a file cannot be read or carried over, or a
// selected IP's name cannot be written as C. A region not found is no
// error: the plan is made, with a warning and `incomplete` set.
int PlanGeneration(const GenerationInput& input, GenerationPlan& plan, std::string* error);

struct GenerateReport {
    std::string error;                              // set when the generation failed
    // As in GenerationPlan; once the files are written, a warning about a
    // line that moved names the line where it now stands.
    std::vector<std::string> warnings;
    std::vector<GenerationWarning> warningDetails;
    bool incomplete = false;                        // as in GenerationPlan
    bool notUpToDate = false;                       // as in GenerationPlan
    std::vector<ForeignLine> foreignLines;          // as in GenerationPlan: refused, or replaced when forced
    std::vector<std::string> changedFiles;          // files actually rewritten
    // Temporary files a run killed mid-way had left, removed before this one.
    std::vector<std::string> removedLeftovers;
};

// "\"<text>\" inside the <region> is not a line ravel_tool writes", with
// "(IP <name> is not in the configuration's list)" when it names one; the
// text shown trimmed and, when long, cut.
std::string ForeignLineCause(const ForeignLine& line);

// "<n> lines inside the generated regions were not written by ravel_tool
// (<first>: "<text>"...)": why a plan with foreign lines is refused.
std::string ForeignLinesRefusal(const std::vector<ForeignLine>& lines);

// Writes a plan's new texts, an incomplete plan's too (report->incomplete
// says so). A plan with foreign lines is refused (nothing written,
// report->error from ForeignLinesRefusal, report->foreignLines listing
// them) unless `force` is set. When anything changes, both files are
// checked first (each file to be written must still hold the text the plan
// read, and both must be replaceable), then each file whose text changes is
// replaced; when the second replacement fails, the first is put back. A
// file whose text would not change is not touched. Returns 1 on success, 0
// with report->error set ("<file>: <cause>") on failure.
// A request to end the process (Ctrl-C, SIGTERM, a closed terminal) that
// comes meanwhile is held (TerminationHold): before the first file is
// replaced, it leaves both files as they were; after, it waits until the
// second is replaced too. Either way it takes effect, with no temporary
// file left, when this returns (on POSIX, before it does).
int ApplyGenerationPlan(const GenerationPlan& plan, GenerateReport* report, bool force = false);

// The moments of writing a generation's files that a test can stop at.
enum class CommitStep {
    TempFilesWritten,  // every new text is on disk beside its file
    TempFileNamed,     // the first of them has its hidden name
    FirstReplaced,     // one file holds its new text
    SecondReplaced,    // both do
};
// Called at each moment on the thread that reached it; null for none. While
// one is set, the files are named and replaced one after the other, so that
// each moment is met alone. For tests.
void SetCommitStepHook(void (*hook)(CommitStep step));

// Takes the lock of the library the input's folder resolves to (nothing
// when it resolves to none), so that another generation on the same library
// waits until this one has planned and written; held until `lock` goes away.
void LockLibrary(const GenerationInput& input, FolderLock& lock);

// Removes the temporary files that a generation on the input's library
// left when it was killed outright or the power failed (only the names the
// tool itself gives them, beside drv.c and inc/drv.h), provided `lock`
// holds the library's lock: no other generation is then writing there.
// Returns their paths.
std::vector<std::string> RemoveLeftoverTempFiles(const GenerationInput& input, const FolderLock& lock);

// Rewrites drv.c and inc/drv.h from the input's IP rows: both
// files or neither. A file whose text would not change is not rewritten;
// lines inside the regions that the tool did not write are refused unless
// `force`. Temporary files a killed generation left are removed first
// (listed in report->removedLeftovers). Returns 1 when the files were
// written (or needed no change), 0 with report->error set on failure; with
// 1, report->incomplete tells whether every region was generated.
int GenerateDriver(const GenerationInput& input, GenerateReport* report, bool force = false);
