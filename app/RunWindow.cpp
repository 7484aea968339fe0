#include "app/RunWindow.h"

#include <cstdlib>
#include <iostream>

#include <QApplication>
#include <QLabel>

#include "cli/CommandLine.h"

namespace {

bool HaveDisplay()
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform)
        return true;
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (display && *display) || (wayland && *wayland);
}

}  // namespace

int RunWindow(int argc, char** argv)
{
    if (!HaveDisplay()) {
        std::cerr << "ravel_tool: the window needs a display (neither DISPLAY nor WAYLAND_DISPLAY is set); "
                     "see ravel_tool --help for the command-line mode"
                  << std::endl;
        return EXIT_ERROR;
    }
    QApplication app(argc, argv);
    QLabel placeholder(QStringLiteral("ravel_tool"));
    placeholder.show();
    return app.exec();
}
