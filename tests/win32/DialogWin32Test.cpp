// The native about box and information dialog, and the main template, as
// the dialog manager builds them from the resources: texts, order, the
// self-closing timer, and a layout in which no control overlaps another and
// every text fits, with whatever font the machine gives the template.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <shlobj.h>

#include "res/resource.h"
#include "win32/AboutDlg.h"
#include "win32/DialogTemplate.h"
#include "win32/MainDlg.h"

// After windows.h, which it needs.
#include <commctrl.h>

namespace {

std::string WindowText(HWND window)
{
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return Utf8(text);
}

std::string ClassOf(HWND window)
{
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    std::string text = Utf8(name);
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::vector<std::string> ListLines(HWND list)
{
    std::vector<std::string> lines;
    const int count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        std::wstring line(static_cast<size_t>(SendMessageW(list, LB_GETTEXTLEN, i, 0)) + 1, L'\0');
        line.resize(static_cast<size_t>(SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(line.data()))));
        lines.push_back(Utf8(line));
    }
    return lines;
}

// A text's size in a window's font.
SIZE TextSize(HWND window, const std::string& utf8)
{
    std::wstring text = Wide(utf8);
    HDC dc = GetDC(window);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    return size;
}

std::string Describe(const std::string& kind, const std::string& text, const RECT& r)
{
    return kind + " \"" + text + "\" at " + std::to_string(r.left) + "," + std::to_string(r.top) + "-" +
           std::to_string(r.right) + "," + std::to_string(r.bottom);
}

struct Control {
    std::string name;
    RECT painted;  // what the control draws on: a label's text, else the whole control
};

// Every control lies inside the dialog, no two overlap, and every text fits
// its control; failures name the controls.
void ExpectTidyLayout(HWND dialog)
{
    RECT client{};
    GetClientRect(dialog, &client);
    std::vector<Control> controls;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        RECT r{};
        GetWindowRect(child, &r);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
        const std::string kind = ClassOf(child);
        const LONG style = GetWindowLongW(child, GWL_STYLE);
        std::string text = WindowText(child);
        const std::string name = Describe(kind, text, r);
        EXPECT_TRUE(r.left >= client.left && r.top >= client.top && r.right <= client.right &&
                    r.bottom <= client.bottom)
            << name << " leaves the dialog's client area " << client.right << "x" << client.bottom;
        const int width = r.right - r.left;
        const int height = r.bottom - r.top;
        RECT painted = r;
        if (kind == "STATIC" && (style & SS_TYPEMASK) == SS_LEFT) {
            if (text.empty())
                continue;  // filled in at run time; its text is checked where it is set
            // A key letter's marker is not drawn.
            const size_t amp = style & SS_NOPREFIX ? std::string::npos : text.find('&');
            if (amp != std::string::npos)
                text.erase(amp, 1);
            const SIZE size = TextSize(child, text);
            EXPECT_LE(size.cx, width) << name << " is cut: the text is " << size.cx << " wide";
            EXPECT_LE(size.cy, height) << name << " is cut: the text is " << size.cy << " high";
            painted.right = r.left + size.cx;
            painted.bottom = r.top + size.cy;
        } else if (kind == "BUTTON") {
            if (!(style & SS_NOPREFIX)) {
                const size_t amp = text.find('&');
                if (amp != std::string::npos)
                    text.erase(amp, 1);
            }
            const SIZE size = TextSize(child, text);
            const LONG type = style & BS_TYPEMASK;
            // A push button's frame and focus rectangle; a check box's box and its gap.
            const int besides = type == BS_AUTO3STATE || type == BS_AUTOCHECKBOX || type == BS_CHECKBOX
                                    ? GetSystemMetrics(SM_CXMENUCHECK) + 3
                                    : 2 * (GetSystemMetrics(SM_CXEDGE) + 1);
            EXPECT_LE(size.cx + besides, width) << name << " is cut: the text is " << size.cx << " wide";
            EXPECT_LE(size.cy, height) << name << " is cut: the text is " << size.cy << " high";
        } else if (kind == "LISTBOX") {
            RECT inside{};
            GetClientRect(child, &inside);
            const std::vector<std::string> lines = ListLines(child);
            for (const std::string& line : lines) {
                const SIZE size = TextSize(child, line);
                EXPECT_LE(size.cx, inside.right) << name << ": \"" << line << "\" is cut";
            }
            const int rowHeight = static_cast<int>(SendMessageW(child, LB_GETITEMHEIGHT, 0, 0));
            EXPECT_LE(rowHeight * static_cast<int>(lines.size()), inside.bottom)
                << name << ": not every line is in view";
        }
        controls.push_back({name, painted});
    }
    for (size_t i = 0; i < controls.size(); ++i) {
        for (size_t j = i + 1; j < controls.size(); ++j) {
            // Controls that touch in dialog units (the Folder edit and "...")
            // may share a pixel: position and size are rounded apart.
            RECT both{};
            const bool overlap = IntersectRect(&both, &controls[i].painted, &controls[j].painted) &&
                                 both.right - both.left > 1 && both.bottom - both.top > 1;
            EXPECT_FALSE(overlap) << controls[i].name << " overlaps " << controls[j].name;
        }
    }
}

// Ends a modal dialog that is still open after `limit`, so that a dialog
// that never closes fails its test instead of hanging it.
class Watchdog {
public:
    static constexpr INT_PTR kFired = 99;
    explicit Watchdog(UINT limit) : m_timer(SetTimer(nullptr, 0, limit, Fire)) {}
    ~Watchdog() { KillTimer(nullptr, m_timer); }
    static HWND& Dialog()
    {
        static HWND dialog = nullptr;
        return dialog;
    }

private:
    static void CALLBACK Fire(HWND, UINT, UINT_PTR, DWORD)
    {
        if (Dialog())
            EndDialog(Dialog(), kFired);
    }
    UINT_PTR m_timer;
};

class DialogTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        SetDialogInitHook(nullptr);
        Watchdog::Dialog() = nullptr;
    }
};

long long MillisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

TEST_F(DialogTest, AboutBoxShowsNameVersionAndHistoryNewestFirstWithEveryLineInView)
{
    bool seen = false;
    SetDialogInitHook([&](HWND dialog, int id) {
        ASSERT_EQ(id, IDD_ABOUTBOX);
        seen = true;
        EXPECT_EQ(WindowText(dialog), "关于 ravel_tool");
        const HWND list = GetDlgItem(dialog, IDC_HISTORY);
        EXPECT_EQ(GetWindowLongW(list, GWL_STYLE) & LBS_SORT, 0);
        EXPECT_EQ(ListLines(list), (std::vector<std::string>{"2019/05/21 增加CAN", "2019/01/28 增加MCU描述字段",
                                                             "2019/01/25 增加列表禁灰显示", "2019/01/24 V1.0项目创建"}));
        EXPECT_EQ(WindowText(GetDlgItem(dialog, IDOK)), "确定");
        std::vector<std::string> labels;
        for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            if (ClassOf(child) == "STATIC" && (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
                EXPECT_NE(SendMessageW(child, STM_GETICON, 0, 0), 0) << "the icon is not loaded";
            else if (ClassOf(child) == "STATIC")
                labels.push_back(WindowText(child));
        }
        EXPECT_EQ(labels, (std::vector<std::string>{"ravel_tool 1.0 版", "外设驱动配置工具 " RAVEL_VERSION_TEXT}));
        ExpectTidyLayout(dialog);
        EndDialog(dialog, IDOK);
    });
    CAboutDlg about;
    EXPECT_EQ(about.DoModal(), IDOK);
    EXPECT_TRUE(seen);
}

TEST_F(DialogTest, InformationDialogClosesItselfAfterItsDelay)
{
    std::string text;
    SetDialogInitHook([&](HWND dialog, int id) {
        ASSERT_EQ(id, IDD_INFO);
        Watchdog::Dialog() = dialog;
        text = WindowText(GetDlgItem(dialog, IDC_INFO_TEXT));
        EXPECT_EQ(WindowText(dialog), "Information");
        EXPECT_EQ(WindowText(GetDlgItem(dialog, IDCANCEL)), "Close");
        ExpectTidyLayout(dialog);
    });
    Watchdog watchdog(10000);
    const auto start = std::chrono::steady_clock::now();
    CInfoDlg info("Create driver successfully!", 400, nullptr);
    const INT_PTR result = info.DoModal();
    const long long elapsed = MillisecondsSince(start);
    EXPECT_EQ(result, IDCANCEL) << "closed by the watchdog, not by its own timer";
    EXPECT_EQ(text, "Create driver successfully!");
    // Timers never fire early; the system may round them down by a tick.
    EXPECT_GE(elapsed, 400 - 20);
}

TEST_F(DialogTest, InformationDialogClosesAtOnceOnClose)
{
    SetDialogInitHook([&](HWND dialog, int) {
        Watchdog::Dialog() = dialog;
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
    });
    Watchdog watchdog(20000);
    const auto start = std::chrono::steady_clock::now();
    CInfoDlg info("Create driver successfully!", 15000, nullptr);
    EXPECT_EQ(info.DoModal(), IDCANCEL);
    EXPECT_LT(MillisecondsSince(start), 15000) << "it waited for its timer";
}

// The question about a configuration file changed on disk: Yes, Reload and
// No, with No on Enter and on closing the box, where nothing is lost.
TEST_F(DialogTest, OverwriteQuestionOffersReloadAndDefaultsToNo)
{
    enum Action { ClickReload, ClickYes, PressEnter, CloseBox };
    const struct {
        Action action;
        int expected;
    } cases[] = {{ClickReload, ID_ANSWER_RELOAD}, {ClickYes, IDYES}, {PressEnter, IDNO}, {CloseBox, IDNO}};
    for (const auto& c : cases) {
        std::string title;
        std::vector<std::string> buttons;
        int defaultId = 0;
        SetDialogInitHook([&](HWND dialog, int id) {
            ASSERT_EQ(id, OVERWRITE_QUESTION_ID);
            Watchdog::Dialog() = dialog;
            title = WindowText(dialog);
            EnumChildWindows(
                dialog,
                [](HWND child, LPARAM list) {
                    if (ClassOf(child) == "BUTTON")
                        reinterpret_cast<std::vector<std::string>*>(list)->push_back(WindowText(child));
                    return TRUE;
                },
                reinterpret_cast<LPARAM>(&buttons));
            defaultId = LOWORD(SendMessageW(dialog, DM_GETDEFID, 0, 0));
            switch (c.action) {
            case ClickReload:
                PostMessageW(dialog, TDM_CLICK_BUTTON, ID_ANSWER_RELOAD, 0);
                break;
            case ClickYes:
                PostMessageW(dialog, TDM_CLICK_BUTTON, IDYES, 0);
                break;
            case PressEnter:
                PostMessageW(dialog, TDM_CLICK_BUTTON, static_cast<WPARAM>(defaultId), 0);
                break;
            case CloseBox:
                PostMessageW(dialog, WM_CLOSE, 0, 0);
                break;
            }
        });
        Watchdog watchdog(10000);
        const auto start = std::chrono::steady_clock::now();
        int button = 0;
        ASSERT_TRUE(AskOverwriteOrReloadBox(nullptr, "ravel_tool",
                                            "ravel_tool.ini was changed by another program. Overwrite it?", &button));
        EXPECT_LT(MillisecondsSince(start), 10000) << "case " << c.action << ": closed by the watchdog";
        EXPECT_EQ(button, c.expected) << "case " << c.action;
        EXPECT_EQ(title, "ravel_tool");
        EXPECT_EQ(defaultId, IDNO);
        EXPECT_NE(std::find(buttons.begin(), buttons.end(), RELOAD_ANSWER_TEXT), buttons.end());
        SetDialogInitHook(nullptr);
        Watchdog::Dialog() = nullptr;
    }
}

// The generate question that can keep the lines of IPs the configuration
// lacks: a third button, which Enter presses.
TEST_F(DialogTest, GenerateQuestionOffersAddingTheIpsAndDefaultsToIt)
{
    enum Action { ClickAdopt, ClickYes, ClickNo, PressEnter };
    const struct {
        Action action;
        int expected;
    } cases[] = {{ClickAdopt, ID_ANSWER_ADOPT}, {ClickYes, IDYES}, {ClickNo, IDNO}, {PressEnter, ID_ANSWER_ADOPT}};
    for (const auto& c : cases) {
        std::vector<std::string> buttons;
        int defaultId = 0;
        SetDialogInitHook([&](HWND dialog, int id) {
            ASSERT_EQ(id, ADOPT_QUESTION_ID);
            Watchdog::Dialog() = dialog;
            EnumChildWindows(
                dialog,
                [](HWND child, LPARAM list) {
                    if (ClassOf(child) == "BUTTON")
                        reinterpret_cast<std::vector<std::string>*>(list)->push_back(WindowText(child));
                    return TRUE;
                },
                reinterpret_cast<LPARAM>(&buttons));
            defaultId = LOWORD(SendMessageW(dialog, DM_GETDEFID, 0, 0));
            const int click = c.action == ClickAdopt ? ID_ANSWER_ADOPT
                              : c.action == ClickYes ? IDYES
                              : c.action == ClickNo  ? IDNO
                                                     : defaultId;
            PostMessageW(dialog, TDM_CLICK_BUTTON, static_cast<WPARAM>(click), 0);
        });
        Watchdog watchdog(10000);
        int button = 0;
        ASSERT_TRUE(AskWithDetails(nullptr, "Question", "Sure to create driver?", false, "the diff", &button,
                                   "Add to configuration and Generate"));
        EXPECT_EQ(button, c.expected) << "case " << c.action;
        EXPECT_EQ(defaultId, ID_ANSWER_ADOPT);
        EXPECT_NE(std::find(buttons.begin(), buttons.end(), "Add to configuration and Generate"), buttons.end());
        SetDialogInitHook(nullptr);
        Watchdog::Dialog() = nullptr;
    }
}

// The main dialog's template, with no logic behind it.
TEST_F(DialogTest, MainTemplateControlsNeitherOverlapNorCutTheirTexts)
{
    const HWND dialog = CreateModelessDialog(
        ResourceModule(), IDD_DRIVERCONFIG_DIALOG, nullptr,
        [](HWND, UINT message, WPARAM, LPARAM) -> INT_PTR { return message == WM_INITDIALOG; }, 0);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(WindowText(dialog), "ravel_cfg v1.00");
    EXPECT_EQ(GetWindowLongW(GetDlgItem(dialog, IDC_IP_LIST), GWL_STYLE) & LBS_SORT, 0);
    EXPECT_EQ(GetWindowLongW(GetDlgItem(dialog, IDC_MCU_TYPE), GWL_STYLE) & CBS_SORT, 0);
    EXPECT_EQ(GetWindowLongW(GetDlgItem(dialog, IDC_SELECT_ALL), GWL_STYLE) & BS_TYPEMASK, BS_AUTO3STATE);
    ExpectTidyLayout(dialog);
    DestroyWindow(dialog);
}

// The main window's rows and its size at the DPI the suite runs at
// (scripts/wine-window-test.sh runs it at 96, 144 and 192 on a 1366x768
// screen): check boxes as large as the system's and about as tall as the
// text, rows that hold both, and a window within the work area, its list
// shortened where the template is taller than the screen.
TEST_F(DialogTest, MainWindowRowsFollowTheDpiAndTheWindowFitsTheWorkArea)
{
    const HWND dialog = CreateModelessDialog(
        ResourceModule(), IDD_DRIVERCONFIG_DIALOG, nullptr,
        [](HWND, UINT message, WPARAM, LPARAM) -> INT_PTR { return message == WM_INITDIALOG; }, 0);
    ASSERT_NE(dialog, nullptr);
    const HWND list = GetDlgItem(dialog, IDC_IP_LIST);
    for (const wchar_t* name : {L"UART", L"I2C", L"SPI", L"CAN"})
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    RECT before{};
    GetWindowRect(dialog, &before);

    const IpRowMetrics rows = MeasureIpRows(list);
    SendMessageW(list, LB_SETITEMHEIGHT, 0, rows.rowHeight);
    FitDialogIntoWorkArea(dialog, list);
    const SIZE text = TextSize(list, "UART");
    const std::string at = "at " + std::to_string(dpi) + " DPI";
    EXPECT_GE(rows.boxSide, GetSystemMetrics(SM_CXMENUCHECK)) << at;
    EXPECT_GE(rows.boxSide, text.cy - 2) << at << ": the text is " << text.cy << " high";
    EXPECT_GE(rows.rowHeight, std::max<int>(rows.boxSide, text.cy)) << at;
    EXPECT_GE(rows.margin, dpi / 96) << at;
    EXPECT_EQ(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0), rows.rowHeight) << at;

    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(dialog, MONITOR_DEFAULTTONEAREST), &monitor));
    RECT window{};
    GetWindowRect(dialog, &window);
    const RECT& area = monitor.rcWork;
    EXPECT_TRUE(window.left >= area.left && window.top >= area.top && window.right <= area.right &&
                window.bottom <= area.bottom)
        << at << ": the window is " << window.right - window.left << "x" << window.bottom - window.top << " at "
        << window.left << "," << window.top << ", the work area " << area.right - area.left << "x"
        << area.bottom - area.top << " (the template alone is " << before.bottom - before.top << " high)";
    // Save stays level with the list's bottom, wherever that is now.
    RECT listRect{}, saveRect{};
    GetWindowRect(list, &listRect);
    GetWindowRect(GetDlgItem(dialog, IDC_SAVE_CONFIG), &saveRect);
    EXPECT_LE(std::abs(listRect.bottom - saveRect.bottom), rows.rowHeight / 2) << at;
    ExpectTidyLayout(dialog);
    DestroyWindow(dialog);
}

// The face each template names, or the one shown in its place, is what the
// dialog's font is.
TEST_F(DialogTest, DialogsUseTheirTemplateFaceOrAChineseFaceInItsPlace)
{
    struct Case {
        int id;
        const wchar_t* face;
    };
    for (const Case& c : {Case{IDD_ABOUTBOX, L"宋体"}, Case{IDD_DRIVERCONFIG_DIALOG, L"等线"}, Case{IDD_INFO, L"Arial"}}) {
        const HWND dialog = CreateModelessDialog(
            ResourceModule(), c.id, nullptr,
            [](HWND, UINT message, WPARAM, LPARAM) -> INT_PTR { return message == WM_INITDIALOG; }, 0);
        ASSERT_NE(dialog, nullptr) << c.id;
        LOGFONTW font{};
        GetObjectW(reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0)), sizeof font, &font);
        EXPECT_EQ(Utf8(font.lfFaceName), Utf8(DialogFace(c.face))) << c.id;
        DestroyWindow(dialog);
    }
}

// The confirmation's details: a diff that fits is shown whole; a longer one
// is cut after 25 lines with the count of the rest.
TEST(ConfirmationDetails, ALongDiffIsCutWithTheCountOfTheRest)
{
    auto lines = [](int n, bool lastEnds) {
        std::string text;
        for (int i = 1; i <= n; ++i)
            text += "line " + std::to_string(i) + (i < n || lastEnds ? "\n" : "");
        return text;
    };
    const std::string more = " more lines\n(ravel_tool generate --check --diff shows all of them)";
    struct Case {
        std::string details;
        std::string shown;
    };
    for (const Case& c : {Case{"", ""}, Case{"one line", "one line"}, Case{lines(25, true), lines(25, true)},
                          Case{lines(25, false), lines(25, false)},
                          Case{lines(26, false), lines(25, true) + "... 1" + more},
                          Case{lines(26, true), lines(25, true) + "... 1" + more},
                          Case{lines(500, true), lines(25, true) + "... 475" + more}})
        EXPECT_EQ(DetailsToShow(c.details), c.shown) << c.details.size();
}

namespace {

// A drop as the shell hands it to a window: a DROPFILES block in movable
// global memory, names ending with an empty one.
HDROP MakeDrop(POINT point, const std::vector<std::wstring>& names, bool wide)
{
    std::string list;
    for (const std::wstring& name : names) {
        if (wide) {
            list.append(reinterpret_cast<const char*>(name.c_str()), (name.size() + 1) * sizeof(wchar_t));
        } else {
            list.append(std::string(name.begin(), name.end()));
            list.push_back('\0');
        }
    }
    list.append(wide ? sizeof(wchar_t) : 1, '\0');
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + list.size());
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    drop->pFiles = sizeof(DROPFILES);
    drop->pt = point;
    drop->fWide = wide;
    std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), list.data(), list.size());
    GlobalUnlock(memory);
    return static_cast<HDROP>(memory);
}

}  // namespace

// What a drop on the main window gives: every name, when the drop is over
// the Folder edit; the controller then takes one folder or says why not.
TEST(FolderDrop, TheNamesOfADropOverTheTargetAreTaken)
{
    const RECT edit{50, 10, 250, 30};
    const std::wstring folder = L"C:\\Users\\Zoë\\驱动 库\\driver";
    struct Case {
        POINT point;
        std::vector<std::wstring> names;
        bool wide;
        std::vector<std::string> expected;
    };
    for (const Case& c : {Case{{100, 20}, {folder}, true, {Utf8(folder)}},
                          Case{{100, 20}, {folder, L"C:\\other"}, true, {Utf8(folder), "C:\\other"}},
                          Case{{50, 10}, {L"D:\\lib"}, false, {"D:\\lib"}},
                          Case{{100, 40}, {folder}, true, {}},
                          Case{{10, 20}, {folder}, true, {}},
                          Case{{100, 20}, {}, true, {}}}) {
        const HDROP drop = MakeDrop(c.point, c.names, c.wide);
        EXPECT_EQ(DroppedNames(drop, edit), c.expected) << c.point.x << "," << c.point.y;
        DragFinish(drop);
    }
}
