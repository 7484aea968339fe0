/*
 * Draws the configuration window with curses and turns keys, clicks and timer ticks into calls of
 * the controller, which holds a reference to the window. Run takes one input at a time from
 * NextInput, which runs a due tick, redraws and then sleeps until a key or the next tick, and
 * hands it to HandleMainInput. Methods that change what is shown set m_dirty, and Redraw then
 * paints the screen and rebuilds the click regions in the same pass, so that both match.
 * RunTerminalWindow sets the locale and starts curses before it makes the window, because the
 * constructor asks both.
 */
#include "tui/TerminalWindow.h"

#include <curses.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <langinfo.h>
#include <system_error>

#include "platform/Platform.h"
#include "tui/TerminalText.h"

namespace {

using Clock = std::chrono::steady_clock;

// Below this the controls do not fit; the window says so instead.
constexpr int MIN_COLUMNS = 60;
constexpr int MIN_LINES = 20;

// Colour pairs, where the terminal has colours (on its own background).
constexpr short PAIR_TICK = 1;
constexpr short PAIR_ALERT = 2;

// The window's own texts.
const char WINDOW_TITLE[] = "ravel_cfg v1.00";
const char CONFIG_FILE_LABEL[] = "Configuration file";

// Ctrl with a letter sends the letter's place in the alphabet: C is the 3rd and gives 3, S is the
// 19th and gives 19.
constexpr int KEY_CTRL_C = 3;
constexpr int KEY_CTRL_L = 12;
constexpr int KEY_CTRL_S = 19;
constexpr int KEY_CTRL_U = 21;
constexpr int KEY_CTRL_Z = 26;
constexpr int KEY_ESCAPE = 27;

bool IsEnter(int code)
{
    // With nonl() the Enter key arrives as '\r'; '\n' is what Ctrl-J sends.
    return code == '\n' || code == '\r';
}

bool IsBackspace(int code, bool key)
{
    // Key codes and characters share one range of numbers, so the flag has to tell them apart: in
    // ncurses KEY_BACKSPACE is 263, which is also the letter U+0107. As a character, Backspace
    // comes as 127 or 8, depending on the terminal.
    return (key && code == KEY_BACKSPACE) || (!key && (code == 127 || code == 8));
}

// The folders in `folder`, sorted, without the hidden ones unless `hidden`.
std::vector<std::string> SubFolders(const std::string& folder, bool hidden)
{
    std::vector<std::string> names;
    std::error_code error;
    // The forms that take an error code keep a folder that cannot be read from throwing: the loop
    // then ends, and what was found so far is returned.
    std::filesystem::directory_iterator it(folder.empty() ? "." : folder,
                                           std::filesystem::directory_options::skip_permission_denied, error);
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        std::error_code kind;
        // Through links, as the system opens them.
        if (!it->is_directory(kind))
            continue;
        std::string name = it->path().filename().string();
        if (!hidden && !name.empty() && name[0] == '.')
            continue;
        names.push_back(std::move(name));
    }
    // The system gives the entries in no set order; sorted, the choices that Tab lists stay in the
    // same place.
    std::sort(names.begin(), names.end());
    return names;
}

// Compares bytes and shortens the first name against each of the others: "build" and "bundle"
// leave "bu". No names give an empty text.
std::string CommonStart(const std::vector<std::string>& names)
{
    if (names.empty())
        return std::string();
    std::string common = names.front();
    for (const std::string& name : names) {
        size_t n = 0;
        while (n < common.size() && n < name.size() && common[n] == name[n])
            ++n;
        common.resize(n);
    }
    // Never half a character.
    while (!common.empty() && (static_cast<unsigned char>(common.back()) & 0xC0) == 0x80)
        common.pop_back();
    // The names "é" (C3 A9) and "è" (C3 A8) share the byte C3, which is no character alone and is
    // dropped here.
    if (!common.empty() && static_cast<unsigned char>(common.back()) >= 0xC0)
        common.pop_back();
    return common;
}

}  // namespace

CTerminalWindow::CTerminalWindow(ConfigSession& session) : m_controller(*this, session)
{
    // An empty NO_COLOR counts as not set. has_colors() needs a started terminal and nl_langinfo()
    // the locale from setlocale(), so the window must be made after both.
    const char* noColor = std::getenv("NO_COLOR");
    const char* term = std::getenv("TERM");
    const std::string termName = term ? term : "";
    // Plain ASCII and no colour where the terminal has no colours, where the
    // user asked for none, on the Linux console (whose font has few of the
    // line-drawing characters) and where the locale's texts are not UTF-8.
    m_plain = (noColor && *noColor) || !has_colors() || termName == "linux" || termName.rfind("vt", 0) == 0 ||
              std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0;
    if (!m_plain) {
        start_color();
        // Makes -1 in init_pair mean the terminal's own background, so it has to come between
        // start_color and the pairs.
        use_default_colors();
        init_pair(PAIR_TICK, COLOR_GREEN, -1);
        init_pair(PAIR_ALERT, COLOR_RED, -1);
    }
    // Called in the body, where the window's members exist and m_plain is settled, since the
    // controller may call back on the window.
    m_controller.OnInitDialog();
}

CTerminalWindow::~CTerminalWindow() = default;

void CTerminalWindow::Run()
{
    // The window is painted once before OnShown, so whatever that call does or asks happens with
    // the window on the screen. m_closed is looked at between inputs, so a handler that closes the
    // window still runs to its end.
    Redraw(true);
    m_controller.OnShown();
    while (!m_closed)
        HandleMainInput(NextInput());
}

// ---- input and the pump -------------------------------------------------------

bool CTerminalWindow::ReadInput(int timeoutMs, Input* input)
{
    wtimeout(stdscr, timeoutMs);
    wint_t c = 0;
    const int got = wget_wch(stdscr, &c);
    if (got == ERR)
        return false;
    *input = Input();
    // wget_wch tells a function key from a character by its result, not by the code, so the flag
    // must travel with the code to wherever it is compared.
    input->key = got == KEY_CODE_YES;
    input->code = static_cast<int>(c);
    if (!input->key && input->code == KEY_ESCAPE) {
        // Escape and a character at once: Alt with that character.
        wtimeout(stdscr, 0);
        wint_t next = 0;
        const int more = wget_wch(stdscr, &next);
        // A second Escape is not taken as Alt; it is dropped, and two Escapes in quick succession
        // count as one.
        if (more == OK && next != KEY_ESCAPE) {
            input->meta = true;
            input->code = static_cast<int>(next);
        } else if (more == KEY_CODE_YES) {
            unget_wch(static_cast<wchar_t>(next));
        }
    }
    return true;
}

bool CTerminalWindow::PendingInput(Input* input)
{
    return ReadInput(0, input);
}

// The result goes to ReadInput as its timeout: -1 waits for a key without limit when no timer
// runs, and an overdue tick gives 0. With 0.4 ms left it gives 1.
int CTerminalWindow::MillisecondsToTick() const
{
    if (m_pumpIntervalMs <= 0)
        return -1;
    // Rounded up: a timeout of 0 for the last fraction of a millisecond would spin.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(m_nextTick - Clock::now()).count();
    return static_cast<int>(std::max<long long>(0, left));
}

void CTerminalWindow::TickIfDue()
{
    if (m_pumpIntervalMs <= 0)
        return;
    const auto now = Clock::now();
    if (now < m_nextTick)
        return;
    // Counted from the planned time, so ticks do not drift; a tick that comes more than a period
    // late starts afresh and missed ones are not made up. With a period of 100 due at 1000, a call
    // at 1030 plans 1100 and a call at 1250 plans 1350.
    m_nextTick += std::chrono::milliseconds(m_pumpIntervalMs);
    if (m_nextTick <= now)
        m_nextTick = now + std::chrono::milliseconds(m_pumpIntervalMs);
    // The next tick is planned before this call, so a timer that OnTimer restarts keeps its new
    // time, and input read inside OnTimer does not find the same tick still due.
    m_controller.OnTimer();
    FocusEnabled();
}

CTerminalWindow::Input CTerminalWindow::NextInput()
{
    for (;;) {
        // The tick goes before the redraw, so that what it changed is on the screen before the
        // process sleeps.
        TickIfDue();
        Redraw();
        Input input;
        // The input's timeout is the pump's period: between keys the process
        // sleeps until the next tick.
        if (ReadInput(MillisecondsToTick(), &input))
            return input;
    }
}

// Takes the waiting mouse event off the queue and looks for the region under it. False means no
// event, another button, or a place where nothing can be clicked.
bool CTerminalWindow::ClickedRegion(Region* hit, bool* doubleClick)
{
    MEVENT event{};
    if (getmouse(&event) != OK)
        return false;
    if (!(event.bstate & (BUTTON1_CLICKED | BUTTON1_DOUBLE_CLICKED | BUTTON1_PRESSED | BUTTON1_RELEASED)))
        return false;
    *doubleClick = (event.bstate & BUTTON1_DOUBLE_CLICKED) != 0;
    // The main window is layer 0 and overlays count from 1, so their number is the topmost layer.
    // A click beside an open overlay thus does not reach the controls under it.
    const int layer = static_cast<int>(m_overlays.size());
    for (const Region& region : m_regions) {
        if (region.layer == layer && region.y == event.y && event.x >= region.x &&
            event.x < region.x + region.width) {
            *hit = region;
            hit->x = event.x;  // where in the region
            return true;
        }
    }
    return false;
}

// ---- drawing -------------------------------------------------------------------

unsigned CTerminalWindow::Dim() const
{
    // Without the attribute, "[-]" and the round brackets of a button still show that a control is
    // off.
    return m_plain ? 0 : A_DIM;
}

const char* CTerminalWindow::Mark(bool checked, bool available) const
{
    // Availability goes first: a row that is ticked but not available shows "[-]", not "[x]".
    return !available ? "[-]" : checked ? "[x]" : "[ ]";
}

// Writes at most `width` columns, cut at the screen's right edge; a start outside the screen
// writes nothing. With `pad` the rest is filled with blanks, so that a reversed or underlined
// field has its full width.
void CTerminalWindow::PutWide(int y, int x, const std::wstring& text, int width, unsigned attributes, bool pad)
{
    if (width <= 0 || y < 0 || y >= LINES || x < 0 || x >= COLS)
        return;
    width = std::min(width, COLS - x);
    std::wstring shown;
    // A tab or a line end written as it is would move the cursor and break the layout. The "?"
    // takes the one column that CharColumns counts for them.
    for (wchar_t c : FitColumns(text, width))
        shown.push_back(c < L' ' || c == 0x7F ? L'?' : c);
    if (pad)
        shown.append(static_cast<size_t>(width - TextColumns(shown)), L' ');
    attron(attributes);
    mvaddnwstr(y, x, shown.c_str(), static_cast<int>(shown.size()));
    attroff(attributes);
}

void CTerminalWindow::Put(int y, int x, const std::string& text, int width, unsigned attributes, bool pad)
{
    PutWide(y, x, WideFromUtf8(text), width, attributes, pad);
}

void CTerminalWindow::HorizontalLine(int y, int x, int width)
{
    if (m_plain)
        mvhline(y, x, '-', width);
    else
        mvhline(y, x, ACS_HLINE, width);
}

void CTerminalWindow::Frame(int top, int left, int height, int width)
{
    const int bottom = top + height - 1;
    const int right = left + width - 1;
    if (m_plain) {
        mvhline(top, left + 1, '-', width - 2);
        mvhline(bottom, left + 1, '-', width - 2);
        mvvline(top + 1, left, '|', height - 2);
        mvvline(top + 1, right, '|', height - 2);
        mvaddch(top, left, '+');
        mvaddch(top, right, '+');
        mvaddch(bottom, left, '+');
        mvaddch(bottom, right, '+');
        return;
    }
    mvhline(top, left + 1, ACS_HLINE, width - 2);
    mvhline(bottom, left + 1, ACS_HLINE, width - 2);
    mvvline(top + 1, left, ACS_VLINE, height - 2);
    mvvline(top + 1, right, ACS_VLINE, height - 2);
    mvaddch(top, left, ACS_ULCORNER);
    mvaddch(top, right, ACS_URCORNER);
    mvaddch(bottom, left, ACS_LLCORNER);
    mvaddch(bottom, right, ACS_LRCORNER);
}

// Called while a control is drawn, with the same place and width; Redraw empties the list before
// each pass, so a region lasts as long as the picture it belongs to.
void CTerminalWindow::AddRegion(int layer, int y, int x, int width, int kind, int index)
{
    m_regions.push_back({layer, y, x, width, kind, index});
}

void CTerminalWindow::Redraw(bool force)
{
    if (!m_dirty && !force)
        return;
    // Cleared before drawing, so that a change marked while the window is drawn brings another
    // redraw instead of being lost.
    m_dirty = false;
    m_regions.clear();
    // Overlays are painted over the main window from the lowest up, and each returns its own
    // cursor; the last one wins, which is the topmost. Overlay 0 draws as layer 1, the number that
    // ClickedRegion compares.
    Cursor cursor = DrawMain();
    for (size_t i = 0; i < m_overlays.size(); ++i)
        cursor = m_overlays[i](static_cast<int>(i) + 1);
    // The terminal's cursor stays on what has the focus, so that screen
    // readers and braille displays follow it.
    if (cursor.y >= 0 && cursor.x >= 0) {
        curs_set(1);
        // Must come last before refresh(), which leaves the terminal's cursor where this puts it.
        // The limit keeps a cursor that stands after a full line on the screen.
        move(cursor.y, std::min(cursor.x, COLS - 1));
    } else {
        curs_set(0);
    }
    refresh();
}

void CTerminalWindow::DrawButton(int y, int x, const char* label, bool enabled, Focus focus, Cursor& cursor)
{
    // Off: in brackets of its own, so that it reads as off without colours too.
    const std::string text = enabled ? std::string("<") + label + ">" : std::string("(") + label + ")";
    unsigned attributes = enabled ? 0 : Dim();
    if (m_focus == focus) {
        attributes |= A_REVERSE;
        // The cursor stands on the first letter of the label, not on the bracket.
        cursor = {y, x + 1};
    }
    Put(y, x, text, COLS - x, attributes);
    const int kind = focus == Focus::Browse     ? REGION_BROWSE
                     : focus == Focus::Generate ? REGION_GENERATE
                     : focus == Focus::Close    ? REGION_CLOSE
                                                : REGION_SAVE;
    // Both kinds of brackets take one column, so the region is the same for a button that is on or
    // off. A click on one that is off is sorted out in Press. The size in bytes serves as the
    // width because the labels are ASCII.
    AddRegion(0, y, x, static_cast<int>(text.size()), kind, 0);
}

void CTerminalWindow::DrawFolder(int y, int x, int width, Cursor& cursor)
{
    const bool focused = m_focus == Focus::Folder;
    // Added before the early return below, so that the empty field with its placeholder can be
    // clicked too.
    AddRegion(0, y, x, width, REGION_FOLDER, 0);
    if (m_folder.empty()) {
        const std::string placeholder = m_plain ? "<" + m_folderPlaceholder + ">" : m_folderPlaceholder;
        Put(y, x, placeholder, width, A_UNDERLINE | Dim(), true);
        if (focused)
            cursor = {y, x};
        return;
    }
    const std::wstring wide = WideFromUtf8(m_folder);
    // m_folderCursor is a byte offset, while scrolling counts characters: decoding the part before
    // the cursor gives the cursor's character index.
    const int at = static_cast<int>(WideFromUtf8(m_folder.substr(0, m_folderCursor)).size());
    // Brings the view back when the cursor went left of it, and keeps the start within the text
    // after it got shorter.
    m_folderScroll = std::min(m_folderScroll, at);
    // Scrolls until the text before the cursor leaves a column free for the cursor itself. With 12
    // ASCII characters before the cursor and a width of 10 the scroll becomes 3, which puts the
    // cursor in the last column.
    while (m_folderScroll < at &&
           TextColumns(std::wstring_view(wide).substr(m_folderScroll, at - m_folderScroll)) >= width)
        ++m_folderScroll;
    PutWide(y, x, wide.substr(m_folderScroll), width, A_UNDERLINE, true);
    if (focused)
        cursor = {y, x + TextColumns(std::wstring_view(wide).substr(m_folderScroll, at - m_folderScroll))};
}

void CTerminalWindow::DrawList(int top, int left, int width, int height, Cursor& cursor)
{
    Frame(top, left, height, width);
    // The two frame lines do not hold rows. HandleListKey uses this height as the page size, so it
    // follows the screen.
    m_listHeight = std::max(1, height - 2);
    const int rows = static_cast<int>(m_rows.size());
    // The list may have become shorter since the last drawing; for an empty list the highlight is
    // 0.
    m_highlight = std::clamp(m_highlight, 0, std::max(0, rows - 1));
    if (m_highlight < m_listTop)
        m_listTop = m_highlight;
    // Scrolls just far enough to show the highlight on the last line: highlight 12 with 10 lines
    // gives a top of 3, rows 3 to 12.
    if (m_highlight >= m_listTop + m_listHeight)
        m_listTop = m_highlight - m_listHeight + 1;
    // Keeps the lines filled when the list got shorter or the screen taller, instead of leaving
    // blanks below the last row.
    m_listTop = std::clamp(m_listTop, 0, std::max(0, rows - m_listHeight));
    for (int i = 0; i < m_listHeight && m_listTop + i < rows; ++i) {
        const int row = m_listTop + i;
        const Row& entry = m_rows[row];
        const int y = top + 1 + i;
        const bool highlighted = row == m_highlight;
        unsigned attributes = entry.available ? 0 : Dim();
        // Reverse shows the highlight while the list has the focus, bold while another control has
        // it, so that the two states differ without colours.
        if (highlighted && m_focus == Focus::IpList)
            attributes |= A_REVERSE;
        else if (highlighted)
            attributes |= A_BOLD;
        const unsigned tick = entry.available && entry.checked && !m_plain ? COLOR_PAIR(PAIR_TICK) : 0;
        Put(y, left + 1, " ", 1, attributes);
        Put(y, left + 2, Mark(entry.checked, entry.available), 3, attributes | tick);
        Put(y, left + 5, " " + entry.name, width - 6, attributes, true);
        // The two regions share the inside of the frame without gap or overlap: for a width of 44
        // the box takes 5 columns and the name 37, together the 42 between the edges. A click on
        // the box ticks at once, one on the name moves the highlight.
        AddRegion(0, y, left + 1, 5, REGION_ROW_BOX, row);
        AddRegion(0, y, left + 6, width - 7, REGION_ROW, row);
        if (highlighted && m_focus == Focus::IpList)
            cursor = {y, left + 3};
    }
    // Where the list stands, on its bottom edge.
    if (rows > 0) {
        const std::string where = " " + std::to_string(m_highlight + 1) + "/" + std::to_string(rows) + " ";
        Put(top + height - 1, left + width - 2 - static_cast<int>(where.size()), where, static_cast<int>(where.size()));
    }
    if (m_listTop > 0)
        Put(top, left + width - 4, m_plain ? "^" : "\u2191", 1);
    if (m_listTop + m_listHeight < rows)
        Put(top + height - 1, left + 2, m_plain ? "v more" : "\u2193 more", 6);
}

CTerminalWindow::Cursor CTerminalWindow::DrawMain()
{
    erase();
    Cursor cursor;
    const int width = COLS;
    const int height = LINES;
    // No region is added in this case, so there is nothing to click in the main window until the
    // terminal is larger.
    if (width < MIN_COLUMNS || height < MIN_LINES) {
        const std::string text = "The terminal is too small for the window: it needs " + std::to_string(MIN_COLUMNS) +
                                 " columns and " + std::to_string(MIN_LINES) + " lines (it has " +
                                 std::to_string(width) + " and " + std::to_string(height) + ").";
        const std::vector<std::wstring> lines = WrapText(text, width);
        for (size_t i = 0; i < lines.size() && static_cast<int>(i) < height; ++i)
            PutWide(static_cast<int>(i), 0, lines[i], width);
        return {0, 0};
    }
    Put(0, 0, std::string(" ") + WINDOW_TITLE, width, A_REVERSE, true);

    // Folder, and its "..." button.
    Put(2, 1, "Folder", 8);
    // At 80 columns the button starts at 73 and the field covers 10 to 71, with one blank column
    // between them. HandleMouse relies on the field's start at column 10.
    const int browseX = width - 7;
    DrawFolder(2, 10, browseX - 11, cursor);
    DrawButton(2, browseX, "...", true, Focus::Browse, cursor);

    // MCU Type and Select All.
    Put(4, 1, "MCU Type", 9);
    // The width takes in the brackets and the arrow: of 32 columns the "[" takes 1, the entry 28
    // and " v]" 3.
    const int comboWidth = std::min(32, width - 30);
    // An index outside the list, such as the -1 that FillSeries sets, shows an empty entry.
    const std::string entry =
        m_seriesSelected >= 0 && m_seriesSelected < static_cast<int>(m_series.size()) ? m_series[m_seriesSelected] : "";
    const unsigned comboFocus = m_focus == Focus::Mcu ? A_REVERSE : 0;
    Put(4, 10, "[", 1, comboFocus);
    Put(4, 11, entry, comboWidth - 4, comboFocus | A_UNDERLINE, true);
    Put(4, 11 + comboWidth - 4, " v]", 3, comboFocus);
    AddRegion(0, 4, 10, comboWidth, REGION_MCU, 0);
    if (m_focus == Focus::Mcu)
        cursor = {4, 11};
    const int selectX = 10 + comboWidth + 3;
    const char* selectMark = m_selectAll == 1 ? "[x]" : m_selectAll == 2 ? "[-]" : "[ ]";
    const unsigned selectFocus = m_focus == Focus::SelectAll ? A_REVERSE : 0;
    Put(4, selectX, std::string(selectMark) + " Select All", width - selectX, selectFocus);
    AddRegion(0, 4, selectX, 14, REGION_SELECT_ALL, 0);
    if (m_focus == Focus::SelectAll)
        cursor = {4, selectX + 1};

    // The IP list on the left, the buttons and the configuration file on the right.
    const int listWidth = std::clamp(width - 31, 24, 44);
    Put(6, 1, "IP Selection", 12);
    HorizontalLine(6, 14, listWidth - 13);
    const int listTop = 7;
    // Three lines stay free below the frame for the facts, the status and the keys: with 24 lines
    // the list covers 7 to 20 and they take 21, 22 and 23.
    const int listHeight = height - listTop - 3;
    DrawList(listTop, 1, listWidth, listHeight, cursor);

    const int rightX = 1 + listWidth + 3;
    const int rightWidth = width - rightX - 1;
    DrawButton(8, rightX, "Generate configuration", m_generateEnabled, Focus::Generate, cursor);
    DrawButton(10, rightX, "Close", true, Focus::Close, cursor);
    const int saveY = listTop + listHeight - 2;
    int y = 12;
    Put(y++, rightX, CONFIG_FILE_LABEL, rightWidth, A_BOLD);
    std::vector<std::wstring> info = WrapText(m_configPath.empty() ? "none" : m_configPath, rightWidth);
    if (!m_configNote.empty()) {
        for (std::wstring& line : WrapText(m_configNote, rightWidth))
            info.push_back(std::move(line));
    }
    if (!m_waiting.empty()) {
        info.emplace_back();
        for (std::wstring& line : WrapText(m_waiting, rightWidth))
            info.push_back(std::move(line));
    }
    for (const std::wstring& line : info) {
        // Long paths and notes are cut here, so that a blank line stays above the Save button:
        // with 24 lines the button is on 19 and the text ends on 17 at the latest.
        if (y >= saveY - 1)
            break;
        PutWide(y++, rightX, line, rightWidth);
    }
    DrawButton(saveY, rightX, "Save Config File", m_saveEnabled, Focus::Save, cursor);

    // The highlighted IP's facts, a line for what is going on, and the keys.
    const int factsY = height - 3;
    // Comes after DrawList, which has brought m_highlight into the range of the rows.
    Put(factsY, 1, m_controller.IpRowFacts(m_highlight), width - 2);
    std::string status;
    unsigned statusAttributes = 0;
    std::string prompt;
    // One line serves several messages, and the first that applies wins: the search prompt, the
    // answer to the last key, the waiting text, then the window's lasting status. That last one
    // alone is drawn in the alert colour.
    if (m_searching) {
        prompt = "Search IP: " + m_search;
        status = m_status.empty() ? prompt : prompt + "   " + m_status;
    } else if (!m_status.empty()) {
        status = m_status;
    } else if (!m_waiting.empty()) {
        status = m_waiting;
    } else if (!m_windowStatus.empty()) {
        status = m_windowStatus;
        statusAttributes = m_plain ? 0 : COLOR_PAIR(PAIR_ALERT);
    }
    Put(height - 2, 1, status, width - 2, statusAttributes);
    // Replaces the list's cursor, so that it stands after the typed text and not after a message
    // that follows the prompt.
    if (m_searching)
        cursor = {height - 2, 1 + TextColumns(WideFromUtf8(prompt))};

    std::string keys;
    // Waiting goes first, as PumpEvents then takes no keys but those that close.
    if (!m_waiting.empty())
        keys = "Esc Stop waiting";
    else if (m_searching)
        keys = "Type a name  Enter Keep  Esc Back";
    else if (m_focus == Focus::Folder)
        keys = "Tab Complete  Alt-G Generate  Alt-S Save  Esc Close  F1 About  Down Next";
    else
        keys = "Tab Move  Space Tick  / Search  n Next  G/Enter Generate  S Save  C/Esc Close  F1 About";
    Put(height - 1, 0, " " + keys, width, A_REVERSE, true);
    return cursor;
}

// ---- keys and clicks --------------------------------------------------------------

bool CTerminalWindow::Enabled(Focus control) const
{
    if (control == Focus::Generate)
        return m_generateEnabled;
    if (control == Focus::Save)
        return m_saveEnabled;
    return true;
}

void CTerminalWindow::FocusEnabled()
{
    // The focus never stays on a button that went off.
    if (!Enabled(m_focus)) {
        m_focus = Focus::IpList;
        m_dirty = true;
    }
}

void CTerminalWindow::MoveFocus(int step)
{
    // The screen's order: Folder, its button, MCU Type, Select All, the list, Generate, Close, Save.
    constexpr int count = 8;
    // Relies on the values of Focus running from 0 to 7 in the screen's order; a new control needs
    // its place there and a larger count.
    int index = static_cast<int>(m_focus);
    for (int i = 0; i < count; ++i) {
        // Adding count keeps the remainder from going negative: a step of -1 from 0 gives 7.
        // Controls that are off are passed over, and the loop ends after one round at the latest.
        index = (index + step + count) % count;
        if (Enabled(static_cast<Focus>(index)))
            break;
    }
    m_focus = static_cast<Focus>(index);
    if (m_focus == Focus::Folder)
        m_folderCursor = m_folder.size();
    m_dirty = true;
}

// Shows an answer to the last input. HandleMainInput clears it at the next key or click, unlike
// the text of ShowStatus, which stays.
void CTerminalWindow::SetStatus(const std::string& text)
{
    m_status = text;
    m_dirty = true;
}

// Moves the focus to a control and does what the control does; letters, clicks, Enter and Space
// come together here. Generate and Save check that they are on, because a letter or a click can
// reach them while they are off; the focus then goes to the list.
void CTerminalWindow::Press(Focus control)
{
    m_focus = control;
    m_dirty = true;
    switch (control) {
    case Focus::Folder:
        m_folderCursor = m_folder.size();
        break;
    case Focus::Browse:
        m_controller.OnBrowseClicked();
        break;
    case Focus::Mcu:
        OpenSeriesList();
        break;
    case Focus::SelectAll:
        m_controller.OnSelectAllClicked();
        break;
    case Focus::IpList:
        break;
    case Focus::Generate:
        if (m_generateEnabled)
            m_controller.OnGenerateClicked();
        else
            m_focus = Focus::IpList;
        break;
    case Focus::Close:
        m_controller.OnCloseRequested();
        break;
    case Focus::Save:
        if (m_saveEnabled)
            m_controller.OnSaveClicked();
        else
            m_focus = Focus::IpList;
        break;
    }
    // The action may have switched off the button that has the focus.
    FocusEnabled();
}

// Callers pass a row without checking its range: a page up of 10 from row 3 asks for -7 and gets
// 0.
void CTerminalWindow::MoveHighlight(int row)
{
    if (m_rows.empty())
        return;
    m_highlight = std::clamp(row, 0, static_cast<int>(m_rows.size()) - 1);
    m_dirty = true;
}

void CTerminalWindow::ToggleHighlighted()
{
    if (m_highlight < 0 || m_highlight >= static_cast<int>(m_rows.size()))
        return;
    const Row& row = m_rows[m_highlight];
    if (!row.available)
        SetStatus(row.name + " is greyed: it is not available on this series");
    // The tick is not changed here: the controller gets the wished state, and ShowIpRow sets what
    // the row shows. That holds for a greyed row too, whose message was set just before.
    m_controller.OnIpRowCheckChanged(m_highlight, !row.checked);
    m_dirty = true;
}

// Searches downwards from `start`, round the end, and moves the highlight to the first match.
// Without a match the highlight stays and the status line says so.
bool CTerminalWindow::FindFrom(int start, const std::string& text, bool includeStart)
{
    const int rows = static_cast<int>(m_rows.size());
    // Without the start row, 5 rows from row 3 are tried as 4, 0, 1, 2, 3, so the start comes last
    // and a single match is found again. The max with 1 below avoids a division by zero when there
    // are no rows.
    for (int k = includeStart ? 0 : 1; k <= rows; ++k) {
        const int row = ((start + k) % std::max(rows, 1) + rows) % std::max(rows, 1);
        if (rows > 0 && ContainsNoCase(m_rows[row].name, text)) {
            MoveHighlight(row);
            return true;
        }
    }
    SetStatus("No IP matches \"" + text + "\"");
    return false;
}

void CTerminalWindow::StartSearch()
{
    m_searching = true;
    m_search.clear();
    // While the name is typed, the search begins anew from this row at each change, and Escape
    // returns to it.
    m_searchOrigin = m_highlight;
    m_focus = Focus::IpList;
    m_dirty = true;
}

void CTerminalWindow::SearchNext()
{
    // m_lastSearch is set when a search is ended with Enter, so one left with Escape does not
    // count here.
    if (m_lastSearch.empty()) {
        SetStatus("Nothing searched yet: / searches the IP list by name");
        return;
    }
    m_focus = Focus::IpList;
    if (FindFrom(m_highlight, m_lastSearch, false))
        SetStatus("Next match of \"" + m_lastSearch + "\"");
}

void CTerminalWindow::OpenSeriesList()
{
    m_focus = Focus::Mcu;
    const int chosen = RunList("MCU Type", std::string(), m_series, m_seriesSelected);
    // A negative result leaves the choice as it was, and choosing the same entry again does not
    // report a change. The index is stored before the controller is told, so a SelectSeries call
    // made from there is not overwritten.
    if (chosen >= 0 && chosen != m_seriesSelected) {
        m_seriesSelected = chosen;
        m_controller.OnSeriesChanged(chosen);
    }
    m_dirty = true;
}

void CTerminalWindow::Suspend()
{
    // The shell gets its screen back until the job is continued; where
    // nothing could continue it (no job control), the window stays.
    def_prog_mode();
    endwin();
    // In raw mode Ctrl-Z arrives as a key and stops nothing, so the signal is raised here, with
    // the default action in place of any handler. raise() returns when the job is continued, and
    // the former handling is put back.
    const auto previous = std::signal(SIGTSTP, SIG_DFL);
    if (previous != SIG_IGN)
        std::raise(SIGTSTP);
    std::signal(SIGTSTP, previous);
    reset_prog_mode();
    // The shell has written over the screen, so curses must not trust its picture of it and paints
    // the whole of it again.
    clearok(curscr, TRUE);
    Redraw(true);
}

// Completes the last part of the typed path from the folders on disk. "src/tu" splits into "src/"
// and "tu"; if "tui" is the one match, the text becomes "src/tui/", ready for the next Tab.
// `repeated` says that the Tab before this one listed the choices.
void CTerminalWindow::CompleteFolder(bool repeated)
{
    const size_t cut = m_folder.find_last_of('/');
    const std::string typedFolder = cut == std::string::npos ? std::string() : m_folder.substr(0, cut + 1);
    const std::string start = cut == std::string::npos ? m_folder : m_folder.substr(cut + 1);
    // The resolved folder serves for reading the disk. The text is put together from typedFolder,
    // so a relative path stays relative in the field.
    const std::string base =
        typedFolder.empty() ? m_controller.FolderFromText(".") : m_controller.FolderFromText(typedFolder);
    std::vector<std::string> matches;
    // Hidden folders are offered once the part being completed starts with a dot.
    for (const std::string& name : SubFolders(base, !start.empty() && start[0] == '.')) {
        if (name.compare(0, start.size(), start) == 0)
            matches.push_back(name);
    }
    if (matches.size() == 1) {
        m_folder = typedFolder + matches.front() + "/";
    } else if (!matches.empty() && CommonStart(matches).size() > start.size()) {
        // Several matches: the text grows by what they share. When that adds nothing, the first
        // Tab lists them and a second one in a row moves on.
        m_folder = typedFolder + CommonStart(matches);
    } else if (matches.size() > 1 && !repeated) {
        std::string list;
        for (const std::string& name : matches)
            list += (list.empty() ? "" : "  ") + name + "/";
        SetStatus(list);
        m_completionListed = true;
        return;
    } else {
        // Nothing to complete: Tab goes on to the next control.
        if (matches.empty() && !start.empty())
            SetStatus("No folder starts with \"" + start + "\"");
        MoveFocus(1);
        return;
    }
    m_folderCursor = m_folder.size();
    m_dirty = true;
}

void CTerminalWindow::HandleFolderKey(const Input& input)
{
    const int code = input.code;
    if (input.key) {
        switch (code) {
        case KEY_LEFT:
            // The cursor is a byte offset that must stand at the start of a character; the two
            // stepping functions see to that, also where keys below erase.
            m_folderCursor = PreviousCharacter(m_folder, m_folderCursor);
            break;
        case KEY_RIGHT:
            m_folderCursor = NextCharacter(m_folder, m_folderCursor);
            break;
        case KEY_HOME:
            m_folderCursor = 0;
            break;
        case KEY_END:
            m_folderCursor = m_folder.size();
            break;
        case KEY_BACKSPACE: {
            // At the start of the text both offsets are 0 and nothing is erased.
            const size_t from = PreviousCharacter(m_folder, m_folderCursor);
            m_folder.erase(from, m_folderCursor - from);
            m_folderCursor = from;
            break;
        }
        case KEY_DC: {
            const size_t to = NextCharacter(m_folder, m_folderCursor);
            m_folder.erase(m_folderCursor, to - m_folderCursor);
            break;
        }
        case KEY_DOWN:
            MoveFocus(1);
            break;
        case KEY_UP:
            MoveFocus(-1);
            break;
        case KEY_ENTER:
            Press(Focus::Generate);
            break;
        default:
            break;
        }
        m_dirty = true;
        return;
    }
    if (IsEnter(code)) {
        Press(Focus::Generate);
    } else if (IsBackspace(code, false)) {
        const size_t from = PreviousCharacter(m_folder, m_folderCursor);
        m_folder.erase(from, m_folderCursor - from);
        m_folderCursor = from;
    } else if (code == KEY_CTRL_U) {
        // Removes what stands before the cursor and keeps the rest.
        m_folder.erase(0, m_folderCursor);
        m_folderCursor = 0;
    } else if (code >= L' ' && code != 0x7F) {
        const std::string typed = Utf8FromWide(static_cast<wchar_t>(code));
        m_folder.insert(m_folderCursor, typed);
        // Goes on by the bytes inserted, not by one: "é" takes two, and a cursor between them
        // would split the character.
        m_folderCursor += typed.size();
    }
    m_dirty = true;
}

void CTerminalWindow::HandleListKey(const Input& input)
{
    const int code = input.code;
    if (input.key) {
        switch (code) {
        case KEY_UP:
            MoveHighlight(m_highlight - 1);
            break;
        case KEY_DOWN:
            MoveHighlight(m_highlight + 1);
            break;
        case KEY_PPAGE:
            // The page is the height that DrawList last measured.
            MoveHighlight(m_highlight - m_listHeight);
            break;
        case KEY_NPAGE:
            MoveHighlight(m_highlight + m_listHeight);
            break;
        case KEY_HOME:
            MoveHighlight(0);
            break;
        case KEY_END:
            MoveHighlight(static_cast<int>(m_rows.size()) - 1);
            break;
        case KEY_ENTER:
            Press(Focus::Generate);
            break;
        default:
            break;
        }
        return;
    }
    if (code == ' ')
        ToggleHighlighted();
    else if (IsEnter(code))
        Press(Focus::Generate);
}

// Says whether the input was taken; if not, HandleMainInput passes it to the control with the
// focus. Function keys are refused first, since their codes could equal a letter's.
bool CTerminalWindow::HandleAccelerator(const Input& input)
{
    if (input.key)
        return false;
    // Stands before the test for the Folder field, so that Ctrl-S saves from there too.
    if (!input.meta && input.code == KEY_CTRL_S) {
        Press(Focus::Save);
        return true;
    }
    // Alt with the letter everywhere; the letter alone outside the Folder edit.
    if (!input.meta && m_focus == Focus::Folder)
        return false;
    switch (input.code) {
    case 'f': case 'F':
        Press(Focus::Folder);
        return true;
    case 'b': case 'B': case '.':
        Press(Focus::Browse);
        return true;
    case 'm': case 'M':
        Press(Focus::Mcu);
        return true;
    case 'a': case 'A':
        Press(Focus::SelectAll);
        return true;
    case 'i': case 'I': case 'l': case 'L':
        Press(Focus::IpList);
        return true;
    case 'g': case 'G':
        Press(Focus::Generate);
        return true;
    case 'c': case 'C': case 'q': case 'Q':
        Press(Focus::Close);
        return true;
    case 's': case 'S':
        Press(Focus::Save);
        return true;
    case '/':
        StartSearch();
        return true;
    case 'n': case 'N':
        SearchNext();
        return true;
    case '?':
        m_controller.OnAboutRequested();
        return true;
    default:
        return false;
    }
}

void CTerminalWindow::HandleMouse()
{
    Region hit{};
    bool doubleClick = false;
    MEVENT event{};
    // The wheel scrolls the list.
    if (getmouse(&event) == OK) {
        // getmouse() takes the event off the queue. It is put back for ClickedRegion, which reads
        // it again; the wheel branches take it out for good before they return.
        ungetmouse(&event);
        if (event.bstate & BUTTON4_PRESSED) {
            getmouse(&event);
            MoveHighlight(m_highlight - 3);
            return;
        }
#ifdef BUTTON5_PRESSED
        if (event.bstate & BUTTON5_PRESSED) {
            getmouse(&event);
            MoveHighlight(m_highlight + 3);
            return;
        }
#endif
    }
    if (!ClickedRegion(&hit, &doubleClick))
        return;
    switch (hit.kind) {
    case REGION_FOLDER: {
        m_focus = Focus::Folder;
        // The cursor goes where the click was.
        const std::wstring wide = WideFromUtf8(m_folder);
        size_t at = 0;
        int columns = 0;
        size_t index = static_cast<size_t>(m_folderScroll);
        // Walks over the shown characters as far as the click, where 10 is the field's first
        // column in DrawMain. In ASCII text scrolled by 3, a click on column 14 is 4 columns in
        // and gives index 7.
        while (index < wide.size() && columns + CharColumns(wide[index]) <= hit.x - 10) {
            columns += CharColumns(wide[index]);
            ++index;
        }
        // Turns the character index into the byte offset that m_folderCursor holds.
        for (size_t i = 0; i < index && at < m_folder.size(); ++i)
            at = NextCharacter(m_folder, at);
        m_folderCursor = at;
        break;
    }
    case REGION_BROWSE:
        Press(Focus::Browse);
        break;
    case REGION_MCU:
        Press(Focus::Mcu);
        break;
    case REGION_SELECT_ALL:
        Press(Focus::SelectAll);
        break;
    case REGION_ROW_BOX:
        m_focus = Focus::IpList;
        MoveHighlight(hit.index);
        ToggleHighlighted();
        break;
    case REGION_ROW:
        m_focus = Focus::IpList;
        MoveHighlight(hit.index);
        if (doubleClick)
            ToggleHighlighted();
        break;
    case REGION_GENERATE:
        Press(Focus::Generate);
        break;
    case REGION_CLOSE:
        Press(Focus::Close);
        break;
    case REGION_SAVE:
        Press(Focus::Save);
        break;
    default:
        break;
    }
    m_dirty = true;
}

// The order of the tests matters: what works everywhere comes first, then a running search, which
// takes the remaining input, then the window's keys and letters, and last the control with the
// focus.
void CTerminalWindow::HandleMainInput(const Input& input)
{
    // Remembers whether the input just before this one was a Tab that listed folders; another
    // input in between makes the next Tab list them again.
    const bool listed = m_completionListed;
    m_completionListed = false;
    // Handled before the status is cleared, so that resizing the terminal does not wipe a message
    // that may not have been read.
    if (input.key && input.code == KEY_RESIZE) {
        m_dirty = true;
        return;
    }
    // Cleared before the input is handled, so that a message it sets is seen.
    if (!m_status.empty()) {
        m_status.clear();
        m_dirty = true;
    }
    // Ctrl-C asks as Close does (the terminal sends it as a key here).
    if (!input.key && !input.meta && input.code == KEY_CTRL_C) {
        m_searching = false;
        m_controller.OnCloseRequested();
        return;
    }
    if (!input.key && !input.meta && input.code == KEY_CTRL_Z) {
        Suspend();
        return;
    }
    if (!input.key && !input.meta && input.code == KEY_CTRL_L) {
        clearok(curscr, TRUE);
        Redraw(true);
        return;
    }
    if (input.key && input.code == KEY_MOUSE) {
        if (!m_searching)
            HandleMouse();
        return;
    }
    if (m_searching) {
        // Escape ends the search and goes back to where it began; Enter stays on the match and
        // keeps the text for "n". Enter on an empty search leaves the former text in place.
        if (!input.key && input.code == KEY_ESCAPE && !input.meta) {
            m_searching = false;
            MoveHighlight(m_searchOrigin);
        } else if ((!input.key && IsEnter(input.code)) || (input.key && input.code == KEY_ENTER)) {
            m_searching = false;
            if (!m_search.empty())
                m_lastSearch = m_search;
        } else if (IsBackspace(input.code, input.key)) {
            // A shorter text may match an earlier row, so the search starts again from the origin,
            // the origin's own row included.
            m_search.erase(PreviousCharacter(m_search, m_search.size()));
            if (m_search.empty())
                MoveHighlight(m_searchOrigin);
            else
                FindFrom(m_searchOrigin, m_search, true);
        } else if (!input.key && !input.meta && input.code >= L' ' && input.code != 0x7F) {
            m_search += Utf8FromWide(static_cast<wchar_t>(input.code));
            FindFrom(m_searchOrigin, m_search, true);
        }
        m_dirty = true;
        return;
    }
    if (input.key && input.code == KEY_F(1)) {
        m_controller.OnAboutRequested();
        return;
    }
    // Stands after the search, where Escape just ends the search.
    if (!input.key && !input.meta && input.code == KEY_ESCAPE) {
        m_controller.OnCloseRequested();
        return;
    }
    if (!input.key && !input.meta && input.code == '\t') {
        if (m_focus == Focus::Folder)
            CompleteFolder(listed);
        else
            MoveFocus(1);
        return;
    }
    if (input.key && input.code == KEY_BTAB) {
        MoveFocus(-1);
        return;
    }
    if (HandleAccelerator(input))
        return;
    const bool enter = (!input.key && IsEnter(input.code)) || (input.key && input.code == KEY_ENTER);
    switch (m_focus) {
    case Focus::Folder:
        HandleFolderKey(input);
        return;
    case Focus::IpList:
        HandleListKey(input);
        return;
    case Focus::Mcu:
        if (input.key && (input.code == KEY_LEFT || input.code == KEY_RIGHT) && !m_series.empty()) {
            const int count = static_cast<int>(m_series.size());
            // The choice stops at both ends instead of going round. With nothing chosen (-1),
            // either arrow gives entry 0.
            const int next = std::clamp(m_seriesSelected + (input.code == KEY_LEFT ? -1 : 1), 0, count - 1);
            if (next != m_seriesSelected) {
                m_seriesSelected = next;
                m_controller.OnSeriesChanged(next);
            }
            m_dirty = true;
            return;
        }
        if (enter || (!input.key && input.code == ' ')) {
            OpenSeriesList();
            return;
        }
        break;
    case Focus::SelectAll:
        if (!input.key && input.code == ' ') {
            Press(Focus::SelectAll);
            return;
        }
        // Enter starts Generate from here as it does from the list and the Folder field; Space is
        // what ticks.
        if (enter) {
            Press(Focus::Generate);
            return;
        }
        break;
    default:
        if (enter || (!input.key && input.code == ' ')) {
            Press(m_focus);
            return;
        }
        break;
    }
    // Reached for the buttons, Select All and the arrows that MCU Type did not use; the Folder
    // field and the list have returned above with their own arrows.
    if (input.key && (input.code == KEY_DOWN || input.code == KEY_RIGHT))
        MoveFocus(1);
    else if (input.key && (input.code == KEY_UP || input.code == KEY_LEFT))
        MoveFocus(-1);
}

// ---- WindowView -------------------------------------------------------------------

std::string CTerminalWindow::FolderText() const
{
    return m_folder;
}

void CTerminalWindow::SetFolderText(const std::string& text)
{
    m_folder = text;
    m_folderCursor = m_folder.size();
    // DrawFolder scrolls forward from 0 until the cursor, now at the end, is in view.
    m_folderScroll = 0;
    m_dirty = true;
}

void CTerminalWindow::ShowFolderProblem(const std::string& reason)
{
    m_folderProblem = reason;
    m_dirty = true;
}

void CTerminalWindow::SetFolderPlaceholder(const std::string& text)
{
    m_folderPlaceholder = text;
    m_dirty = true;
}

void CTerminalWindow::FillSeries(const std::vector<std::string>& entries)
{
    m_series = entries;
    // An index into the former entries would mean another series, so the choice is dropped until
    // SelectSeries or the user makes one.
    m_seriesSelected = -1;
    m_dirty = true;
}

void CTerminalWindow::SelectSeries(int index)
{
    m_seriesSelected = index;
    m_dirty = true;
}

void CTerminalWindow::FillIpRows(const std::vector<std::string>& names)
{
    m_rows.clear();
    // Rows start without a tick and as available; ShowIpRow then sets their state.
    for (const std::string& name : names)
        m_rows.push_back({name, false, true});
    m_highlight = std::min(m_highlight, std::max(0, static_cast<int>(m_rows.size()) - 1));
    m_dirty = true;
}

void CTerminalWindow::ShowIpRow(int row, bool checked, bool available)
{
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return;
    Row& entry = m_rows[row];
    // Marks the window for redrawing on a real change, so repeated calls with the same state cost
    // no repaint.
    if (entry.checked != checked || entry.available != available) {
        entry.checked = checked;
        entry.available = available;
        m_dirty = true;
    }
}

void CTerminalWindow::ShowSelectAll(int state)
{
    if (m_selectAll != state) {
        m_selectAll = state;
        m_dirty = true;
    }
}

void CTerminalWindow::EnableButtons(bool save, bool generate)
{
    if (m_saveEnabled != save || m_generateEnabled != generate) {
        m_saveEnabled = save;
        m_generateEnabled = generate;
        m_dirty = true;
        // Needs the new flags, so it comes after them: a button that has the focus and goes off
        // hands it to the list.
        FocusEnabled();
    }
}

void CTerminalWindow::ShowGenerateHint(const std::string&)
{
    // Said on the status line (ShowStatus), which the window logic words.
}

void CTerminalWindow::ShowStatus(const std::string& text)
{
    // Stays until it is replaced, and shows when no search, message or waiting text needs the
    // line.
    m_windowStatus = text;
    m_dirty = true;
}

void CTerminalWindow::ShowConfigFile(const std::string& path, const std::string& note)
{
    m_configPath = path;
    m_configNote = note;
    m_dirty = true;
}

// The first tick comes one interval from now, and a second call starts the count anew. An interval
// of 0 or less stops the ticks.
void CTerminalWindow::StartPumpTimer(int intervalMs)
{
    m_pumpIntervalMs = intervalMs;
    m_nextTick = Clock::now() + std::chrono::milliseconds(intervalMs);
}

void CTerminalWindow::ShowWaiting(const std::string& text)
{
    m_waiting = text;
    m_dirty = true;
}

// For use while a handler is still busy and Run cannot read input. It takes what is waiting
// without blocking, drops keys that do not close, and repaints, so that the waiting text appears.
// It does not run the timer.
void CTerminalWindow::PumpEvents()
{
    // While a lock is waited for only what asks to close the window is taken (it stops the wait).
    Input input;
    while (PendingInput(&input)) {
        const bool close = (!input.key && !input.meta && (input.code == KEY_ESCAPE || input.code == KEY_CTRL_C)) ||
                           (!input.key && (input.code == 'c' || input.code == 'C' || input.code == 'q'));
        if (close) {
            m_controller.OnCloseRequested();
        } else if (input.key && input.code == KEY_MOUSE) {
            Region hit{};
            bool doubleClick = false;
            if (ClickedRegion(&hit, &doubleClick) && hit.kind == REGION_CLOSE)
                m_controller.OnCloseRequested();
        }
        m_dirty = true;
    }
    Redraw();
}

void CTerminalWindow::CloseWindow()
{
    // Sets a flag and nothing more, because the call may come from inside a handler of this
    // window; Run leaves its loop once that handler has returned.
    m_closed = true;
}

bool HaveTerminal()
{
    // Both ends are needed: with the input or the output redirected there are no keys to read or
    // no screen to draw on.
    return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
}

bool RunTerminalWindow(ConfigSession& session, std::string* error)
{
    // Goes before the start of curses, which takes the encoding from the locale, as do wcwidth()
    // and nl_langinfo().
    std::setlocale(LC_ALL, "");
    const char* term = std::getenv("TERM");
    if (!term || !*term) {
        *error = "TERM is not set, so the terminal's kind is not known";
        return false;
    }
    // Returns null for a terminal it cannot drive, where initscr() would end the program; the
    // caller thus gets the reason in *error.
    SCREEN* screen = newterm(nullptr, stdout, stdin);
    if (!screen) {
        *error = std::string("the terminal library cannot drive this terminal (TERM=") + term + ")";
        return false;
    }
    set_term(screen);
    // Milliseconds that curses waits after an Escape to see whether it begins a key's sequence.
    // The ncurses default of a second would make the Escape key feel dead.
    set_escdelay(25);
    // Every key comes to the window, Ctrl-C, Ctrl-Z and Ctrl-S included.
    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    mousemask(BUTTON1_CLICKED | BUTTON1_DOUBLE_CLICKED | BUTTON4_PRESSED
#ifdef BUTTON5_PRESSED
                  | BUTTON5_PRESSED
#endif
              ,
              nullptr);
    {
        // The block ends the window's life while curses still runs; the screen is given back and
        // freed after that.
        CTerminalWindow window(session);
        window.Run();
    }
    endwin();
    delscreen(screen);
    return true;
}
