// What the window logic needs of a window, whatever the toolkit: controls to
// show and read, boxes to ask and tell. A view holds no rules; it forwards
// the user's actions to the WindowController and does what it is told.
// Texts are UTF-8.
#pragma once

#include <string>
#include <vector>

// Adopt: the generate question's third answer (see AskGenerateOrAdopt).
enum class Answer { Yes, No, Cancel, Reload, Adopt };
enum class MessageKind { Error, Warning, Information };

// The Reload button of the changed-on-disk question (AskOverwriteOrReload), with its mnemonic.
constexpr char RELOAD_ANSWER_TEXT[] = "&Reload and discard changes";

class WindowView {
public:
    virtual ~WindowView() = default;

    // The Folder edit's text as it stands now.
    virtual std::string FolderText() const = 0;
    // Replaces the Folder edit's text.
    virtual void SetFolderText(const std::string& text) = 0;
    // Why the Folder text is not taken (shown on the edit, e.g. as a tool tip); empty: nothing wrong.
    virtual void ShowFolderProblem(const std::string& reason) = 0;
    // The grey text the empty Folder edit shows.
    virtual void SetFolderPlaceholder(const std::string& text) = 0;

    // Fills the MCU Type list with these entries, in order, nothing selected.
    virtual void FillSeries(const std::vector<std::string>& entries) = 0;
    // Selects entry `index` of the MCU Type list; -1 selects none.
    virtual void SelectSeries(int index) = 0;

    // Replaces the IP list's rows by rows of these names, unticked.
    virtual void FillIpRows(const std::vector<std::string>& names) = 0;
    // Shows row `row` ticked or not, and greyed (the user cannot tick it) when not available.
    virtual void ShowIpRow(int row, bool checked, bool available) = 0;

    // Shows the Select All box: 0 unchecked, 1 checked, 2 indeterminate.
    virtual void ShowSelectAll(int state) = 0;
    // Enables or disables the Save Config File and Generate configuration buttons.
    virtual void EnableButtons(bool save, bool generate) = 0;
    // Why Generate configuration is disabled (shown on the button, e.g. as a tool tip); empty: it is not.
    virtual void ShowGenerateHint(const std::string& reason) = 0;
    // The window's status line, in sight without a mouse: why Generate configuration is off, or why a
    // drop onto the Folder edit was not taken; empty: nothing to say. A view without one shows nothing.
    virtual void ShowStatus(const std::string& text) { (void)text; }

    // Shows which configuration file the window works on (the full path;
    // empty when there is none), and a short note on where it is kept
    // (empty when there is nothing to say), e.g. in a line of the window.
    virtual void ShowConfigFile(const std::string& path, const std::string& note) = 0;

    // Starts the timer that calls WindowController::OnTimer every `intervalMs`.
    virtual void StartPumpTimer(int intervalMs) = 0;

    // Asks a question with Yes and No (and Cancel when `withCancel`); `details` is an expandable text,
    // shown in a fixed-width font. A box closed without a button answers Cancel (No without Cancel).
    virtual Answer Ask(const std::string& caption, const std::string& text, bool withCancel,
                       const std::string& details) = 0;
    // The generate question when the lines it would replace are those of IPs the library has and the
    // configuration lacks: Yes (replace them), `adoptLabel` (Adopt: add those IPs to the configuration,
    // then generate; the default) and No, which a box closed without a button answers. A view without a
    // third button asks Yes or No.
    virtual Answer AskGenerateOrAdopt(const std::string& caption, const std::string& text, const std::string& details,
                                      const std::string& adoptLabel)
    {
        (void)adoptLabel;
        return Ask(caption, text, false, details);
    }
    // Asks whether to overwrite a file that changed on disk: Yes overwrites, Reload (its button says
    // RELOAD_ANSWER_TEXT) takes the file's values, No (the default, also a box closed without a button)
    // leaves both as they are.
    virtual Answer AskOverwriteOrReload(const std::string& caption, const std::string& text) = 0;
    // Shows a message with an OK button until the user closes it.
    virtual void ShowMessage(MessageKind kind, const std::string& caption, const std::string& text) = 0;
    // Shows the information dialog, which closes itself after `elapseMs`; returns once it has closed.
    virtual void ShowInformationDialog(const std::string& text, unsigned int elapseMs) = 0;
    // Shows the about box modally.
    virtual void ShowAboutBox() = 0;
    // Runs the folder chooser titled `title`, opened at `start`; the chosen folder, or empty for a cancel.
    virtual std::string ChooseFolder(const std::string& title, const std::string& start) = 0;

    // While the window waits for another program to let go of a lock: shows `text` and a busy cursor,
    // and keeps the controls from taking input, except what asks to close the window (Close, Escape,
    // the close box), which then stops the wait (OnCloseRequested). An empty text ends it.
    virtual void ShowWaiting(const std::string& text) = 0;
    // Handles the events that have come in (input, painting, timers) and returns: the window logic calls
    // it while it waits, so that the window stays responsive.
    virtual void PumpEvents() = 0;

    // Ends the window (the decision has been made).
    virtual void CloseWindow() = 0;
};
