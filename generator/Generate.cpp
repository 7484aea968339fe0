#include "generator/Generate.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <thread>

#include "config/SelectionRules.h"
#include "generator/CreateFileTable.h"
#include "generator/Diff.h"
#include "generator/HeaderRegions.h"
#include "generator/IpNames.h"
#include "generator/TextLines.h"
#include "platform/Platform.h"

namespace {

const char* const kSourceName = "drv.c";
const char* const kIncludeFolder = "inc";
const char* const kHeaderName = "drv.h";
const char* const kDriverSubFolder = "driver";
// Two files both at least this long are planned, and their new texts written
// out, side by side on two threads; smaller ones one after the other on the
// calling thread (bench/notes.md has the figures).
constexpr unsigned long long kSideBySideMinimum = 4ull << 20;

std::string HeaderRelativePath()
{
    return std::string(kIncludeFolder) + PathSeparator() + kHeaderName;
}

bool HoldsLibrary(const std::string& folder)
{
    return PathExists(DriverSourcePath(folder)) && PathExists(DriverHeaderPath(folder));
}

// Names go into generated lines whole: a line break would split a line and
// turn the rest of a commented-out entry into live code, so it is refused. A
// selected name that is not an identifier would write code that cannot
// compile, so it is refused too; an unselected one only goes into
// commented-out lines, with a warning.
bool CheckIpNames(const GenerationInput& input, std::vector<GenerationWarning>& warnings, std::string* error)
{
    const IpEntry* table = input.rows.data();
    const int rows = input.RowCount();
    for (int i = 0; i < rows; ++i) {
        const std::string_view name = IpRowName(table[i]);
        const std::string item = "IP \"" + ShownText(name, false) + "\"";
        if (name.find_first_of("\r\n") != std::string_view::npos) {
            if (error)
                *error = item + ": the name holds a line break and cannot be written into a source line";
            return false;
        }
        if (IsCIdentifier(name))
            continue;
        std::string broken;
        for (const std::string& generated : {IpEnumName(name), CreateFileFunctionName(name)}) {
            if (!IsCIdentifier(generated))
                broken += (broken.empty() ? "\"" : " and \"") + ShownText(generated, false) + "\"";
        }
        if (IsSelectedIp(table[i])) {
            if (error) {
                *error = item + ": not a C identifier; the generated " + broken +
                         " cannot compile, so nothing was written (rename the IP or leave it unselected)";
            }
            return false;
        }
        GenerationWarning warning;
        warning.text = item + ": not a C identifier, so the generated " + broken +
                       " cannot compile once the IP is selected (its lines stay commented out)";
        warnings.push_back(warning);
    }
    return true;
}

// Compares in pieces, so that a large file is not held twice more. False
// with the reason in *why when the file differs or cannot be read.
bool FileHolds(const std::string& path, std::string_view text, std::string* why)
{
    size_t offset = 0;
    bool same = true;
    // Pieces small enough to stay in the processor's cache between the
    // read and the comparison.
    const bool read = ReadFileInPieces(
        path, size_t{128} << 10,
        [&](std::string_view piece) {
            same = piece.size() <= text.size() - offset && text.compare(offset, piece.size(), piece) == 0;
            offset += piece.size();
            return same;
        },
        nullptr);
    if (!read) {
        *why = path + ": cannot be read again before writing; nothing was written";
        return false;
    }
    if (same && offset == text.size())
        return true;
    *why = path + ": changed on disk since it was read; nothing was written, run again";
    return false;
}

// Runs work(0) .. work(count - 1), all but the first on threads of their
// own when threads can be had, and waits for all of them.
template <typename Work>
void RunSideBySide(size_t count, Work& work)
{
    std::vector<std::thread> workers;
    for (size_t i = 1; i < count; ++i) {
        try {
            workers.emplace_back(work, i);
        } catch (const std::system_error&) {
            work(i);
        }
    }
    if (count > 0)
        work(0);
    for (std::thread& worker : workers)
        worker.join();
}

void (*g_commitStepHook)(CommitStep) = nullptr;

void ReachCommitStep(CommitStep step)
{
    if (g_commitStepHook)
        g_commitStepHook(step);
}

}  // namespace

void SetCommitStepHook(void (*hook)(CommitStep step))
{
    g_commitStepHook = hook;
}

std::string DriverSourcePath(const std::string& folder)
{
    return CombinePath(folder, kSourceName);
}

std::string DriverHeaderPath(const std::string& folder)
{
    return CombinePath(folder, HeaderRelativePath());
}

std::string ResolveDriverFolder(const std::string& folder)
{
    if (folder.empty())
        return std::string();
    if (HoldsLibrary(folder))
        return folder;
    const std::string sub = CombinePath(folder, kDriverSubFolder);
    if (HoldsLibrary(sub))
        return sub;
    return std::string();
}

namespace {

// False with "<link>: dangling symbolic link to ..." (or a loop) when drv.c
// or inc/drv.h of the folder is reached through such a link.
bool CheckLibraryLinks(const std::string& folder, std::string* error)
{
    for (const std::string& path : {DriverSourcePath(folder), DriverHeaderPath(folder)}) {
        const std::string broken = BrokenLinkText(path);
        if (!broken.empty()) {
            if (error)
                *error = broken;
            return false;
        }
    }
    return true;
}

}  // namespace

int CanGenerate(const std::string& folder)
{
    // A folder that does not exist holds no library either.
    return ResolveDriverFolder(folder).empty() ? 0 : 1;
}

std::string NoLibraryCause(const std::string& folder)
{
    if (!PathExists(folder))
        return "folder does not exist";
    if (!IsDirectory(folder))
        return "is a file, not a folder";
    return std::string("no driver library here (neither this folder nor its \"") + kDriverSubFolder +
           "\" sub-folder holds both " + kSourceName + " and " + HeaderRelativePath() + ")";
}

namespace {

// Reads both files of the library that `input.folder` resolves to and
// computes their new texts. 0 with a reason ("<file>: <cause>") when the
// folder does not resolve, a file cannot be read or carried over, or a
// selected IP's name cannot be written as C.
int PlanGeneration(const GenerationInput& input, GenerationPlan& plan, std::string* error)
{
    plan = GenerationPlan();
    const std::string& folder = input.folder;
    if (folder.empty()) {
        if (error)
            *error = "driver folder: none is set";
        return 0;
    }
    if (!PathExists(folder)) {
        if (error) {
            const std::string broken = BrokenLinkText(folder);
            *error = broken.empty() ? folder + ": " + NoLibraryCause(folder) : broken;
        }
        return 0;
    }
    // A link of the library's that leads nowhere is named, not passed over
    // for the "driver" sub-folder or called no library.
    if (!CheckLibraryLinks(folder, error))
        return 0;
    const std::string library = ResolveDriverFolder(folder);
    if (library.empty()) {
        if (!CheckLibraryLinks(CombinePath(folder, kDriverSubFolder), error))
            return 0;
        if (error)
            *error = folder + ": " + NoLibraryCause(folder);
        return 0;
    }

    std::vector<GenerationWarning> nameWarnings;
    if (!CheckIpNames(input, nameWarnings, error))
        return 0;

    plan.sourcePath = DriverSourcePath(library);
    plan.headerPath = DriverHeaderPath(library);
    // The two files are independent until they are written: large ones are
    // worked on side by side. A new thread can take a while to come up (a
    // millisecond or more on a virtual machine), so the larger file, whose
    // work takes longer, stays on this one, and when the smaller one is
    // done in about that time no thread is started at all.
    const unsigned long long sourceSize = PathSize(plan.sourcePath);
    const unsigned long long headerSize = PathSize(plan.headerPath);
    RewriteResult source;
    RewriteResult header;
    std::string headerError;
    int sourceDone = 0;
    int headerDone = 0;
    const size_t sourceTurn = headerSize > sourceSize ? 1 : 0;
    auto rewrite = [&](size_t i) {
        if (i == sourceTurn) {
            sourceDone = RewriteDriverSource(plan.sourcePath, input, source, error);
            plan.sourceChanges = sourceDone && source.newText != source.oldText.View();
        } else {
            headerDone = RewriteDriverHeader(plan.headerPath, input, header, &headerError);
            plan.headerChanges = headerDone && header.newText != header.oldText.View();
        }
    };
    if (std::min(sourceSize, headerSize) < kSideBySideMinimum) {
        rewrite(0);
        rewrite(1);
    } else {
        RunSideBySide(2, rewrite);
    }
    if (!sourceDone)
        return 0;
    if (!headerDone) {
        if (error)
            *error = headerError;
        return 0;
    }

    plan.oldSource = std::move(source.oldText);
    plan.newSource = std::move(source.newText);
    plan.oldHeader = std::move(header.oldText);
    plan.newHeader = std::move(header.newText);
    plan.warnings = std::move(source.warnings);
    plan.warnings.insert(plan.warnings.end(), header.warnings.begin(), header.warnings.end());
    plan.warnings.insert(plan.warnings.end(), nameWarnings.begin(), nameWarnings.end());
    for (const GenerationWarning& warning : plan.warnings) {
        if (warning.regionMissing)
            plan.incomplete = true;
        if (warning.notUpToDate)
            plan.notUpToDate = true;
    }
    std::vector<LibraryIpLine> libraryLines = std::move(source.libraryLines);
    libraryLines.insert(libraryLines.end(), header.libraryLines.begin(), header.libraryLines.end());
    plan.libraryIps = LibraryIpsOfLines(libraryLines);
    plan.libraryDifference = CompareLibraryWithList(plan.libraryIps, input);
    // Line numbers cost a walk up to the region: only for what is shown.
    if (!plan.libraryDifference.unlisted.empty()) {
        NumberLibraryLines(plan.oldSource.View(), plan.sourcePath, plan.libraryDifference.unlisted);
        NumberLibraryLines(plan.oldHeader.View(), plan.headerPath, plan.libraryDifference.unlisted);
    }
    plan.foreignLines = std::move(source.foreignLines);
    plan.foreignLines.insert(plan.foreignLines.end(), header.foreignLines.begin(), header.foreignLines.end());
    return 1;
}

// A foreign line as messages quote it: trimmed, control bytes and bytes
// that are no UTF-8 spelled out, a long one cut (between characters).
std::string QuotedLine(const ForeignLine& line)
{
    constexpr size_t kShownAtMost = 80;
    std::string_view text = TrimRight(line.text);
    text.remove_prefix(std::min(text.size(), text.find_first_not_of(" \t")));
    const bool cut = text.size() > kShownAtMost;
    std::string shown = ShownText(cut ? text.substr(0, WholeCharactersLength(text.substr(0, kShownAtMost))) : text);
    if (cut)
        shown += "...";
    return "\"" + shown + "\"";
}

// "<n> lines inside the generated regions were not written by ravel_tool
// (<first>: "<text>"...)" ("not written back" when some are copies of its
// own lines): why a plan with foreign lines is refused.
std::string ForeignLinesRefusal(const std::vector<ForeignLine>& lines)
{
    if (lines.empty())
        return std::string();
    const ForeignLine& first = lines.front();
    std::string text = lines.size() == 1 ? "1 line inside the generated regions was"
                                         : std::to_string(lines.size()) + " lines inside the generated regions were";
    text += AnyCopies(lines) ? " not written back by ravel_tool" : " not written by ravel_tool";
    text += " (" + std::string(lines.size() == 1 ? "" : "first ") + first.path + ":" + std::to_string(first.line) +
            ": " + QuotedLine(first) + "); generating would replace them, so nothing was written";
    return text;
}

// The facts of a replaced file that its new text could not take, each
// "<path>: <fact> could not be kept: <cause>": about the file, not a line.
void AddFactWarnings(const std::vector<std::string>& unkept, std::vector<GenerationWarning>& warnings)
{
    for (const std::string& text : unkept) {
        const bool known = std::any_of(warnings.begin(), warnings.end(), [&text](const GenerationWarning& w) {
            return w.path.empty() && w.text == text;
        });
        if (known)
            continue;
        GenerationWarning warning;
        warning.text = text;
        warnings.push_back(warning);
    }
}

// Writes the plan's new texts (see GenerateDriver): 1 when done, 0 with
// out.error set.
int ApplyGenerationPlan(GenerationPlan& plan, GenerationResult& out)
{
    struct Change {
        const std::string* path;
        std::string_view oldText;
        const PieceText* newText;
    };
    std::vector<Change> changes;
    if (plan.sourceChanges)
        changes.push_back({&plan.sourcePath, plan.oldSource, &plan.newSource});
    if (plan.headerChanges)
        changes.push_back({&plan.headerPath, plan.oldHeader, &plan.newHeader});

    if (changes.empty())
        return 1;
    // Both files must be replaceable before either is touched, so that the
    // pair is generated together or not at all.
    for (const std::string* path : {&plan.sourcePath, &plan.headerPath}) {
        if (!CanReplaceFile(*path, &out.error))
            return 0;
    }
    const std::string interrupted = plan.sourcePath + " and " + plan.headerPath +
                                    ": interrupted before either file was replaced; both are as they were";
    // Ctrl-C, SIGTERM and the like wait from here until both files are
    // replaced or neither will be; made before the replacements, so that it
    // ends (and the process with it, if asked to) after they are dropped.
    TerminationHold hold;
    // Every new text is written and flushed beside its file first; a full
    // disk or any other write failure stops here, with no file touched. Two
    // large ones are written side by side: copying each into the system's
    // cache and flushing it is most of a generation's time, and the two
    // files share nothing until they are renamed.
    std::vector<PendingReplacement> pending(changes.size());
    std::vector<std::string> prepareErrors(changes.size());
    std::vector<int> prepared(changes.size(), 0);
    // Never write over bytes that were not seen: an edit saved since the plan
    // was made would be lost. Checked after the new text is out (while the
    // disk takes it), right before the renames.
    auto prepare = [&](size_t i) {
        const PieceText& text = *changes[i].newText;
        size_t piece = 0;
        auto next = [&text, &piece](std::string_view* view) {
            if (piece == text.PieceCount())
                return false;
            *view = text.PieceAt(piece++);
            return true;
        };
        // Asked to end meanwhile: the wait for the disk is spared.
        prepared[i] = PrepareReplaceFile(*changes[i].path, next, pending[i], &prepareErrors[i]) &&
                              !TerminationHold::Requested() &&
                              FileHolds(*changes[i].path, changes[i].oldText, &prepareErrors[i]) &&
                              pending[i].Flush(&prepareErrors[i])
                          ? 1
                          : 0;
    };
    const bool bothLarge = changes.size() == 2 && changes[0].newText->size() >= kSideBySideMinimum &&
                           changes[1].newText->size() >= kSideBySideMinimum;
    if (bothLarge) {
        RunSideBySide(changes.size(), prepare);
    } else {
        for (size_t i = 0; i < changes.size(); ++i)
            prepare(i);
    }
    if (TerminationHold::Requested()) {
        out.error = interrupted;
        return 0;
    }
    const size_t unprepared = static_cast<size_t>(std::find(prepared.begin(), prepared.end(), 0) - prepared.begin());
    if (unprepared < changes.size()) {
        out.error = prepareErrors[unprepared];
        return 0;
    }
    ReachCommitStep(CommitStep::TempFilesWritten);
    if (TerminationHold::Requested()) {
        out.error = interrupted;
        return 0;
    }
    // The first rename is the point of no return: a request to end the
    // process that came before it leaves both files as they were.
    bool decided = false;
    bool proceed = false;
    auto mayReplace = [&] {
        if (!decided) {
            decided = true;
            proceed = !TerminationHold::Requested();
        }
        return proceed;
    };
    // The renames, one after the other on this thread: on two threads a
    // 50 MB library's were about a millisecond faster, within the machine's
    // noise, which did not pay for the locking (bench/notes.md).
    int named = 0;
    int replaced = 0;
    std::vector<int> committed(changes.size(), 0);
    std::vector<std::string> commitErrors(changes.size());
    for (size_t i = 0; i < changes.size(); ++i) {
        if (!pending[i].Name(&commitErrors[i]))
            continue;
        if (named++ == 0)
            ReachCommitStep(CommitStep::TempFileNamed);
        if (!mayReplace()) {
            pending[i].Discard();
            commitErrors[i] = interrupted;
            continue;
        }
        if (!pending[i].Commit(&commitErrors[i]))
            continue;
        committed[i] = 1;
        ReachCommitStep(replaced++ == 0 ? CommitStep::FirstReplaced : CommitStep::SecondReplaced);
    }
    const size_t failed = static_cast<size_t>(std::find(committed.begin(), committed.end(), 0) - committed.begin());
    if (failed == changes.size()) {
        for (size_t i = 0; i < changes.size(); ++i) {
            out.changedFiles.push_back(*changes[i].path);
            AddFactWarnings(pending[i].Warnings(), plan.warnings);
        }
        // Lines below a region that changed its length have moved.
        for (GenerationWarning& warning : plan.warnings) {
            const bool written = std::find(out.changedFiles.begin(), out.changedFiles.end(), warning.path) !=
                                 out.changedFiles.end();
            if (warning.lineAfter > 0 && written) {
                warning.line = warning.lineAfter;
                warning.lineAfter = 0;
            }
        }
        return 1;
    }
    out.error = commitErrors[failed];
    // Both files or neither: put back what was already replaced.
    for (size_t k = 0; k < changes.size(); ++k) {
        if (!committed[k])
            continue;
        std::string restoreCause;
        // What the new text could not take, the old one put back lacks too.
        AddFactWarnings(pending[k].Warnings(), plan.warnings);
        std::vector<std::string> unkept;
        const bool restored = ReplaceFile(*changes[k].path, changes[k].oldText, &restoreCause, &unkept);
        AddFactWarnings(unkept, plan.warnings);
        if (restored) {
            out.error += "; " + *changes[k].path + " was put back as it was";
        } else {
            out.error += "; " + *changes[k].path + " holds the new text and could not be put back (" +
                         restoreCause + ")";
        }
    }
    return 0;
}

// Another generation on the same library waits until this one is done, for
// a while: false with the error when another process kept it all that time,
// or the wait was stopped.
bool LockLibrary(const GenerationInput& input, const GenerationOptions& options, FolderLock& lock,
                 std::string* error)
{
    const std::string& folder = input.folder;
    const std::string library = ResolveDriverFolder(folder);
    if (library.empty())
        return true;
    KeepWaiting keepWaiting;
    if (options.keepWaiting) {
        keepWaiting = [&](const std::string& holder) {
            return options.keepWaiting(library + ": in use by " + holder);
        };
    }
    const int waitMs = options.lockWaitMs >= 0 ? options.lockWaitMs : LockWaitMs();
    switch (lock.AcquireWithin(library, waitMs, error, keepWaiting)) {
    case LockWait::Busy:
    case LockWait::Stopped:
        return false;
    case LockWait::Locked:
    case LockWait::Failed:
        break;
    }
    // Advisory only: where the folder cannot be locked, the generation goes
    // on as it would have without the lock.
    error->clear();
    return true;
}

// What a killed generation left, removed only under the library's lock: no
// other generation is then writing there.
std::vector<std::string> RemoveLeftoverTempFiles(const GenerationInput& input, const FolderLock& lock)
{
    std::vector<std::string> removed;
    const std::string library = ResolveDriverFolder(input.folder);
    if (library.empty() || !lock.Held())
        return removed;
    for (const std::string& path : {DriverSourcePath(library), DriverHeaderPath(library)}) {
        for (std::string& leftover : RemoveReplacementLeftovers(path))
            removed.push_back(std::move(leftover));
    }
    return removed;
}

// The plan's foreign lines that are not among the agreed ones: each agreed
// line stands for the line at the same place of the same file, with the
// same text, once.
std::vector<ForeignLine> NotAgreed(const std::vector<ForeignLine>& found, std::vector<ForeignLine> agreed)
{
    std::vector<ForeignLine> rest;
    for (const ForeignLine& line : found) {
        auto same = std::find_if(agreed.begin(), agreed.end(), [&line](const ForeignLine& a) {
            return a.path == line.path && a.line == line.line && a.text == line.text;
        });
        if (same != agreed.end())
            agreed.erase(same);
        else
            rest.push_back(line);
    }
    return rest;
}

}  // namespace

bool AnyCopies(const std::vector<ForeignLine>& lines)
{
    return std::any_of(lines.begin(), lines.end(), [](const ForeignLine& line) { return line.copyOf > 0; });
}

std::string ForeignLineCause(const ForeignLine& line)
{
    if (line.copyOf > 0) {
        return QuotedLine(line) + " inside the " + line.region + " repeats line " + std::to_string(line.copyOf) +
               ", and ravel_tool writes only one of them back";
    }
    std::string cause = QuotedLine(line) + " inside the " + line.region + " is not a line ravel_tool writes";
    if (!line.unlistedIp.empty())
        cause += " (IP " + ShownText(line.unlistedIp) + " is not in the configuration's list)";
    return cause;
}

GenerationResult GenerateDriver(const GenerationInput& input, const GenerationOptions& options)
{
    GenerationResult result;
    // What is read, compared and written here is one consistent pair of files.
    FolderLock lock;
    if (!LockLibrary(input, options, lock, &result.error)) {
        result.lockBusy = true;
        return result;
    }
    const bool write = options.mode == GenerationMode::Write;
    // What a killed run left goes before anything else is written there; a
    // check or a diff writes nothing and removes nothing.
    if (write)
        result.removedLeftovers = RemoveLeftoverTempFiles(input, lock);
    if (!PlanGeneration(input, result.plan, &result.error))
        return result;
    result.planned = true;
    ReachCommitStep(CommitStep::Planned);
    if (!write) {
        if (options.mode == GenerationMode::Diff)
            result.diff = PlanDiff(result.plan);
        result.done = 1;
        return result;
    }
    if (!options.force) {
        result.refusedLines = NotAgreed(result.plan.foreignLines, options.agreed);
        if (!result.refusedLines.empty()) {
            result.error = ForeignLinesRefusal(result.refusedLines);
            return result;
        }
    }
    result.done = ApplyGenerationPlan(result.plan, result);
    return result;
}
