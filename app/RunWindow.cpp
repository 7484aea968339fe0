#include "app/RunWindow.h"

#include <cstdlib>

#include "app/AppResources.h"
#include "app/DriverConfigDlg.h"

CDriverConfigApp::CDriverConfigApp(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("ravel_tool"));
    setApplicationVersion(QStringLiteral(RAVEL_VERSION_TEXT));
    // Matches the installed desktop entry, so the desktop finds the window's icon.
    setDesktopFileName(QStringLiteral("ravel_tool"));
    setWindowIcon(AppIcon());
}

CDriverConfigApp::~CDriverConfigApp() = default;

bool CDriverConfigApp::InitInstance(ConfigSession& session)
{
    CDriverConfigDlg dialog(session);
    dialog.exec();
    return false;
}

int CDriverConfigApp::ExitInstance()
{
    return 0;
}

int RunWindow(int argc, char** argv, ConfigSession& session)
{
    // The executable has made sure there is a display before loading this.
    CDriverConfigApp app(argc, argv);
    app.InitInstance(session);
    return app.ExitInstance();
}
