#include "qt/RunWindow.h"

#include <cstdlib>

#include "qt/AppResources.h"
#include "qt/DriverConfigDlg.h"

CDriverConfigApp::CDriverConfigApp(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("ravel_tool"));
    setApplicationVersion(QStringLiteral(RAVEL_VERSION_TEXT));
    // Matches the installed desktop entry, so the desktop finds the window's icon.
    setDesktopFileName(QStringLiteral("ravel_tool"));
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
    return 0;
}

int RunWindow(int argc, char** argv)
{
    // The executable has made sure there is a display before loading this.
    CDriverConfigApp app(argc, argv);
    app.InitInstance();
    return app.ExitInstance();
}
