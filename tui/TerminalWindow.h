// The main window in a terminal (ncursesw): driver folder, MCU series and
// IP check list, Save and Generate, for machines without a display. Another
// view of WindowController, which holds every rule: this draws the controls,
// turns keys and mouse clicks into the controller's On... calls, runs the
// pump on the terminal library's input timeout and shows the boxes it is
// told to.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "window/WindowController.h"
#include "window/WindowView.h"

class ConfigSession;

class CTerminalWindow : public WindowView {
public:
    // Loads the session's configuration (the controller does); the screen
    // must be set up already (RunTerminalWindow).
    explicit CTerminalWindow(ConfigSession& session);
    ~CTerminalWindow() override;

    // Runs the window until it is closed.
    void Run();

private:
    enum class Focus { Folder, Browse, Mcu, SelectAll, IpList, Generate, Close, Save };
    // What a click on a region acts on.
    enum RegionKind {
        REGION_FOLDER,
        REGION_BROWSE,
        REGION_MCU,
        REGION_SELECT_ALL,
        REGION_ROW,
        REGION_ROW_BOX,
        REGION_GENERATE,
        REGION_CLOSE,
        REGION_SAVE,
        REGION_BOX_BUTTON,
        REGION_LIST_ENTRY,
        REGION_DETAILS,
    };
    // A place on the screen a mouse click acts on.
    struct Region {
        int layer;  // 0 the main window, n the n-th box over it
        int y, x, width;
        int kind;
        int index;
    };
    // One input event: a character, a key of the terminal library (KEY_...), or none.
    struct Input {
        bool key = false;   // a function key (KEY_...) rather than a character
        bool meta = false;  // with Alt (Escape before it)
        int code = 0;
    };
    struct Cursor {
        int y = -1, x = -1;
    };
    // A box over the window: it draws itself (and its click regions) and says where the cursor stands.
    using Overlay = std::function<Cursor(int layer)>;
    // Puts a box over the window for as long as it is open.
    class OverlayScope {
    public:
        OverlayScope(CTerminalWindow& window, Overlay overlay) : m_window(window)
        {
            m_window.m_overlays.push_back(std::move(overlay));
            m_window.m_dirty = true;
        }
        ~OverlayScope()
        {
            m_window.m_overlays.pop_back();
            m_window.m_dirty = true;
        }
        OverlayScope(const OverlayScope&) = delete;
        OverlayScope& operator=(const OverlayScope&) = delete;

    private:
        CTerminalWindow& m_window;
    };

    // ---- the main window
    void Redraw(bool force = false);
    Cursor DrawMain();
    void DrawFolder(int y, int x, int width, Cursor& cursor);
    void DrawList(int top, int left, int width, int height, Cursor& cursor);
    void DrawButton(int y, int x, const char* label, bool enabled, Focus focus, Cursor& cursor);
    void HandleMainInput(const Input& input);
    void HandleFolderKey(const Input& input);
    void HandleListKey(const Input& input);
    bool HandleAccelerator(const Input& input);
    void HandleMouse();
    void Press(Focus control);
    void MoveFocus(int step);
    void FocusEnabled();
    bool Enabled(Focus control) const;
    void MoveHighlight(int row);
    void ToggleHighlighted();
    void CompleteFolder(bool repeated);
    void StartSearch();
    void SearchNext();
    bool FindFrom(int start, const std::string& text, bool includeStart);
    void OpenSeriesList();
    void Suspend();
    void SetStatus(const std::string& text);

    // ---- input and the pump
    // Waits for the next input, running the pump's ticks meanwhile.
    Input NextInput();
    // The input waiting now, if any (a zero timeout).
    bool PendingInput(Input* input);
    bool ReadInput(int timeoutMs, Input* input);
    void TickIfDue();
    int MillisecondsToTick() const;
    // Regions hit by the click just read (of the top layer only); false when none.
    bool ClickedRegion(Region* hit, bool* doubleClick);

    // ---- boxes
    // A box with text, an optional scrollable pane of details and a row of buttons
    // (each with its key letter); the index of the chosen button. Escape chooses `escape`;
    // `closeAfterMs` closes the box by itself with `escape`.
    int RunBox(const std::string& caption, const std::string& text, const std::string& details,
               const std::vector<std::pair<std::string, char>>& buttons, int initial, int escape,
               unsigned int closeAfterMs = 0);
    // A list to pick from; the chosen index, or -1 for Escape.
    int RunList(const std::string& caption, const std::string& header, const std::vector<std::string>& entries,
                int initial);
    Cursor DrawBoxFrame(int layer, int top, int left, int height, int width, const std::string& caption);

    // ---- drawing helpers
    void Put(int y, int x, const std::string& text, int width, unsigned attributes = 0, bool pad = false);
    void PutWide(int y, int x, const std::wstring& text, int width, unsigned attributes = 0, bool pad = false);
    void Frame(int top, int left, int height, int width);
    void HorizontalLine(int y, int x, int width);
    void AddRegion(int layer, int y, int x, int width, int kind, int index);
    unsigned Dim() const;
    const char* Mark(bool checked, bool available) const;

    // WindowView
    std::string FolderText() const override;
    void SetFolderText(const std::string& text) override;
    void ShowFolderProblem(const std::string& reason) override;
    void SetFolderPlaceholder(const std::string& text) override;
    void FillSeries(const std::vector<std::string>& entries) override;
    void SelectSeries(int index) override;
    void FillIpRows(const std::vector<std::string>& names) override;
    void ShowIpRow(int row, bool checked, bool available) override;
    void ShowSelectAll(int state) override;
    void EnableButtons(bool save, bool generate) override;
    void ShowGenerateHint(const std::string& reason) override;
    void ShowStatus(const std::string& text) override;
    void ShowConfigFile(const std::string& path, const std::string& note) override;
    void StartPumpTimer(int intervalMs) override;
    Answer Ask(const std::string& caption, const std::string& text, bool withCancel,
               const std::string& details) override;
    Answer AskGenerateOrAdopt(const std::string& caption, const std::string& text, const std::string& details,
                              const std::string& adoptLabel) override;
    Answer AskOverwriteOrReload(const std::string& caption, const std::string& text) override;
    void ShowMessage(MessageKind kind, const std::string& caption, const std::string& text) override;
    void ShowInformationDialog(const std::string& text, unsigned int elapseMs) override;
    void ShowAboutBox() override;
    std::string ChooseFolder(const std::string& title, const std::string& start) override;
    void ShowWaiting(const std::string& text) override;
    void PumpEvents() override;
    void CloseWindow() override;

    // First: the configuration is loaded before anything is shown.
    WindowController m_controller;

    // What the controls show.
    std::string m_folder;
    size_t m_folderCursor = 0;  // byte offset into m_folder, at a character's start
    int m_folderScroll = 0;     // first character shown
    std::string m_folderPlaceholder;
    std::string m_folderProblem;
    std::vector<std::string> m_series;
    int m_seriesSelected = -1;
    struct Row {
        std::string name;
        bool checked = false;
        bool available = true;
    };
    std::vector<Row> m_rows;
    int m_highlight = 0;
    int m_listTop = 0;
    int m_listHeight = 1;
    int m_selectAll = 0;
    bool m_saveEnabled = false;
    bool m_generateEnabled = false;
    std::string m_windowStatus;  // the window logic's status line: why Generate is off
    std::string m_configPath;
    std::string m_configNote;
    std::string m_waiting;
    std::string m_status;  // a passing note (search, completion); cleared by the next key
    Focus m_focus = Focus::IpList;
    bool m_closed = false;

    // Searching the IP list by name: the text typed so far and the row it started from.
    bool m_searching = false;
    std::string m_search;
    std::string m_lastSearch;
    int m_searchOrigin = 0;
    // The last key was a Tab in the Folder edit that listed the completions.
    bool m_completionListed = false;

    // The form the terminal takes: colours and line drawing, or plain ASCII.
    bool m_plain = false;

    // The pump: its period, and when the next tick is due.
    int m_pumpIntervalMs = 0;
    std::chrono::steady_clock::time_point m_nextTick;

    std::vector<Overlay> m_overlays;
    std::vector<Region> m_regions;
    bool m_dirty = true;
};

// Standard input and output are a terminal, which the window can take over.
bool HaveTerminal();

// Opens the terminal window on the terminal of standard input and output and
// runs it until it is closed. False, saying why, when the terminal library
// cannot drive the terminal.
bool RunTerminalWindow(ConfigSession& session, std::string* error);
