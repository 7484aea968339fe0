#include "window/WindowController.h"

#include <algorithm>
#include <functional>

#include "config/ConfigFile.h"
#include "config/ConfigSession.h"
#include "config/DriverConfig.h"
#include "config/SelectionRules.h"
#include "generator/FileBufferPool.h"
#include "generator/Generate.h"
#include "generator/GenerationInput.h"
#include "platform/Platform.h"

namespace {

// The generate and close questions keep their own caption; every other box names the program.
const char QUESTION_CAPTION[] = "Question";
const char PROGRAM_CAPTION[] = "ravel_tool";
const char ERROR_CAPTION[] = "ravel_tool";
const char WARNING_CAPTION[] = "ravel_tool";
const char NOTICE_CAPTION[] = "ravel_tool";

// The MCU Type list after it was filled, before the first selection was shown.
constexpr int SERIES_NOT_SHOWN = -2;

// The confirmation lists at most this many foreign lines in its question;
// the details list all of them.
constexpr size_t FOREIGN_LINES_ASKED = 10;

std::string NoLibraryHint()
{
    return "No drv.c and " + ToHostSeparators("inc/drv.h") + " in this folder or in its driver sub-folder";
}

// The window's short note on where the configuration is kept (the paths
// are shown beside it, and a save that moves the file names both).
std::string ConfigPlaceWindowNote(const ConfigPlace& place)
{
    if (place.beside.empty())
        return std::string();
    if (place.file != place.beside)
        return "Used because the file beside the program cannot be written (" + place.besideProblem + ").";
    if (place.saveFile.empty() || place.saveFile == place.file)
        return "It cannot be written (" + place.besideProblem + ").";
    return "It cannot be written (" + place.besideProblem +
           "): Save Config File keeps the configuration in your own settings folder from then on.";
}

std::string ForeignLineText(const ForeignLine& line)
{
    return line.path + ":" + std::to_string(line.line) + ": " + ForeignLineCause(line);
}

// What a generation would do to both files, for the confirmation's details:
// the lines it would replace that the tool did not write first, then the
// diff and the warnings.
std::string GenerationPreview(const GenerationResult& preview)
{
    const GenerationPlan& plan = preview.plan;
    std::string text;
    if (!plan.foreignLines.empty()) {
        text += AnyCopies(plan.foreignLines) ? "Not written back by ravel_tool, replaced on Yes:\n"
                                             : "Not written by ravel_tool, replaced on Yes:\n";
        for (const ForeignLine& line : plan.foreignLines)
            text += ForeignLineText(line) + "\n";
        text += "\n";
    }
    const std::string library = RemoveLastComponent(plan.sourcePath);
    text += preview.diff.empty() ? plan.sourcePath + " and " + plan.headerPath +
                                       " are already up to date: generating changes nothing.\n"
                                 : "Driver library: " + library + "\n\n" + preview.diff;
    for (const GenerationWarning& warning : plan.warnings)
        text += "warning: " + WarningText(warning) + "\n";
    return text;
}

// Resets the pump guard however a pump run ends.
struct PumpGuard {
    explicit PumpGuard(bool& busy) : m_busy(busy) { m_busy = true; }
    ~PumpGuard() { m_busy = false; }
    PumpGuard(const PumpGuard&) = delete;
    PumpGuard& operator=(const PumpGuard&) = delete;

private:
    bool& m_busy;
};

// Marks the view changes made meanwhile as the window's own.
class Syncing {
public:
    explicit Syncing(bool& flag) : m_flag(flag), m_old(flag) { m_flag = true; }
    ~Syncing() { m_flag = m_old; }
    Syncing(const Syncing&) = delete;
    Syncing& operator=(const Syncing&) = delete;

private:
    bool& m_flag;
    bool m_old;
};

}  // namespace

// Work that may wait for another program's lock: the pump ticks that come
// meanwhile (the window's events run during the wait) return at once, and
// the wait shown ends with the work, however it ends.
class WindowController::WaitScope {
public:
    explicit WaitScope(WindowController& window) : m_window(window), m_pumpWasBusy(window.m_pumpBusy)
    {
        m_window.m_pumpBusy = true;
        m_window.m_stopWaiting = false;
    }
    ~WaitScope()
    {
        m_window.EndWaiting();
        m_window.m_pumpBusy = m_pumpWasBusy;
    }
    WaitScope(const WaitScope&) = delete;
    WaitScope& operator=(const WaitScope&) = delete;

    // For GenerationOptions::keepWaiting and ConfigFileLock::Acquire.
    std::function<bool(const std::string&)> KeepWaiting()
    {
        return [this](const std::string& waitingFor) { return m_window.KeepWaiting(waitingFor); };
    }
    // The user stopped the wait: nothing more to tell.
    bool Stopped() const { return m_window.m_stopWaiting; }

private:
    WindowController& m_window;
    bool m_pumpWasBusy;
};

int NextSelectAllState(int state)
{
    return state == 0 ? 1 : state == 1 ? 2 : 0;
}

std::string WithTrailingSeparator(const std::string& folder)
{
    std::string text = ToHostSeparators(folder);
    if (!text.empty() && !EndsWithSeparator(text))
        text.push_back(PathSeparator());
    return text;
}

WindowController::WindowController(WindowView& view, ConfigSession& session) : m_view(view), m_session(session)
{
    std::string error;
    // Asked once: the pump resolves a relative Folder text against it.
    m_configFolder = m_session.RelativeFolderBase();
    if (!m_session.LoadConfig(&error, ConfigLoadMode::WriteFirstRun))
        m_loadError = error;
    const ConfigLoadReport& report = m_session.LastLoadReport();
    m_loadNotUnderstood = !report.understood;
    for (const std::string& warning : report.warnings)
        m_loadWarnings += "\n" + warning;
}

WindowController::~WindowController() = default;

void WindowController::OnInitDialog()
{
    {
        Syncing syncing(m_syncing);
        const std::vector<std::string>& parts = GetMcuPartsList(m_session.Live());
        m_view.FillSeries(parts);
        m_seriesCount = static_cast<int>(parts.size());
        m_mcuIndex = SERIES_NOT_SHOWN;
        m_view.SetFolderPlaceholder(FOLDER_PLACEHOLDER);
    }
    ShowConfigFile();
    FillIpList();
    UpdateControlsFromConfig();
    // Right from the start rather than one tick later.
    UpdateButtons();
}

void WindowController::FillIpList()
{
    const IpEntry* table = CurrentIpTable(m_session.Live());
    const int rows = CurrentIpRowCount(m_session.Live());
    m_rowNames.clear();
    for (int i = 0; i < rows; ++i)
        m_rowNames.emplace_back(table[i].name);
    Syncing syncing(m_syncing);
    m_view.FillIpRows(m_rowNames);
}

void WindowController::UpdateControlsFromConfig()
{
    const int index = m_session.Live().mcuIndex;
    const int shown = index >= 0 && index < m_seriesCount ? index : -1;
    m_selectAll = SelectAllState(m_session.Live());
    if (m_mcuIndex != shown) {
        Syncing syncing(m_syncing);
        m_view.SelectSeries(shown);
        m_mcuIndex = shown;
    }
    ShowSelectAll();
    // A relative text the user typed stays as typed while it names the same folder.
    if (!m_folderRefused && FolderFromText(m_view.FolderText()) != m_session.Live().folder) {
        Syncing syncing(m_syncing);
        m_view.SetFolderText(m_session.Live().folder);
    }
    UpdateIpChecks();
}

void WindowController::UpdateIpChecks()
{
    const IpEntry* table = CurrentIpTable(m_session.Live());
    const int rows = CurrentIpRowCount(m_session.Live());
    // A hand-edited file can give the series tables of their own: a row must
    // always show the IP it toggles.
    bool same = static_cast<int>(m_rowNames.size()) == rows;
    for (int i = 0; same && i < rows; ++i)
        same = m_rowNames[i] == table[i].name;
    if (!same)
        FillIpList();
    Syncing syncing(m_syncing);
    for (int i = 0; i < rows; ++i)
        m_view.ShowIpRow(i, table[i].checked != 0, table[i].available != 0);
}

void WindowController::ShowSelectAll()
{
    Syncing syncing(m_syncing);
    m_view.ShowSelectAll(m_selectAll);
}

std::string WindowController::FolderFromText(const std::string& text) const
{
    // The base the file's own Path value uses, so that enabling Generate,
    // generating and saving all mean the same folder whatever the working
    // folder is.
    if (text.empty() || IsAbsolutePath(text))
        return text;
    return ResolvePath(m_configFolder, text);
}

void WindowController::UpdateConfigFromControls()
{
    if (m_session.Live().mcuIndex != m_mcuIndex)
        m_dirtyCheckDue = true;
    m_session.Live().mcuIndex = m_mcuIndex;

    const std::string folder = FolderFromText(m_view.FolderText());
    // Still the text that was refused: nothing to try again.
    if (m_folderRefused && folder == m_refusedFolder)
        return;
    std::string error;
    const bool folderEdited = folder != m_session.Live().folder;
    if (folderEdited)
        m_dirtyCheckDue = true;
    const bool refused = folderEdited && !SetConfigFolder(m_session.Live(), folder, &error);
    if (refused) {
        m_refusedFolder = folder;
        m_refusalText = error;
    }
    // A path cut to fit would name another folder: the configuration keeps
    // the last folder that fitted, and nothing is generated meanwhile.
    m_folderRefused = refused;
}

std::string WindowController::GenerateHint() const
{
    if (m_folderRefused)
        return m_refusalText;
    if (CanGenerate(ConfigFolder(m_session.Live())))
        return std::string();
    const std::string folder = ConfigFolder(m_session.Live());
    if (folder.empty())
        return FOLDER_PLACEHOLDER;
    // "This folder does not exist", "This is a file, not a folder": as the
    // command line says it.
    if (!IsDirectory(folder))
        return "This " + NoLibraryCause(folder);
    return NoLibraryHint();
}

void WindowController::OnShown()
{
    if (m_timerPending) {
        m_timerPending = false;
        m_view.StartPumpTimer(PUMP_INTERVAL_MS);
    }
    if ((!m_loadError.empty() || !m_loadWarnings.empty()) && !m_loadProblemsShown) {
        m_loadProblemsShown = true;
        ShowLoadProblems();
    }
}

void WindowController::ShowLoadProblems()
{
    if (m_loadError.empty()) {
        m_view.ShowMessage(MessageKind::Warning, WARNING_CAPTION,
                           "The configuration file was read with warnings:" + m_loadWarnings);
        return;
    }
    const std::string warnings = m_loadWarnings.empty() ? std::string() : "\n\nWarnings:" + m_loadWarnings;
    const std::string afterwards = m_loadNotUnderstood
                                       ? "The settings that could be read are shown. Saving writes a new file "
                                         "and keeps the original beside it as a .bak copy."
                                       : "The settings that could be read are shown.";
    m_view.ShowMessage(MessageKind::Error, ERROR_CAPTION,
                       "The configuration file could not be read:\n" + m_loadError + "\n\n" + afterwards + warnings);
}

void WindowController::OnTimer()
{
    if (m_pumpBusy)
        return;
    PumpGuard guard(m_pumpBusy);
    if (m_mcuChangeRequest || m_saveRequest || m_selectAllRequest || m_generateRequest)
        m_dirtyCheckDue = true;
    UpdateConfigFromControls();
    if (m_mcuChangeRequest) {
        m_mcuChangeRequest = 0;
        DoMcuChange();
    }
    if (m_saveRequest) {
        m_saveRequest = 0;
        DoSave();
    }
    if (m_selectAllRequest) {
        m_selectAllRequest = 0;
        DoSelectAll();
    }
    if (m_adoptRequest) {
        m_adoptRequest = 0;
        if (!DoAdopt())
            m_generateRequest = 0;
    }
    if (m_generateRequest) {
        m_generateRequest = 0;
        DoGenerate();
    }
    UpdateButtons();
}

void WindowController::DoMcuChange()
{
    SelectMcu(m_session.Live(), m_session.Live().mcuIndex);
    UpdateControlsFromConfig();
}

void WindowController::DoSave()
{
    SaveAndReport(std::string());
}

bool WindowController::SaveAndReport(const std::string& afterError)
{
    std::string error;
    std::string notice;
    const std::string path = m_session.FilePath();
    // Held from the check to the write, so that no other ravel_tool changes
    // the file in between.
    ConfigFileLock lock(m_session);
    {
        WaitScope wait(*this);
        if (!lock.Acquire(path, &error, -1, wait.KeepWaiting())) {
            if (!wait.Stopped())
                m_view.ShowMessage(MessageKind::Error, ERROR_CAPTION,
                                   "The configuration could not be saved:\n" + error + afterError);
            return false;
        }
    }
    if (m_session.ConfigFileChangedOnDisk(path) == 1) {
        const Answer answer = m_view.AskOverwriteOrReload(
            PROGRAM_CAPTION, FileNameOf(path) +
                                 " was changed by another program. Overwrite it?\n\n"
                                 "Yes writes the window's settings over it. Reload takes its settings and "
                                 "discards the window's unsaved changes. No leaves both as they are.");
        if (answer == Answer::Reload)
            Reload();
        if (answer != Answer::Yes)
            return false;
    }
    // Saved all the same: the folder may be on a drive that is not mounted now.
    const std::string folder = ConfigFolder(m_session.Live());
    if (!folder.empty() && !IsDirectory(folder)) {
        const std::string what = PathExists(folder) ? "is not a folder" : "does not exist";
        if (m_view.Ask(PROGRAM_CAPTION,
                       "The driver folder " + what + ":\n" + folder +
                           "\n\nSave it anyway? (It may be on a drive that is not mounted now.)",
                       false, std::string()) != Answer::Yes)
            return false;
    }
    if (!m_session.SaveConfig(&error, &notice)) {
        m_view.ShowMessage(MessageKind::Error, ERROR_CAPTION,
                           "The configuration could not be saved:\n" + error + afterError);
        return false;
    }
    if (!notice.empty())
        m_view.ShowMessage(MessageKind::Information, NOTICE_CAPTION, notice);
    // A save may have moved the configuration to the per-user file.
    ShowConfigFile();
    return true;
}

void WindowController::ShowConfigFile()
{
    const ConfigPlace place = m_session.Place();
    Syncing syncing(m_syncing);
    m_view.ShowConfigFile(place.file, ConfigPlaceWindowNote(place));
}

void WindowController::Reload()
{
    std::string error;
    const bool loaded = m_session.LoadConfig(&error, ConfigLoadMode::ReadOnly) != 0;
    m_folderRefused = false;
    m_dirtyCheckDue = true;
    UpdateControlsFromConfig();
    if (!loaded)
        m_view.ShowMessage(MessageKind::Error, ERROR_CAPTION,
                           "The configuration file could not be read:\n" + error +
                               "\n\nThe settings that could be read are shown.");
}

void WindowController::DoSelectAll()
{
    ApplySelectAll(m_session.Live(), m_selectAll == 2 ? 0 : m_selectAll);
    UpdateControlsFromConfig();
}

bool WindowController::RefuseGeneration()
{
    const std::string refusal = m_session.GenerationRefusal();
    if (refusal.empty())
        return false;
    m_view.ShowMessage(MessageKind::Error, ERROR_CAPTION,
                       "The driver could not be created:\n" + refusal + "\n\nThe driver files are unchanged.");
    return true;
}

void WindowController::DoGenerate()
{
    if (RefuseGeneration())
        return;
    // Yes replaces the lines the question listed, and no line that came
    // into a region since.
    GenerationOptions options;
    options.agreed.swap(m_agreedForeignLines);
    GenerationResult result;
    {
        WaitScope wait(*this);
        options.keepWaiting = wait.KeepWaiting();
        result = GenerateDriver(GenerationInputFrom(m_session.Live()), options);
        if (result.lockBusy && wait.Stopped())
            return;
    }
    const bool done = result.done != 0;
    std::string error = result.error;
    for (const ForeignLine& line : result.refusedLines)
        error += "\n" + ForeignLineText(line);
    if (!done) {
        m_view.ShowMessage(MessageKind::Error, ERROR_CAPTION,
                           "The driver could not be created:\n" + error + "\n\nThe driver files are unchanged.");
        return;
    }
    std::string warnings;
    for (const GenerationWarning& warning : result.plan.warnings)
        warnings += "\n" + WarningText(warning);
    // A library whose regions were not all generated is no success: its
    // table, enumeration and prototypes may number the IPs differently.
    if (result.plan.incomplete) {
        m_view.ShowMessage(MessageKind::Warning, WARNING_CAPTION,
                           "The driver files were written, but the driver is incomplete:" + warnings);
        return;
    }
    m_view.ShowInformationDialog("Create driver successfully!", INFO_DIALOG_MS);
    if (!warnings.empty())
        m_view.ShowMessage(MessageKind::Warning, WARNING_CAPTION, "The driver was created with warnings:" + warnings);
}

bool WindowController::DoAdopt()
{
    const std::vector<LibraryIp> library = std::move(m_adoptFrom);
    m_adoptFrom.clear();
    std::string error;
    if (!AdoptLibraryIps(m_session.Live(), library, nullptr, &error)) {
        m_view.ShowMessage(MessageKind::Error, ERROR_CAPTION,
                           "The IPs could not be added to the configuration:\n" + error +
                               "\n\nNothing was changed; the driver files are unchanged.");
        return false;
    }
    m_dirtyCheckDue = true;
    UpdateControlsFromConfig();
    return SaveAndReport("\n\nThe IPs were added to the list shown; the driver files are unchanged.");
}

void WindowController::UpdateButtons()
{
    if (m_dirtyCheckDue || ++m_ticksSinceDirtyCheck >= DIRTY_RECHECK_TICKS) {
        m_configDirty = m_session.IsConfigDirty();
        m_dirtyCheckDue = false;
        m_ticksSinceDirtyCheck = 0;
    }
    const std::string hint = GenerateHint();
    m_view.EnableButtons(m_configDirty != 0, hint.empty());
    if (!m_hintShown || hint != m_shownHint) {
        m_shownHint = hint;
        m_hintShown = true;
        m_view.ShowGenerateHint(hint);
        m_view.ShowFolderProblem(hint);
    }
    ShowStatus(hint);
}

void WindowController::ShowStatus(const std::string& hint)
{
    // A drop's refusal stands until the Folder text changes.
    if (!m_dropRefusal.empty() && m_view.FolderText() != m_refusedOnText)
        m_dropRefusal.clear();
    const std::string status = !m_dropRefusal.empty() ? m_dropRefusal
                               : hint.empty()          ? std::string()
                                                       : "Generate configuration is off: " + hint;
    if (m_statusShown && status == m_shownStatus)
        return;
    m_shownStatus = status;
    m_statusShown = true;
    m_view.ShowStatus(status);
}

void WindowController::OnGenerateClicked()
{
    if (m_waiting)
        return;
    // The preview shows what the next tick will generate from these controls.
    UpdateConfigFromControls();
    // Not asked at all when the answer could only end in that refusal.
    if (RefuseGeneration())
        return;
    std::string question = "Sure to create driver?";
    std::string details;
    GenerationOptions options;
    options.mode = GenerationMode::Diff;
    GenerationResult preview;
    {
        WaitScope wait(*this);
        options.keepWaiting = wait.KeepWaiting();
        preview = GenerateDriver(GenerationInputFrom(m_session.Live()), options);
        if (preview.lockBusy && wait.Stopped())
            return;
    }
    // Another program kept the library: Yes could only wait again.
    if (preview.lockBusy) {
        m_view.ShowMessage(MessageKind::Error, ERROR_CAPTION,
                           "The driver could not be created:\n" + preview.error +
                               "\n\nThe driver files are unchanged.");
        return;
    }
    if (preview.planned) {
        details = GenerationPreview(preview);
        const std::vector<ForeignLine>& foreign = preview.plan.foreignLines;
        if (!foreign.empty()) {
            question += AnyCopies(foreign) ? "\n\nThese lines inside the generated regions are not written back by "
                                             "ravel_tool; Yes replaces them:"
                                           : "\n\nThese lines inside the generated regions were not written by "
                                             "ravel_tool; Yes replaces them:";
            for (size_t i = 0; i < foreign.size() && i < FOREIGN_LINES_ASKED; ++i)
                question += "\n" + ForeignLineText(foreign[i]);
            if (foreign.size() > FOREIGN_LINES_ASKED)
                question += "\n... and " + std::to_string(foreign.size() - FOREIGN_LINES_ASKED) +
                            " more (see the details)";
        }
    } else {
        details = "The changes cannot be shown: " + preview.error + "\n";
    }
    // Lines that are all of IPs the library has and the list lacks can be
    // kept instead: the IPs go into the configuration, and generating then
    // writes those lines back.
    const std::vector<LibraryIp>& unlisted = preview.plan.libraryDifference.unlisted;
    const std::vector<ForeignLine>& found = preview.plan.foreignLines;
    const bool adoptable =
        preview.planned && !found.empty() && std::all_of(found.begin(), found.end(), [&](const ForeignLine& line) {
            return std::any_of(unlisted.begin(), unlisted.end(),
                               [&](const LibraryIp& ip) { return EqualNoCase(ip.name, line.unlistedIp); });
        });
    std::vector<LibraryIp> library;
    if (adoptable) {
        std::string names;
        for (const LibraryIp& ip : unlisted)
            names += (names.empty() ? "" : ", ") + ip.name;
        question += "\n\nThey are lines of IPs the driver library has and the configuration does not list (" + names +
                    "). \"" + ADOPT_ANSWER_LABEL + "\" adds them to the IP list of " +
                    m_session.Live().mcuName + ", saves the configuration and generates, keeping those lines.";
        library = preview.plan.libraryIps;
    }
    // The plan gives its file texts back before the question waits.
    std::vector<ForeignLine> foreign = std::move(preview.plan.foreignLines);
    preview = GenerationResult();
    const Answer answer = adoptable ? m_view.AskGenerateOrAdopt(QUESTION_CAPTION, question, details, ADOPT_ANSWER_LABEL)
                                    : m_view.Ask(QUESTION_CAPTION, question, false, details);
    if (answer == Answer::Yes) {
        m_agreedForeignLines = std::move(foreign);
        m_generateRequest = 1;
    } else if (answer == Answer::Adopt && adoptable) {
        m_adoptFrom = std::move(library);
        m_adoptRequest = 1;
        m_generateRequest = 1;
    }
}

void WindowController::OnSaveClicked()
{
    if (m_waiting)
        return;
    m_saveRequest = 1;
}

void WindowController::OnSelectAllClicked()
{
    if (m_syncing)
        return;
    if (m_waiting) {
        ShowSelectAll();
        return;
    }
    m_selectAll = NextSelectAllState(m_selectAll);
    ShowSelectAll();
    m_selectAllRequest = 1;
}

void WindowController::OnSeriesChanged(int index)
{
    if (m_syncing)
        return;
    if (m_waiting) {
        Syncing syncing(m_syncing);
        m_view.SelectSeries(m_mcuIndex);
        return;
    }
    m_mcuIndex = index;
    m_mcuChangeRequest = 1;
}

void WindowController::OnBrowseClicked()
{
    if (m_waiting)
        return;
    const std::string start = FolderFromText(m_view.FolderText());
    const std::string chosen = m_view.ChooseFolder("Select Path", start);
    if (chosen.empty())
        return;
    m_view.SetFolderText(WithTrailingSeparator(chosen));
}

std::string WindowController::DropRefusal(const std::vector<std::string>& paths) const
{
    if (paths.size() > 1) {
        const bool allFolders =
            std::all_of(paths.begin(), paths.end(), [](const std::string& path) { return IsDirectory(path); });
        return "Only one folder can be dropped onto Folder: " + std::to_string(paths.size()) +
               (allFolders ? " folders were dropped" : " items were dropped");
    }
    const std::string path = paths.empty() ? std::string() : paths.front();
    if (path.empty())
        return "Only a folder on this computer can be dropped onto Folder";
    if (IsDirectory(path))
        return std::string();
    return "Only a folder can be dropped onto Folder: " + path +
           (PathExists(path) ? " is a file" : " does not exist");
}

bool WindowController::OnFolderDragOver(const std::vector<std::string>& paths)
{
    const std::string refusal = DropRefusal(paths);
    if (!refusal.empty() && !m_waiting)
        ShowDropRefusal(refusal);
    return refusal.empty();
}

bool WindowController::OnFolderDropped(const std::vector<std::string>& paths)
{
    if (m_waiting)
        return false;
    // A refused drop leaves the Folder text as it was, and says why.
    const std::string refusal = DropRefusal(paths);
    if (!refusal.empty()) {
        ShowDropRefusal(refusal);
        return false;
    }
    m_view.SetFolderText(WithTrailingSeparator(paths.front()));
    m_dropRefusal.clear();
    ShowStatus(m_shownHint);
    return true;
}

void WindowController::ShowDropRefusal(const std::string& refusal)
{
    m_dropRefusal = refusal;
    m_refusedOnText = m_view.FolderText();
    ShowStatus(m_shownHint);
}

void WindowController::OnIpRowCheckChanged(int row, bool checked)
{
    if (m_syncing)
        return;
    const IpEntry* table = CurrentIpTable(m_session.Live());
    if (!table || row < 0 || row >= CurrentIpRowCount(m_session.Live()))
        return;
    // Nothing changes while a lock is waited for: the row shows its mark again.
    if (m_waiting) {
        Syncing syncing(m_syncing);
        m_view.ShowIpRow(row, table[row].checked != 0, table[row].available != 0);
        return;
    }
    // Only a change of the check mark is a toggle.
    if (checked != (table[row].checked != 0))
        ToggleIpRow(row);
}

void WindowController::OnIpRowToggle(int row)
{
    if (m_syncing || m_waiting)
        return;
    ToggleIpRow(row);
}

void WindowController::ToggleIpRow(int row)
{
    m_dirtyCheckDue = true;
    IpEntry* table = CurrentIpTable(m_session.Live());
    if (table && row >= 0 && row < CurrentIpRowCount(m_session.Live()) && row < static_cast<int>(m_rowNames.size())) {
        IpEntry& entry = table[row];
        if (entry.available) {
            ToggleIp(m_session.Live(), row, entry.checked ? 0 : 1);
            m_selectAll = SelectAllState(m_session.Live());
        }
        // For a greyed row this undoes the mark the user may have set.
        Syncing syncing(m_syncing);
        m_view.ShowIpRow(row, entry.checked != 0, entry.available != 0);
    }
    ShowSelectAll();
}

void WindowController::OnCloseRequested()
{
    // What asks to close the window first ends the wait it is in.
    if (m_waiting) {
        m_stopWaiting = true;
        return;
    }
    if (ConfirmClose())
        m_view.CloseWindow();
}

bool WindowController::ConfirmClose()
{
    // Judged afresh: an edit made since the last tick counts too.
    UpdateConfigFromControls();
    m_configDirty = m_session.IsConfigDirty();
    if (m_configDirty) {
        const Answer answer =
            m_view.Ask(QUESTION_CAPTION, "Option has changed, save it before close?", true, std::string());
        if (answer == Answer::Cancel)
            return false;
        if (answer == Answer::Yes && !SaveAndReport("\n\nThe window stays open."))
            return false;
    }
    ReleaseFileBuffers();
    return true;
}

bool WindowController::KeepWaiting(const std::string& waitingFor)
{
    if (!m_waiting) {
        m_waiting = true;
        m_view.ShowWaiting("Waiting for " + waitingFor + "; Escape or Close stops waiting");
    }
    m_view.PumpEvents();
    return !m_stopWaiting;
}

void WindowController::EndWaiting()
{
    if (!m_waiting)
        return;
    m_waiting = false;
    m_view.ShowWaiting(std::string());
}

void WindowController::OnAboutRequested()
{
    if (m_waiting)
        return;
    m_view.ShowAboutBox();
}

std::string WindowController::IpRowFacts(int row) const
{
    const DriverConfig& config = m_session.Live();
    const IpEntry* table = CurrentIpTable(config);
    if (!table || row < 0 || row >= CurrentIpRowCount(config))
        return std::string();
    const IpEntry& entry = table[row];
    const std::string current = config.mcus[config.mcuIndex].series;
    // Where else it is: the series its list of series names ("ALL" has
    // every IP, so it says nothing).
    std::string elsewhere;
    for (int m = 0; m < McuRowCount(config); ++m) {
        const char* series = config.mcus[m].series;
        if (m != config.mcuIndex && !EqualNoCase(series, "ALL") && IsIpAvailable(entry, series))
            elsewhere += (elsewhere.empty() ? "" : ", ") + std::string(series);
    }
    std::string text = std::string(entry.name) + ": " + (entry.available ? "available on " : "not on ") + current;
    text += elsewhere.empty() ? "; on no other series" : "; on " + elsewhere;
    if (!IsSelectedIp(entry))
        return text + "; not in the generated lists";
    int number = 0;
    for (int i = 0; i < row; ++i)
        number += IsSelectedIp(table[i]);
    return text + "; number " + std::to_string(number) + " in the generated lists";
}
