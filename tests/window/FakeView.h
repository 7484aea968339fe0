// A window without a toolkit for the window logic's tests: it records what
// it was told, answers the boxes from a queue, and, like a real list or
// combo box, reports its own changes back to the controller as events.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/ScratchApp.h"
#include "window/WindowController.h"
#include "window/WindowView.h"

struct ShownBox {
    enum Kind { Question, Error, Warning, Information, InfoDialog, About } kind;
    std::string caption;
    std::string text;
    std::string details;
    bool withCancel = false;
    unsigned int elapseMs = 0;
    std::string adoptLabel;  // the third answer's button, for the generate question that offers it
};

class FakeView : public WindowView {
public:
    struct Row {
        std::string name;
        bool checked = false;
        bool available = true;
    };

    std::string FolderText() const override { return folderText; }
    void SetFolderText(const std::string& text) override { folderText = text; }
    void ShowFolderProblem(const std::string& reason) override { folderProblem = reason; }
    void SetFolderPlaceholder(const std::string& text) override { folderPlaceholder = text; }
    void FillSeries(const std::vector<std::string>& entries) override;
    void SelectSeries(int index) override;
    void FillIpRows(const std::vector<std::string>& names) override;
    void ShowIpRow(int row, bool checked, bool available) override;
    void ShowSelectAll(int state) override { selectAll = state; }
    void EnableButtons(bool save, bool generate) override
    {
        saveEnabled = save;
        generateEnabled = generate;
    }
    void ShowGenerateHint(const std::string& reason) override { generateHint = reason; }
    void ShowStatus(const std::string& text) override
    {
        status = text;
        ++statusCalls;
    }
    void ShowConfigFile(const std::string& path, const std::string& note) override
    {
        configFile = path;
        configNote = note;
    }
    void StartPumpTimer(int intervalMs) override { timerIntervals.push_back(intervalMs); }
    Answer Ask(const std::string& caption, const std::string& text, bool withCancel,
               const std::string& details) override;
    // Recorded as a question with withCancel false and adoptLabel set.
    Answer AskGenerateOrAdopt(const std::string& caption, const std::string& text, const std::string& details,
                              const std::string& adoptLabel) override;
    // Recorded as a question with withCancel false and details "overwrite or reload".
    Answer AskOverwriteOrReload(const std::string& caption, const std::string& text) override;
    void ShowMessage(MessageKind kind, const std::string& caption, const std::string& text) override;
    void ShowInformationDialog(const std::string& text, unsigned int elapseMs) override;
    void ShowAboutBox() override;
    std::string ChooseFolder(const std::string& title, const std::string& start) override;
    void CloseWindow() override { closed = true; }
    // Recorded; an empty text ends the wait shown.
    void ShowWaiting(const std::string& text) override;
    // Counts, and runs whilePumping (as the user's events would come in meanwhile).
    void PumpEvents() override;

    // The user's own actions on the controls, as a toolkit reports them.
    void UserTicksRow(int row, bool checked);
    void UserSelectsSeries(int index);

    std::vector<ShownBox> BoxesOf(ShownBox::Kind kind) const;

    WindowController* controller = nullptr;

    std::string folderText;
    std::string folderProblem;
    std::string folderPlaceholder;
    std::string generateHint;
    std::string status;  // the status line
    int statusCalls = 0;
    std::string configFile;  // what ShowConfigFile showed last
    std::string configNote;
    std::vector<std::string> series;
    int selectedSeries = -1;
    std::vector<Row> rows;
    int fillIpRowsCalls = 0;
    int selectAll = -1;
    bool saveEnabled = false;
    bool generateEnabled = false;
    std::vector<int> timerIntervals;
    bool closed = false;

    // Every ShowWaiting text in order, what it shows now, and the pump runs while waiting.
    std::vector<std::string> waitingTexts;
    std::string waiting;
    int pumpRuns = 0;
    // Run at each PumpEvents with the number of that run (1 for the first).
    std::function<void(int run)> whilePumping;

    std::vector<ShownBox> boxes;
    // Answers to the questions, in order; No (or Cancel with a Cancel button) when empty.
    std::deque<Answer> answers;
    // Runs while the next box (or dialog) is up, as a nested modal loop would.
    std::function<void()> whileNextBoxIsUp;

    // The folder chooser: what it returns, and what it was opened with.
    std::string chooserAnswer;
    std::string chooserTitle;
    std::string chooserStart;

private:
    void BoxIsUp();
};

// A scratch executable folder with its configuration file, a driver library
// beside it, and a controller on a fake view.
class WindowLogicTest : public ScratchAppTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes the controller (which loads the configuration), initialises it and "shows" the window.
    WindowController& Open();
    void Tick() { m_controller->OnTimer(); }
    // Types into the Folder edit and lets one pump run take it.
    void SetFolder(const std::string& text);

    std::string ConfigFolder() const { return m_dir / "app"; }
    std::string LibraryFolder() const { return m_dir / "app/lib"; }
    std::string Source() const { return m_dir / "app/lib/drv.c"; }
    std::string Header() const { return m_dir / "app/lib/inc/drv.h"; }

    FakeView m_view;
    std::unique_ptr<WindowController> m_controller;
};

// Copies the test driver library (drv.c and inc/drv.h) to a folder.
void CopyLibrary(const std::string& to);

// Check marks of the view's rows (the table's: TableChecks).
std::vector<int> RowChecks(const FakeView& view);
std::vector<int> RowAvailability(const FakeView& view);
