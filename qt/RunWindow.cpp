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

int RunWindow(int argc, char** argv, ConfigSession& session)
{
    // The executable has made sure there is a display before loading this.
    CDriverConfigApp app(argc, argv);
    CDriverConfigDlg dialog(session);
    dialog.exec();
    return 0;
}
