// The main window's logic, without a toolkit: the 50 ms command pump and its
// request flags, the enable rules of the buttons, the Select All cycle, the
// MCU change, saving, generating and the close decision, the load problems
// and the Folder text. It edits the live configuration and talks to the
// window only through WindowView; a view calls the On... entry points on the
// user's actions and OnTimer on every pump timer tick.
#pragma once

#include <string>
#include <vector>

#include "config/DriverConfig.h"
#include "generator/GenerationWarning.h"
#include "generator/LibraryIps.h"
#include "window/WindowView.h"

class ConfigSession;

constexpr int PUMP_INTERVAL_MS = 50;
// Ticks after which the buttons compare the configuration records again even
// though the window changed nothing (one second).
constexpr int DIRTY_RECHECK_TICKS = 20;
// How long the information dialog after a generation stays up.
constexpr unsigned int INFO_DIALOG_MS = 1000;

// The generate question's third answer, offered when the lines a generation would replace are those of
// IPs the library has and the configuration does not list.
constexpr char ADOPT_ANSWER_LABEL[] = "Add to configuration and Generate";

// What the empty Folder edit shows, and why Generate is off while it is empty.
constexpr char FOLDER_PLACEHOLDER[] = "Choose the driver library folder";

// The Select All box's state after a click: unchecked -> checked -> indeterminate -> unchecked.
int NextSelectAllState(int state);

// The folder with exactly one trailing separator, in the host's spelling (an empty text stays empty).
std::string WithTrailingSeparator(const std::string& folder);

class WindowController {
public:
    // Loads the session's configuration; the view's controls need not exist
    // yet. The session outlives the controller.
    WindowController(WindowView& view, ConfigSession& session);
    ~WindowController();
    WindowController(const WindowController&) = delete;
    WindowController& operator=(const WindowController&) = delete;

    // The view's controls exist: fills the lists and shows the configuration.
    void OnInitDialog();
    // The window is on screen (call it after the show has been handled, so
    // that boxes have the window as their owner): starts the pump timer, and
    // shows the load problems the first time.
    void OnShown();
    // One run of the command pump, as a timer tick runs it.
    void OnTimer();

    // The user changed the check mark of `row` to `checked` (a click on its box, Space).
    void OnIpRowCheckChanged(int row, bool checked);
    // The user asked to toggle `row` (a double click; Space where the list does not tick by itself).
    void OnIpRowToggle(int row);
    // The Select All box was clicked; the box shows what this decides.
    void OnSelectAllClicked();
    // The user selected entry `index` of the MCU Type list.
    void OnSeriesChanged(int index);
    void OnSaveClicked();
    // Generate configuration (also Enter): asks, with a preview and the lines inside the regions that
    // the tool did not write, and raises the request on Yes (which replaces those lines).
    void OnGenerateClicked();
    // The "..." button: runs the folder chooser and takes its choice.
    void OnBrowseClicked();
    // Why a drop of these paths onto the Folder edit would not be taken (one line); empty when it would
    // (exactly one folder). A view passes an empty path for an item that is not a local file.
    std::string DropRefusal(const std::vector<std::string>& paths) const;
    bool AcceptsDrop(const std::vector<std::string>& paths) const { return DropRefusal(paths).empty(); }
    bool AcceptsDrop(const std::string& path) const { return AcceptsDrop(std::vector<std::string>{path}); }
    // A drag of these paths is over the Folder edit: whether a drop would be taken; when not, the
    // status line says why.
    bool OnFolderDragOver(const std::vector<std::string>& paths);
    // These paths were dropped onto the Folder edit; true when taken, else the status line says why.
    bool OnFolderDropped(const std::vector<std::string>& paths);
    bool OnFolderDropped(const std::string& path) { return OnFolderDropped(std::vector<std::string>{path}); }
    // The close button, Escape or the window's close box: closes the window
    // unless the user chose to stay. While a lock is waited for, it stops
    // the wait instead (the window stays).
    void OnCloseRequested();
    void OnAboutRequested();

    // Marks a pump run as in progress, as a nested modal loop sees it:
    // ticks meanwhile return at once.
    void HoldPump(bool held) { m_pumpBusy = held; }

    // Another program holds a lock this window waits for.
    bool Waiting() const { return m_waiting; }

    // Why loading the configuration at start-up failed; empty when it did not.
    const std::string& LoadError() const { return m_loadError; }

    // The facts of the IP on `row` of the list, in one line: whether it is
    // available on the current series, the other series it is available on,
    // and its number in the generated lists; empty for no such row.
    std::string IpRowFacts(int row) const;
    // The Folder text as a folder: a relative text is taken against the configuration file's folder.
    std::string FolderFromText(const std::string& text) const;

private:
    // A stretch of work that may wait for a lock (see WindowController.cpp).
    class WaitScope;

    void FillIpList();
    void UpdateControlsFromConfig();
    void UpdateIpChecks();
    void UpdateConfigFromControls();
    void ShowSelectAll();
    void ToggleIpRow(int row);

    void DoMcuChange();
    void DoSave();
    void DoSelectAll();
    void DoGenerate();
    // Adds the IPs the question's Adopt answer named to the configuration
    // and saves it; false when that failed (and was shown).
    bool DoAdopt();
    // Shows why the current series cannot be generated, if it cannot: its IP
    // list in the file holds IPs the configuration could not hold.
    bool RefuseGeneration();
    void ShowLoadProblems();
    // Shows the file in use and where it is kept.
    void ShowConfigFile();
    // Saves the configuration and shows what went wrong (the error box adds
    // `afterError`) or what was noticed. A file that another program changed
    // since it was loaded or saved here is overwritten only when the user
    // says so. True when it was saved.
    bool SaveAndReport(const std::string& afterError);
    void UpdateButtons();
    // Why Generate is off; empty when it is on.
    std::string GenerateHint() const;
    // Shows the status line: a drop's refusal, else why Generate is off.
    void ShowStatus(const std::string& hint);
    // Shows why a drop is not taken until the Folder text changes.
    void ShowDropRefusal(const std::string& refusal);
    // Takes the configuration file's values in place of the window's.
    void Reload();
    bool ConfirmClose();
    // Called while a lock is waited for, with what holds it: shows the wait,
    // runs the window's events, and says whether to wait on.
    bool KeepWaiting(const std::string& waitingFor);
    // Ends the wait that KeepWaiting shows, if one is shown.
    void EndWaiting();

    WindowView& m_view;
    ConfigSession& m_session;
    // The pump timer has not been started for this window yet.
    bool m_timerPending = true;
    bool m_pumpBusy = false;
    int m_selectAll = 0;  // 0 unchecked, 1 checked, 2 indeterminate, as the box shows it
    int m_mcuIndex = -1;  // the MCU Type list's selection; -1: none
    int m_seriesCount = 0;
    std::vector<std::string> m_rowNames;  // what the IP list's rows show
    int m_selectAllRequest = 0;
    int m_configDirty = 0;
    int m_saveRequest = 0;
    int m_generateRequest = 0;
    // The lines inside the regions not written by the tool that the user
    // agreed to replace when answering Yes; the generation replaces no other.
    std::vector<ForeignLine> m_agreedForeignLines;
    // The library's IPs as the question's preview found them, when its
    // answer was Adopt: those the list lacks are added before generating.
    std::vector<LibraryIp> m_adoptFrom;
    int m_adoptRequest = 0;
    int m_mcuChangeRequest = 0;
    // Set while this object changes the view: the change events that come
    // back are the window's own, not the user's.
    bool m_syncing = false;
    // The Folder edit holds a path too long for the configuration, and which.
    bool m_folderRefused = false;
    std::string m_refusedFolder;
    std::string m_refusalText;
    // The Generate hint the view shows.
    std::string m_shownHint;
    bool m_hintShown = false;
    // Why the last drop was not taken, and the Folder text it was refused on; the status line shows the
    // refusal until that text changes.
    std::string m_dropRefusal;
    std::string m_refusedOnText;
    std::string m_shownStatus;
    bool m_statusShown = false;
    // The configuration file's folder, against which a relative Folder text is taken.
    std::string m_configFolder;
    // Comparing the two configuration records is the costliest step of a
    // tick, and their difference only changes when the window changes the
    // live one or saves it: the buttons compare again after such a change,
    // and otherwise once a second, for changes made elsewhere.
    bool m_dirtyCheckDue = true;
    int m_ticksSinceDirtyCheck = 0;
    std::string m_loadError;
    bool m_loadNotUnderstood = false;
    std::string m_loadWarnings;  // one "\n<line>" per warning
    bool m_loadProblemsShown = false;
    // A lock is waited for (its holder is shown), and whether the user asked
    // to stop waiting.
    bool m_waiting = false;
    bool m_stopWaiting = false;
};
