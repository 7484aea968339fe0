// Starts the window mode: the application object and the main dialog.
#pragma once

#include <QApplication>

class ConfigSession;

// The application object of the window mode; the command-line mode never
// creates one.
class CDriverConfigApp : public QApplication {
    Q_OBJECT
public:
    CDriverConfigApp(int& argc, char** argv);
    ~CDriverConfigApp() override;
};

// Runs the main dialog modally; the process ends when it closes.
int RunWindow(int argc, char** argv, ConfigSession& session);
