#include "app/RunWindow.h"

#include <cstdlib>
#include <iostream>

#include "app/AppResources.h"
#include "app/DriverConfigDlg.h"
#include "app/WindowEntry.h"
#include "cli/CommandLine.h"

CDriverConfigApp::CDriverConfigApp(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("ravel_tool"));
    setApplicationVersion(QStringLiteral("1.0.0.1"));
    // Matches the installed desktop entry, so the desktop finds the window's icon.
    setDesktopFileName(QStringLiteral("ravel_tool"));
    InitAppResources();
    setWindowIcon(AppIcon());
}

CDriverConfigApp::~CDriverConfigApp() = default;

bool CDriverConfigApp::InitInstance()
{
    CDriverConfigDlg dialog;
    dialog.exec();
    return false;
}

int CDriverConfigApp::ExitInstance()
{
    return EXIT_OK;
}

int RunWindow(int argc, char** argv)
{
    if (!HaveDisplay()) {
        std::cerr << "ravel_tool: the window needs a display (neither DISPLAY nor WAYLAND_DISPLAY is set); "
                     "see ravel_tool --help for the command-line mode"
                  << std::endl;
        return EXIT_ERROR;
    }
    CDriverConfigApp app(argc, argv);
    app.InitInstance();
    return app.ExitInstance();
}
