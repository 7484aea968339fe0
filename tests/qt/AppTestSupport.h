// Shared set-up of the window tests: one QApplication for the program, a
// scratch configuration file and driver library per test, and recorded
// answers to the window's question boxes.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QString>
#include <QStringList>

#include "qt/DriverConfigDlg.h"
#include "config/ConfigSession.h"
#include "support/TestSupport.h"

class QListWidget;
class QWidget;

void EnsureTestApp();

// Mouse input on a row of the IP list as a user gives it: a click on the
// row's check box, and a double click on its text.
void ClickCheckBoxOfRow(QListWidget* list, int row);
void DoubleClickRowText(QListWidget* list, int row);
// Where the style puts a row's check box, in the list viewport's coordinates.
QRect CheckBoxRectOfRow(QListWidget* list, int row);

// Check marks of the list's rows (the table's: TableChecks).
std::vector<int> ListChecks(const QListWidget* list);

// Processes events until the condition holds or the time is up.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 3000);

struct RecordedPrompt {
    QString caption;
    QString text;
    QString details;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    // The button Enter presses, and the one closing the box presses (NoButton: none).
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    QMessageBox::StandardButton escapeButton = QMessageBox::NoButton;
    // The texts of the buttons.
    QStringList buttonTexts;
};

// Answers every box of the window from a queue (No when it is empty) and
// keeps what each box showed.
class PromptRecorder {
public:
    PromptRecorder();
    ~PromptRecorder();

    void Queue(QMessageBox::StandardButton answer) { m_answers.push_back(answer); }
    // Runs the action while the next box is up, before it is answered.
    void WhileNextBoxIsUp(std::function<void()> action) { m_during = std::move(action); }
    const std::vector<RecordedPrompt>& Prompts() const { return m_prompts; }
    int Count(const QString& caption) const;
    // Messages with this icon, which name the program in their caption.
    int Count(QMessageBox::Icon icon) const;
    void Clear() { m_prompts.clear(); }

private:
    std::deque<QMessageBox::StandardButton> m_answers;
    std::function<void()> m_during;
    std::vector<RecordedPrompt> m_prompts;
};

// A visible top-level window of that object name, or null.
QWidget* FindTopLevel(const char* objectName);

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens the main window on the scratch configuration and shows it.
    CDriverConfigDlg& OpenWindow();
    // The scratch driver library (a folder holding drv.c and inc/drv.h).
    std::string LibraryFolder() const { return m_scratch / "lib"; }
    std::string ConfigPath() const { return m_scratch / "ravel_tool.ini"; }
    // Types a folder into the Folder edit and lets one pump run take it.
    void SetFolder(const std::string& folder);
    void Tick() { m_window->OnTimer(); }

    ScratchDir m_scratch;
    ConfigSession m_session;
    PromptRecorder m_prompts;
    std::unique_ptr<CDriverConfigDlg> m_window;
};
