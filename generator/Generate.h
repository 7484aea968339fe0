// Entry points of the generator: finding the driver library in a folder,
// deciding whether a generation is possible, and running one.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "generator/GenerationInput.h"
#include "generator/FileBufferPool.h"
#include "generator/GenerationWarning.h"
#include "generator/LibraryIps.h"
#include "generator/PieceText.h"
#include "platform/Platform.h"

// "<folder>/drv.c" and "<folder>/inc/drv.h".
std::string DriverSourcePath(const std::string& folder);
std::string DriverHeaderPath(const std::string& folder);

// The folder itself when it holds both files, else its "driver" sub-folder
// when that does, else an empty text.
std::string ResolveDriverFolder(const std::string& folder);

int CanGenerate(const std::string& folder);

// Why a folder in which ResolveDriverFolder finds no library holds none,
// worded to follow "<folder>: " (the command line) or "This " (the window's
// hint): "folder does not exist", "is a file, not a folder", or "no driver
// library here (neither this folder nor its "driver" sub-folder holds both
// drv.c and inc/drv.h)".
std::string NoLibraryCause(const std::string& folder);

// What a generation writes, computed without touching any file.
struct GenerationPlan {
    std::string sourcePath;
    std::string headerPath;
    // The files as read, held in their pool blocks while the plan lives, and
    // the new texts, which borrow their unchanged stretches from them.
    PooledText oldSource;
    PieceText newSource;
    PooledText oldHeader;
    PieceText newHeader;
    // Regions not found, names of unselected IPs that are not C identifiers,
    // ...: WarningText of each says it, "<path>:<line>: <cause>" when about a
    // driver file. Once the files are written, a warning about a line that
    // moved names the line where it now stands.
    std::vector<GenerationWarning> warnings;
    // A region of either file could not be generated: the files can still be
    // written, but the library is incomplete (its table, enumeration and
    // prototypes may number the IPs differently), which is no success.
    bool incomplete = false;
    // Some warning says the library is not as generating leaves it, however
    // often it is generated (see GenerationWarning::notUpToDate).
    bool notUpToDate = false;
    // Lines inside the regions of either file that writing the plan drops
    // without writing them back (lines the tool did not write, and copies
    // of its own lines beyond those it writes back), drv.c's first: so it is
    // refused unless forced or agreed.
    std::vector<ForeignLine> foreignLines;
    // The IPs the regions name, in the library's order, and how they differ
    // from the input's list (the unlisted ones' lines numbered).
    std::vector<LibraryIp> libraryIps;
    LibraryDifference libraryDifference;
    // Whether each file's text changes; compared once, when the plan is made.
    bool sourceChanges = false;
    bool headerChanges = false;
};

enum class GenerationMode {
    Write,  // writes each file whose text changes
    Check,  // writes nothing: the plan tells what a generation would do
    Diff,   // as Check, and the result holds the plan's diff
};

struct GenerationOptions {
    GenerationMode mode = GenerationMode::Write;
    // Replaces every line inside the regions that the tool did not write.
    bool force = false;
    // Without force, the lines a preview's plan found that the user agreed to
    // replace: a plan whose foreign lines are all among them (same file, line
    // and text) is written; any other foreign line refuses the generation.
    std::vector<ForeignLine> agreed;
    // How long another process's lock on the library is waited for; -1:
    // LockWaitMs() (about 10 s, RAVEL_TOOL_LOCK_WAIT_MS).
    int lockWaitMs = -1;
    // Called on the calling thread about every 50 ms while another process
    // holds the library's lock, with the text "<folder>: in use by <holder>";
    // false stops the wait (a window that runs its events here stays
    // responsive, and can be told to stop).
    std::function<bool(const std::string& waitingFor)> keepWaiting;
};

struct GenerationResult {
    // 1 when the files were written (or needed no change), checked or
    // diffed; 0 with `error` ("<file>: <cause>") set, nothing on disk changed.
    int done = 0;
    // The plan was made; false when the folder does not resolve, a file
    // cannot be read or carried over, or a selected IP's name cannot be
    // written as C (then `error` says so and the plan is empty).
    bool planned = false;
    std::string error;
    // Another process held the library's lock for the whole wait, or the
    // wait was stopped: nothing was read or written, and `error` says
    // "<folder>: in use by <holder>, waited <time>" (or "; stopped waiting").
    bool lockBusy = false;
    GenerationPlan plan;
    // The foreign lines that refused a Write (with `error` from
    // ForeignLinesRefusal); empty otherwise.
    std::vector<ForeignLine> refusedLines;
    std::vector<std::string> changedFiles;  // files actually rewritten
    // Temporary files a run killed mid-way had left, removed before this one
    // wrote (Write only).
    std::vector<std::string> removedLeftovers;
    // Diff: the unified diffs of both files (PlanDiff), empty when neither changes.
    std::string diff;

    bool Changes() const { return plan.sourceChanges || plan.headerChanges; }
    // Nothing to write, every region generated, nothing the tool did not write.
    bool UpToDate() const
    {
        return planned && !Changes() && !plan.incomplete && !plan.notUpToDate && plan.foreignLines.empty();
    }
};

// The one generation: takes the lock of the library the input's folder
// resolves to, so that another generation on it waits until this one is done
// (advisory: where the folder cannot be locked, it goes on without). A
// holder that keeps it longer than the wait (options.lockWaitMs) ends the
// generation with lockBusy, as a stop by options.keepWaiting does; in Write
// mode removes the temporary files a killed generation left there (only the
// names the tool itself gives them, beside drv.c and inc/drv.h); reads both
// files and plans their new texts; then checks, diffs, or writes.
// A Write with foreign lines is refused (nothing written, `refusedLines`
// naming them) unless forced or agreed. Otherwise both files are checked
// first (each file to be written must still hold the text the plan read, and
// both must be replaceable), then each file whose text changes is replaced;
// when the second replacement fails, the first is put back. A file whose
// text would not change is not touched. A region not found is no error: the
// plan is made, with a warning and `incomplete` set.
// A request to end the process (Ctrl-C, SIGTERM, a closed terminal) that
// comes while the files are written is held (TerminationHold): before the
// first file is replaced, it leaves both files as they were; after, it waits
// until the second is replaced too. Either way it takes effect, with no
// temporary file left, when this returns (on POSIX, before it does).
GenerationResult GenerateDriver(const GenerationInput& input, const GenerationOptions& options = {});

// "\"<text>\" inside the <region> is not a line ravel_tool writes", with
// "(IP <name> is not in the configuration's list)" when it names one, or for
// a copy of a line the tool writes "\"<text>\" inside the <region> repeats
// line <n>, and ravel_tool writes only one of them back"; the text shown
// trimmed and, when long, cut.
std::string ForeignLineCause(const ForeignLine& line);
// Some of the lines are copies of the tool's own lines (ForeignLine::copyOf).
bool AnyCopies(const std::vector<ForeignLine>& lines);

// The moments of a generation that a test can stop at.
enum class CommitStep {
    Planned,           // the plan is made, under the lock; nothing is written yet
    TempFilesWritten,  // every new text is on disk beside its file
    TempFileNamed,     // the first of them has its hidden name
    FirstReplaced,     // one file holds its new text
    SecondReplaced,    // both do
};
// Called at each moment, on the thread that runs the generation; null for
// none. For tests.
void SetCommitStepHook(void (*hook)(CommitStep step));
