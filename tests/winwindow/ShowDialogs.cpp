// Shows the native dialogs one at a time, for scripts/wine-window-test.sh,
// which looks at them on a virtual screen, presses keys and takes pictures:
//   show_dialogs about          the about box; prints how it was closed
//   show_dialogs info <ms>      the information dialog closing itself after
//                               <ms>; prints how long it was open
//   show_dialogs main           the main window's template alone, without
//                               its logic; Escape closes it
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "res/resource.h"
#include "win32app/AboutDlg.h"
#include "win32app/DialogTemplate.h"

int main(int argc, char** argv)
{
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
    std::fprintf(stderr, "usage: show_dialogs about | info <milliseconds> | main\n");
    return 2;
}
