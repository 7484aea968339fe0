// The real main window by keyboard alone, in the dialog's own modal loop:
// Tab goes through the controls in the order they stand on the screen, the
// labels' key letters reach their controls and the buttons' press them, and
// a button that turns off while it has the focus hands it on, so that Tab
// and Escape keep working (they once did nothing after Save until the mouse
// was used).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "config/ConfigSession.h"
#include "res/resource.h"
#include "support/TestSupport.h"
#include "win32/DialogTemplate.h"
#include "win32/MainDlg.h"

// After windows.h, which it needs.
#include <commctrl.h>

namespace {

int FocusId()
{
    const HWND focus = GetFocus();
    return focus ? GetDlgCtrlID(focus) : 0;
}

// A key as the keyboard gives it to the control with the focus.
void PostKey(UINT key)
{
    const HWND focus = GetFocus();
    PostMessageW(focus, WM_KEYDOWN, key, 1);
    PostMessageW(focus, WM_KEYUP, key, 0xC0000001);
}

// Alt and a letter: the dialog manager's mnemonic.
void PostAltKey(wchar_t letter)
{
    PostMessageW(GetFocus(), WM_SYSCHAR, letter, 0x20000001);
}

// Runs steps one per timer tick in whatever loop is running (the dialog's,
// or a box's above it); a step returns false to be tried again.
struct Script {
    std::vector<std::function<bool()>> steps;
    size_t next = 0;
    int tries = 0;
    std::string stuck;
    HWND dialog = nullptr;

    static Script*& Running()
    {
        static Script* script = nullptr;
        return script;
    }
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
    {
        Script* self = Running();
        if (!self || self->next >= self->steps.size())
            return;
        if (self->steps[self->next]()) {
            ++self->next;
            self->tries = 0;
        } else if (++self->tries > 100) {
            // About ten seconds on one step: the window is left as it is.
            self->stuck = "step " + std::to_string(self->next) + " never came true";
            self->next = self->steps.size();
            EndDialog(self->dialog, IDCANCEL);
        }
    }
};

const char* Name(int id)
{
    switch (id) {
    case IDC_FOLDER: return "Folder";
    case IDC_BROWSE: return "...";
    case IDC_MCU_TYPE: return "MCU Type";
    case IDC_SELECT_ALL: return "Select All";
    case IDC_IP_LIST: return "IP list";
    case IDOK: return "Generate";
    case IDCANCEL: return "Close";
    case IDC_SAVE_CONFIG: return "Save";
    default: return "another control";
    }
}

}  // namespace

TEST(MainWindowKeys, TabKeyLettersAndAButtonTurningOff)
{
    ScratchDir dir;
    const std::string library = dir / "lib";
    CopyTree(std::string(RAVEL_TEST_DATA_DIR) + "/app/driver", library);
    ConfigSession session;
    session.SetFilePath(dir / "ravel_tool.ini");
    CMainDlg window(session);

    Script script;
    std::vector<std::string> focusWalk;
    std::vector<std::string> reached;
    bool boxSeen = false;
    int selectAllBefore = -1;
    auto item = [&](int id) { return GetDlgItem(script.dialog, id); };
    auto focusOn = [&](int id) { SendMessageW(script.dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(item(id)), TRUE); };
    // The question or chooser a key opened, answered or closed.
    auto closeBox = [&](const wchar_t* caption, WPARAM how) {
        const HWND box = FindWindowW(nullptr, caption);
        if (!box)
            return false;
        boxSeen = true;
        PostMessageW(box, how == IDNO ? TDM_CLICK_BUTTON : WM_COMMAND, how, 0);
        return true;
    };
    auto steps = std::vector<std::function<bool()>>{
        // A library in the Folder edit: Generate and Save (the folder changed) both on.
        [&] {
            SetDlgItemTextW(script.dialog, IDC_FOLDER, Wide(library).c_str());
            return true;
        },
        [&] {
            if (!IsWindowEnabled(item(IDOK)) || !IsWindowEnabled(item(IDC_SAVE_CONFIG)))
                return false;
            focusOn(IDC_FOLDER);
            return true;
        },
    };
    for (int i = 0; i < 8; ++i) {
        steps.push_back([&] {
            PostKey(VK_TAB);
            return true;
        });
        steps.push_back([&] {
            focusWalk.push_back(Name(FocusId()));
            return true;
        });
    }
    for (wchar_t letter : {L'm', L'i', L'f'}) {
        steps.push_back([&, letter] {
            focusOn(IDCANCEL);
            PostAltKey(letter);
            return true;
        });
        steps.push_back([&, letter] {
            reached.push_back(std::string(1, static_cast<char>(letter)) + ": " + Name(FocusId()));
            return true;
        });
    }
    steps.insert(steps.end(), {
        // Alt+A: Select All's next state.
        [&] {
            selectAllBefore = static_cast<int>(SendMessageW(item(IDC_SELECT_ALL), BM_GETCHECK, 0, 0));
            PostAltKey(L'a');
            return true;
        },
        [&] { return static_cast<int>(SendMessageW(item(IDC_SELECT_ALL), BM_GETCHECK, 0, 0)) != selectAllBefore; },
        // Alt+G: the confirmation, answered No.
        [&] {
            boxSeen = false;
            PostAltKey(L'g');
            return true;
        },
        [&] { return closeBox(L"Question", IDNO); },
        // Alt+.: the folder chooser, cancelled.
        [&] {
            reached.push_back(std::string("g: ") + (boxSeen ? "question" : "nothing"));
            boxSeen = false;
            PostAltKey(L'.');
            return true;
        },
        [&] { return closeBox(L"Browse for Folder", IDCANCEL); },
        [&] {
            reached.push_back(std::string(".: ") + (boxSeen ? "chooser" : "nothing"));
            return IsWindowVisible(script.dialog) != FALSE;
        },
        // Save by Space with the focus on it: once saved it turns off, and the focus moves on.
        [&] {
            if (!IsWindowEnabled(item(IDC_SAVE_CONFIG)))
                return false;
            focusOn(IDC_SAVE_CONFIG);
            PostKey(VK_SPACE);
            return true;
        },
        [&] { return !IsWindowEnabled(item(IDC_SAVE_CONFIG)); },
        [&] {
            reached.push_back(std::string("after Save: ") + Name(FocusId()));
            PostKey(VK_TAB);
            return true;
        },
        [&] {
            reached.push_back(std::string("Tab: ") + Name(FocusId()));
            // Alt+C: Close, with nothing left to save.
            PostAltKey(L'c');
            return true;
        },
    });
    script.steps = std::move(steps);
    SetDialogInitHook([&](HWND dialog, int id) {
        if (id != IDD_DRIVERCONFIG_DIALOG)
            return;
        script.dialog = dialog;
        Script::Running() = &script;
    });
    const UINT_PTR timer = SetTimer(nullptr, 0, 120, Script::Tick);
    const INT_PTR result = window.DoModal();
    KillTimer(nullptr, timer);
    Script::Running() = nullptr;
    SetDialogInitHook(nullptr);

    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(script.stuck, "");
    EXPECT_EQ(script.next, script.steps.size()) << "the window closed before the end";
    EXPECT_EQ(focusWalk, (std::vector<std::string>{"...", "MCU Type", "Select All", "IP list", "Generate", "Close",
                                                   "Save", "Folder"}));
    EXPECT_EQ(reached, (std::vector<std::string>{"m: MCU Type", "i: IP list", "f: Folder", "g: question",
                                                 ".: chooser", "after Save: Folder", "Tab: ..."}));
    EXPECT_FALSE(session.IsConfigDirty());
}

// Labels stand just before their controls in the template, which gives a
// screen reader each control's name and the label's key letter its
// control; the key letters differ.
TEST(MainWindowKeys, LabelsComeBeforeTheirControlsAndKeyLettersDiffer)
{
    const HWND dialog = CreateModelessDialog(
        ResourceModule(), IDD_DRIVERCONFIG_DIALOG, nullptr,
        [](HWND, UINT message, WPARAM, LPARAM) -> INT_PTR { return message == WM_INITDIALOG; }, 0);
    ASSERT_NE(dialog, nullptr);
    auto text = [](HWND window) {
        std::wstring t(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
        t.resize(static_cast<size_t>(GetWindowTextW(window, t.data(), static_cast<int>(t.size()))));
        return Utf8(t);
    };
    std::vector<std::string> order;
    std::string letters;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        const std::string t = text(child);
        const int id = GetDlgCtrlID(child);
        if (GetWindowLongW(child, GWL_STYLE) & WS_TABSTOP)
            order.push_back(Name(id));
        else if (!t.empty() && id == IDC_STATIC)
            order.push_back("label " + t);
        const size_t amp = t.find('&');
        if (amp != std::string::npos && amp + 1 < t.size())
            letters += static_cast<char>(std::tolower(static_cast<unsigned char>(t[amp + 1])));
    }
    EXPECT_EQ(order, (std::vector<std::string>{"label &Folder", "Folder", "...", "label &MCU Type", "MCU Type",
                                               "Select All", "label &IP Selection", "IP list", "Generate", "Close",
                                               "Save", "label Configuration file"}));
    std::string sorted = letters;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "key letters: " << letters;
    EXPECT_EQ(sorted.size(), 8u) << "key letters: " << letters;
    DestroyWindow(dialog);
}
