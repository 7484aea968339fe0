// Shows the native dialogs one at a time, for scripts/wine-window-test.sh,
// which looks at them on a virtual screen, presses keys and takes pictures:
//   show_dialogs about          the about box; prints how it was closed
//   show_dialogs info <ms>      the information dialog closing itself after
//                               <ms>; prints how long it was open
//   show_dialogs main           the main window's template alone, without
//                               its logic; Escape closes it
// and looks into another program's window, where a test needs more than
// keys and pictures:
//   show_dialogs where <caption> <control id> [row]
//                               prints the screen point "x y" of the control's
//                               middle, or of a list row's check box and
//                               "text x y" of its text
//   show_dialogs text <caption> <control id>
//                               prints the control's text and whether it is
//                               enabled: "enabled <text>" or "disabled <text>"
//   show_dialogs focus <caption>
//                               prints the id of the control that has the
//                               keyboard focus in that window (0: none)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "res/resource.h"
#include "win32/AboutDlg.h"
#include "win32/DialogTemplate.h"

namespace {

HWND FindControl(const char* caption, const char* id)
{
    const HWND window = FindWindowW(nullptr, Wide(caption).c_str());
    if (!window) {
        std::fprintf(stderr, "no window captioned \"%s\"\n", caption);
        return nullptr;
    }
    // A number is a control id; a name, the first control of that window
    // class (the system's dialogs' controls have ids of their own).
    const bool number = id[0] >= '0' && id[0] <= '9';
    const HWND control = number ? GetDlgItem(window, std::atoi(id)) : FindWindowExW(window, nullptr, Wide(id).c_str(), nullptr);
    if (!control)
        std::fprintf(stderr, "the window \"%s\" has no control %s\n", caption, id);
    return control;
}

int Where(const char* caption, const char* id, const char* row)
{
    const HWND control = FindControl(caption, id);
    if (!control)
        return 1;
    RECT rect{};
    if (row) {
        if (SendMessageW(control, LB_GETITEMRECT, static_cast<WPARAM>(std::atoi(row)),
                         reinterpret_cast<LPARAM>(&rect)) == LB_ERR) {
            std::fprintf(stderr, "control %s has no row %s\n", id, row);
            return 1;
        }
        // The check box sits at the row's left, as high as the row allows.
        const int height = rect.bottom - rect.top;
        POINT box{rect.left + 2 + height / 2 - 1, rect.top + height / 2};
        POINT text{rect.left + 3 * height, rect.top + height / 2};
        ClientToScreen(control, &box);
        ClientToScreen(control, &text);
        std::printf("%ld %ld\ntext %ld %ld\n", box.x, box.y, text.x, text.y);
        return 0;
    }
    GetWindowRect(control, &rect);
    std::printf("%ld %ld\n", (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    return 0;
}

int Text(const char* caption, const char* id)
{
    const HWND control = FindControl(caption, id);
    if (!control)
        return 1;
    // GetWindowTextW would give another process's edit control its caption,
    // not its text.
    std::wstring text(static_cast<size_t>(SendMessageW(control, WM_GETTEXTLENGTH, 0, 0)) + 1, L'\0');
    text.resize(static_cast<size_t>(
        SendMessageW(control, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()))));
    std::printf("%s %s\n", IsWindowEnabled(control) ? "enabled" : "disabled", Utf8(text).c_str());
    return 0;
}

int Focus(const char* caption)
{
    const HWND window = FindWindowW(nullptr, Wide(caption).c_str());
    if (!window) {
        std::fprintf(stderr, "no window captioned \"%s\"\n", caption);
        return 1;
    }
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) {
        std::fprintf(stderr, "no thread information for \"%s\"\n", caption);
        return 1;
    }
    std::printf("%d\n", info.hwndFocus ? GetDlgCtrlID(info.hwndFocus) : 0);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 4 && std::strcmp(argv[1], "where") == 0)
        return Where(argv[2], argv[3], argc >= 5 ? argv[4] : nullptr);
    if (argc >= 4 && std::strcmp(argv[1], "text") == 0)
        return Text(argv[2], argv[3]);
    if (argc >= 3 && std::strcmp(argv[1], "focus") == 0)
        return Focus(argv[2]);
    if (argc >= 2 && std::strcmp(argv[1], "about") == 0) {
        CAboutDlg about;
        const INT_PTR result = about.DoModal();
        std::printf("about: closed with %s\n", result == IDOK ? "IDOK" : result == IDCANCEL ? "IDCANCEL" : "an error");
        return result == IDOK || result == IDCANCEL ? 0 : 1;
    }
    if (argc >= 3 && std::strcmp(argv[1], "info") == 0) {
        // From the moment it is on the screen, as a person would count.
        static std::chrono::steady_clock::time_point shown;
        SetDialogInitHook([](HWND, int) { shown = std::chrono::steady_clock::now(); });
        CInfoDlg info("Create driver successfully!", static_cast<unsigned>(std::atoi(argv[2])), nullptr);
        const INT_PTR result = info.DoModal();
        const auto open = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - shown);
        std::printf("info: closed after %lld ms\n", static_cast<long long>(open.count()));
        return result == IDCANCEL ? 0 : 1;
    }
    if (argc >= 2 && std::strcmp(argv[1], "main") == 0) {
        const INT_PTR result = RunModalDialog(
            ResourceModule(), IDD_DRIVERCONFIG_DIALOG, nullptr,
            [](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> INT_PTR {
                if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL)
                    EndDialog(dialog, IDCANCEL);
                return message == WM_INITDIALOG;
            },
            0);
        std::printf("main: closed with %s\n", result == IDCANCEL ? "IDCANCEL" : "an error");
        return result == IDCANCEL ? 0 : 1;
    }
    std::fprintf(stderr, "usage: show_dialogs about | info <milliseconds> | main | where <caption> <id> [row] | text <caption> <id> | focus <caption>\n");
    return 2;
}
