// The terminal window's boxes: questions, messages, the information box that
// closes itself, the about box, the MCU Type list and the folder chooser. Each
// is drawn over the window and runs until it is answered; the pump keeps
// ticking meanwhile, as it does under a modal box of the other windows.
#include <curses.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "platform/Platform.h"
#include "tui/TerminalText.h"
#include "tui/TerminalWindow.h"

namespace {

using Clock = std::chrono::steady_clock;

// Character codes, not curses key codes: the loops compare them only after the input.key branch
// has dealt with the function keys.
constexpr int KEY_CTRL_C = 3;
constexpr int KEY_ESCAPE = 27;

// The about box's texts, as the other windows show them.
const char ABOUT_CAPTION[] = "关于 ravel_tool";
const char ABOUT_TEXT[] = "ravel_tool 1.0 版\n外设驱动配置工具 " RAVEL_VERSION_TEXT "\n\n"
                          "2019/05/21 增加CAN\n"
                          "2019/01/28 增加MCU描述字段\n"
                          "2019/01/25 增加列表禁灰显示\n"
                          "2019/01/24 V1.0项目创建";
const char ABOUT_OK[] = "确定";
const char USE_THIS_FOLDER[] = "[ Use this folder ]";

// Empty text gives no lines, and a final newline adds no empty one: "a\n\nb\n" becomes "a", "" and
// "b". A carriage return before the newline is dropped.
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Tabs at eight columns, as a terminal shows them.
        std::string expanded;
        for (char c : line) {
            // After two ASCII characters a tab adds 8 - 2 = 6 spaces; exactly on a stop it adds a
            // full 8.
            if (c == '\t')
                expanded.append(8 - expanded.size() % 8, ' ');
            else
                expanded.push_back(c);
        }
        lines.push_back(std::move(expanded));
        start = end + 1;
    }
    return lines;
}

// Return can arrive as either character, depending on the terminal's newline mode. KEY_ENTER is a
// function key and is handled apart.
bool IsEnter(int code)
{
    return code == '\n' || code == '\r';
}

// Names of the subfolders, without those starting with a dot. A folder that cannot be read gives
// an empty list, not an exception, because the error_code overloads are used throughout.
std::vector<std::string> FolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    std::filesystem::directory_iterator it(folder, std::filesystem::directory_options::skip_permission_denied, error);
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        // An error code of its own: an entry whose type cannot be read is skipped, while the
        // loop's error would end the listing.
        std::error_code kind;
        if (!it->is_directory(kind))
            continue;
        const std::string name = it->path().filename().string();
        if (!name.empty() && name[0] != '.')
            names.push_back(name);
    }
    // The directory iterator gives no particular order. This one compares bytes, so "Zeta" comes
    // before "alpha".
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

// Blanks the area first so that nothing of the window below shows through, and writes the caption
// last because it lies on the top border. Returns the first text position inside the frame.
CTerminalWindow::Cursor CTerminalWindow::DrawBoxFrame(int, int top, int left, int height, int width,
                                                     const std::string& caption)
{
    for (int y = top; y < top + height; ++y)
        mvhline(y, left, ' ', width);
    Frame(top, left, height, width);
    Put(top, left + 2, " " + caption + " ", width - 4, A_BOLD);
    return {top + 1, left + 2};
}

// Runs a modal box and returns the index of the chosen button, or `escape` when it is dismissed or
// its time runs out. The drawing function and the input loop share `selected`, `scroll` and
// `paneRows` by reference: the loop changes them, and the next Redraw shows the result. There must
// be at least one button, since the loop divides by their count. A closeAfterMs of 0 sets no time
// limit.
int CTerminalWindow::RunBox(const std::string& caption, const std::string& text, const std::string& details,
                            const std::vector<std::pair<std::string, char>>& buttons, int initial, int escape,
                            unsigned int closeAfterMs)
{
    // Declared before the OverlayScope, which is therefore destroyed first: the references its
    // drawing function holds stay valid for as long as it exists.
    int selected = initial;
    int scroll = 0;
    int paneRows = 0;
    const std::vector<std::string> detailLines = SplitLines(details);
    const int buttonCount = static_cast<int>(buttons.size());

    OverlayScope scope(*this, [&](int layer) -> Cursor {
        // The layout is worked out again at each drawing from COLS and LINES, so the box follows a
        // change of the terminal's size.
        const int maxWidth = std::max(10, COLS - 4);
        int buttonsWidth = 0;
        for (const auto& button : buttons)
            buttonsWidth += TextColumns(WideFromUtf8(button.first)) + 4;
        // Details get the full width; plain text wraps in a box of at most 76 columns. The 4 taken
        // off is a border and a blank on each side.
        int width = details.empty() ? std::min(maxWidth, 76) : maxWidth;
        const std::vector<std::wstring> lines = WrapText(text, width - 4);
        if (details.empty()) {
            int longest = TextColumns(WideFromUtf8(caption)) + 6;
            for (const std::wstring& line : lines)
                longest = std::max(longest, TextColumns(line) + 4);
            // Shrinks the box to its content, but not below 30 columns unless the terminal is
            // narrower. A longest line of 20 columns needs 24, so 30 is used.
            width = std::min(maxWidth, std::max({longest, buttonsWidth + 4, 30}));
        }
        const int textRows = static_cast<int>(lines.size());
        // The text plus two borders, a blank row and the button row.
        int height = textRows + 4;
        paneRows = 0;
        if (!details.empty()) {
            // Leaves a free row above and below the box and two for the pane's own frame. With 24
            // lines and 3 rows of text, height is 7 and room is 24 - 2 - 7 - 2 = 13; 40 detail
            // lines then get 13 rows and the height becomes 22.
            const int room = LINES - 2 - height - 2;
            paneRows = std::clamp(static_cast<int>(detailLines.size()), 1, std::max(1, room));
            height += paneRows + 2;
        }
        height = std::min(height, LINES);
        const int top = std::max(0, (LINES - height) / 2);
        const int left = std::max(0, (COLS - width) / 2);
        DrawBoxFrame(layer, top, left, height, width, caption);
        int y = top + 1;
        for (const std::wstring& line : lines) {
            // Text too long for the terminal is cut here, so that it does not run into the pane or
            // the buttons.
            if (y >= top + height - 3 - (paneRows ? paneRows + 2 : 0))
                break;
            PutWide(y++, left + 2, line, width - 4);
        }
        if (paneRows > 0) {
            // The details in a pane of their own, scrolled with the arrow and page keys.
            scroll = std::clamp(scroll, 0, std::max(0, static_cast<int>(detailLines.size()) - paneRows));
            const int paneTop = top + height - 3 - paneRows - 2 + 1;
            Frame(paneTop, left + 1, paneRows + 2, width - 2);
            for (int i = 0; i < paneRows && scroll + i < static_cast<int>(detailLines.size()); ++i)
                Put(paneTop + 1 + i, left + 2, detailLines[scroll + i], width - 4);
            const std::string where = " lines " + std::to_string(scroll + 1) + "-" +
                                      std::to_string(std::min<int>(scroll + paneRows, detailLines.size())) + " of " +
                                      std::to_string(detailLines.size()) + ", Up/Down/PgUp/PgDn scroll ";
            Put(paneTop + paneRows + 1, left + 3, where, width - 6);
            AddRegion(layer, paneTop, left + 1, width - 2, REGION_DETAILS, 0);
        }
        // The buttons, centred on the bottom line.
        Cursor cursor;
        int x = left + std::max(1, (width - buttonsWidth) / 2);
        const int buttonsY = top + height - 2;
        for (int i = 0; i < buttonCount; ++i) {
            const std::string label = "< " + buttons[i].first + " >";
            const int columns = TextColumns(WideFromUtf8(label));
            Put(buttonsY, x, label, columns, i == selected ? A_REVERSE : 0);
            AddRegion(layer, buttonsY, x, columns, REGION_BOX_BUTTON, i);
            // The cursor goes on the first letter of the button's text, past the "< ".
            if (i == selected)
                cursor = {buttonsY, x + 2};
            x += columns + 2;
        }
        return cursor;
    });

    // From the steady clock, so setting the system time neither shortens nor lengthens the wait.
    const auto deadline = Clock::now() + std::chrono::milliseconds(closeAfterMs);
    for (;;) {
        TickIfDue();
        Redraw();
        int timeout = MillisecondsToTick();
        if (closeAfterMs > 0) {
            // Rounded up: with 0.4 ms left this waits 1 ms, where rounding down would give 0 and
            // close the box early.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0)
                return escape;
            // A negative timeout means that no tick limits the wait, so the time left is used
            // alone; otherwise the earlier of the two wakes the loop.
            timeout = timeout < 0 ? static_cast<int>(left) : std::min(timeout, static_cast<int>(left));
        }
        Input input;
        // Nothing was read: go round again, so that the tick and the deadline are looked at.
        if (!ReadInput(timeout, &input))
            continue;
        m_dirty = true;
        const int code = input.code;
        if (input.key) {
            switch (code) {
            case KEY_LEFT:
            case KEY_BTAB:
                // Adding buttonCount - 1 steps back without a negative remainder: of three
                // buttons, 0 goes to (0 + 2) % 3 = 2.
                selected = (selected + buttonCount - 1) % buttonCount;
                break;
            case KEY_RIGHT:
                selected = (selected + 1) % buttonCount;
                break;
            case KEY_UP:
                --scroll;
                break;
            case KEY_DOWN:
                ++scroll;
                break;
            case KEY_PPAGE:
                scroll -= std::max(1, paneRows - 1);
                // A page keeps one line of the last one in view: 13 rows move by 12. Without a
                // pane the value still changes, but nothing is drawn from it.
                break;
            case KEY_NPAGE:
                scroll += std::max(1, paneRows - 1);
                break;
            case KEY_HOME:
                scroll = 0;
                break;
            case KEY_END:
                scroll = static_cast<int>(detailLines.size());
                break;
            case KEY_ENTER:
                return selected;
            case KEY_MOUSE: {
                MEVENT event{};
                if (getmouse(&event) == OK) {
                    // getmouse takes the event off the queue. It is put back for ClickedRegion,
                    // and a wheel event is then taken off again below, as it goes no further.
                    ungetmouse(&event);
                    if (event.bstate & BUTTON4_PRESSED) {
                        getmouse(&event);
                        scroll -= 3;
                        break;
                    }
#ifdef BUTTON5_PRESSED
                    // The wheel turned down. Curses libraries with the older mouse interface do
                    // not define this button, hence the #ifdef.
                    if (event.bstate & BUTTON5_PRESSED) {
                        getmouse(&event);
                        scroll += 3;
                        break;
                    }
#endif
                }
                Region hit{};
                bool doubleClick = false;
                // A click on a button answers at once, without selecting it first; clicks anywhere
                // else leave the box open.
                if (ClickedRegion(&hit, &doubleClick) && hit.kind == REGION_BOX_BUTTON)
                    return hit.index;
                break;
            }
            default:
                break;
            }
            continue;
        }
        // An Escape marked as meta belongs to a key combination and does not dismiss the box.
        // Ctrl+C is read as a character here and counts as Escape.
        if ((code == KEY_ESCAPE && !input.meta) || code == KEY_CTRL_C)
            return escape;
        if (IsEnter(code) || code == ' ')
            return selected;
        if (code == '\t') {
            selected = (selected + 1) % buttonCount;
            continue;
        }
        // The letters are given in lower case and match in either: 'y' - 'a' + 'A' is 'Y'. A
        // letter of 0 means the button has no key.
        for (int i = 0; i < buttonCount; ++i) {
            const char letter = buttons[i].second;
            if (letter && (code == letter || code == letter - 'a' + 'A'))
                return i;
        }
    }
}

// Returns the index of the chosen entry, -1 when the list is dismissed, or -2 for Left and
// Backspace, which ChooseFolder takes as going up one folder.
int CTerminalWindow::RunList(const std::string& caption, const std::string& header,
                             const std::vector<std::string>& entries, int initial)
{
    const int count = static_cast<int>(entries.size());
    // The inner max keeps the upper bound at 0 for an empty list, since std::clamp needs its
    // bounds in order.
    int selected = std::clamp(initial, 0, std::max(0, count - 1));
    // `top` is the first entry shown and lasts from one drawing to the next; `rows` is set by the
    // drawing and read by the page keys.
    int top = 0;
    int rows = 1;
    OverlayScope scope(*this, [&](int layer) -> Cursor {
        int longest = std::max(TextColumns(WideFromUtf8(caption)) + 6, TextColumns(WideFromUtf8(header)) + 4);
        for (const std::string& entry : entries)
            longest = std::max(longest, TextColumns(WideFromUtf8(entry)) + 6);
        const int width = std::min(std::max(longest, 30), COLS - 4);
        const int headerRows = header.empty() ? 0 : 2;
        // With 24 lines and a header, at most 24 - 6 - 2 = 16 entries show, in a box 20 rows high.
        rows = std::clamp(count, 1, std::max(1, LINES - 6 - headerRows));
        const int height = rows + 2 + headerRows;
        const int boxTop = std::max(0, (LINES - height) / 2);
        const int left = std::max(0, (COLS - width) / 2);
        DrawBoxFrame(layer, boxTop, left, height, width, caption);
        if (!header.empty())
            Put(boxTop + 1, left + 2, header, width - 4, A_BOLD);
        // Scrolls only as far as needed to show the selected entry: with 16 rows from entry 0,
        // selecting entry 20 sets top to 20 - 16 + 1 = 5.
        if (selected < top)
            top = selected;
        if (selected >= top + rows)
            top = selected - rows + 1;
        Cursor cursor;
        for (int i = 0; i < rows && top + i < count; ++i) {
            const int y = boxTop + 1 + headerRows + i;
            const bool on = top + i == selected;
            Put(y, left + 2, entries[top + i], width - 4, on ? A_REVERSE : 0, true);
            AddRegion(layer, y, left + 2, width - 4, REGION_LIST_ENTRY, top + i);
            if (on)
                cursor = {y, left + 2};
        }
        // Written over the bottom border, and only while entries remain below.
        if (top + rows < count)
            Put(boxTop + height - 1, left + 2, m_plain ? " v more " : " \u2193 more ", 8);
        return cursor;
    });
    for (;;) {
        const Input input = NextInput();
        m_dirty = true;
        const int code = input.code;
        if (input.key) {
            switch (code) {
            case KEY_UP:
                selected = std::max(0, selected - 1);
                break;
            case KEY_DOWN:
                selected = std::min(count - 1, selected + 1);
                break;
            case KEY_PPAGE:
                selected = std::max(0, selected - rows);
                break;
            case KEY_NPAGE:
                selected = std::min(count - 1, selected + rows);
                break;
            case KEY_HOME:
                selected = 0;
                break;
            case KEY_END:
                selected = count - 1;
                break;
            case KEY_ENTER:
            case KEY_RIGHT:
                return selected;
            case KEY_LEFT:
            case KEY_BACKSPACE:
                return -2;
            case KEY_MOUSE: {
                Region hit{};
                bool doubleClick = false;
                if (ClickedRegion(&hit, &doubleClick) && hit.kind == REGION_LIST_ENTRY)
                    return hit.index;
                break;
            }
            default:
                break;
            }
            continue;
        }
        if ((code == KEY_ESCAPE && !input.meta) || code == KEY_CTRL_C)
            return -1;
        if (IsEnter(code) || code == ' ')
            return selected;
        // Terminals differ in what Backspace sends: curses may report KEY_BACKSPACE, or one of
        // these two characters comes through.
        if (code == 127 || code == 8)
            return -2;
        // A letter jumps to the next entry starting with it.
        if (code > ' ' && code < 0x7F) {
            // Starts after the selected entry and wraps round, so pressing a letter again goes on
            // to the next match. With five entries and 3 selected it tries 4, 0, 1, 2, 3. The cast
            // matters because tolower is undefined for the negative char values that UTF-8 bytes
            // can have.
            for (int k = 1; k <= count; ++k) {
                const int i = (selected + k) % count;
                if (!entries[i].empty() && std::tolower(static_cast<unsigned char>(entries[i][0])) == std::tolower(code)) {
                    selected = i;
                    break;
                }
            }
        }
    }
}

Answer CTerminalWindow::Ask(const std::string& caption, const std::string& text, bool withCancel,
                            const std::string& details)
{
    std::vector<std::pair<std::string, char>> buttons = {{"Yes", 'y'}, {"No", 'n'}};
    if (withCancel)
        buttons.push_back({"Cancel", 'c'});
    // Escape takes the last button, Cancel when there is one and No otherwise, so index 2 can only
    // come back when Cancel was offered.
    const int chosen = RunBox(caption, text, details, buttons, 0, withCancel ? 2 : 1);
    return chosen == 0 ? Answer::Yes : chosen == 1 ? Answer::No : Answer::Cancel;
}

// The buttons' order fixes the meaning of the result: 0 is Yes, 1 is Adopt, 2 is No, and Escape
// gives No. The key for Adopt is 'a' whatever adoptLabel says.
Answer CTerminalWindow::AskGenerateOrAdopt(const std::string& caption, const std::string& text,
                                           const std::string& details, const std::string& adoptLabel)
{
    // Adding the library's IPs is the default, as in the other windows.
    const int chosen =
        RunBox(caption, text, details, {{"Yes", 'y'}, {adoptLabel, 'a'}, {"No", 'n'}}, 1, 2);
    return chosen == 0 ? Answer::Yes : chosen == 1 ? Answer::Adopt : Answer::No;
}

namespace {

// The windows' Reload button text without its mnemonic mark: here the
// answer's key is shown beside it.
std::string ReloadAnswerText()
{
    std::string text;
    // Working byte by byte is enough for UTF-8, where no byte of a longer character equals '&'.
    for (const char* c = RELOAD_ANSWER_TEXT; *c; ++c) {
        if (*c != '&')
            text.push_back(*c);
    }
    return text;
}

}  // namespace

Answer CTerminalWindow::AskOverwriteOrReload(const std::string& caption, const std::string& text)
{
    // No, which loses nothing, on Enter and on Escape alike.
    const int chosen = RunBox(caption, text, std::string(), {{"Yes", 'y'}, {ReloadAnswerText(), 'r'}, {"No", 'n'}}, 2, 2);
    return chosen == 0 ? Answer::Yes : chosen == 1 ? Answer::Reload : Answer::No;
}

// With a single button, Enter, Escape and a click all give 0, so the result is not used. Each kind
// other than Information gets the "(!)" mark.
void CTerminalWindow::ShowMessage(MessageKind kind, const std::string& caption, const std::string& text)
{
    // The mark stands for the other windows' icons.
    const char* mark = kind == MessageKind::Information ? "(i) " : "(!) ";
    RunBox(caption, mark + text, std::string(), {{"OK", 'o'}}, 0, 0);
}

void CTerminalWindow::ShowInformationDialog(const std::string& text, unsigned int elapseMs)
{
    // The user can close it before the time is up; an elapseMs of 0 leaves it open until then.
    RunBox("Information", text, std::string(), {{"Close", 'c'}}, 0, 0, elapseMs);
}

void CTerminalWindow::ShowAboutBox()
{
    RunBox(ABOUT_CAPTION, ABOUT_TEXT, std::string(), {{ABOUT_OK, 'o'}}, 0, 0);
}

// Walks the folders with one RunList per step and returns the folder chosen, or an empty string
// when the user gives up.
std::string CTerminalWindow::ChooseFolder(const std::string& title, const std::string& start)
{
    // Opened at the nearest folder that exists, else at the working folder.
    std::string folder = start;
    // With only /a existing, a start of /a/b/c tries /a/b and then stops at /a. A path that is its
    // own parent becomes empty, which ends the loop at a root that is not there.
    while (!folder.empty() && !IsDirectory(folder)) {
        const std::string up = RemoveLastComponent(folder);
        folder = up == folder ? std::string() : up;
    }
    if (folder.empty())
        folder = AbsoluteFromWorkingFolder(".");
    int initial = 0;
    std::string cameFrom;
    for (;;) {
        const std::vector<std::string> names = FolderEntries(folder);
        std::vector<std::string> entries = {USE_THIS_FOLDER, "../"};
        // After going up, the folder just left is selected again. Its index is the size of
        // `entries` before it is added, which counts the two fixed entries.
        for (const std::string& name : names) {
            if (name == cameFrom)
                initial = static_cast<int>(entries.size());
            entries.push_back(name + "/");
        }
        const int chosen = RunList(title, folder, entries, initial);
        // Both hold for one list only: a folder that is entered starts at its first entry.
        initial = 0;
        cameFrom.clear();
        if (chosen == -1)
            return std::string();
        if (chosen == 0)
            return folder;
        if (chosen == 1 || chosen == -2) {
            const std::string up = RemoveLastComponent(folder);
            // At the root there is nowhere to go, so the same folder is listed again.
            if (!up.empty() && up != folder) {
                cameFrom = FileNameOf(folder);
                folder = up;
            }
            continue;
        }
        // The two fixed entries come first, so entry 4 is names[2]. The path is built from `names`
        // because `entries` carry a trailing slash.
        folder = CombinePath(folder, names[chosen - 2]);
    }
}
