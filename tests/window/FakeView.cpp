/*
 * Lets the tests play both the window and its user. What the controller shows lands in plain
 * fields the tests read, while selections and check marks that change go back to the controller as
 * events. Questions, messages and dialogs are recorded first, then run the test's one-shot action,
 * and questions take their answer last. The fixture ties view and controller together in Open,
 * which a test calls before it ticks or clicks.
 */
#include "FakeView.h"

#include <utility>

#include "config/DriverConfig.h"
#include "config/ConfigFile.h"

void FakeView::FillSeries(const std::vector<std::string>& entries)
{
    series = entries;
    // Dropped without an event. The next SelectSeries(0) then counts as a change even if entry 0
    // was selected before the refill.
    selectedSeries = -1;
}

void FakeView::SelectSeries(int index)
{
    // Also ends the recursion if the controller selects the same index again while handling the
    // event, since the index is stored before the report.
    if (selectedSeries == index)
        return;
    selectedSeries = index;
    // A combo box reports every change of its selection.
    if (controller)
        controller->OnSeriesChanged(index);
}

void FakeView::FillIpRows(const std::vector<std::string>& names)
{
    ++fillIpRowsCalls;
    rows.clear();
    // Rows start unchecked, so a following ShowIpRow reports an event for a checked row and none
    // for an unchecked one.
    for (const std::string& name : names)
        rows.push_back({name, false, true});
}

void FakeView::ShowIpRow(int row, bool checked, bool available)
{
    ASSERT_GE(row, 0);
    ASSERT_LT(row, static_cast<int>(rows.size()));
    // Stored before the comparison below, so a change of availability alone is kept but raises no
    // event.
    rows[row].available = available;
    if (rows[row].checked == checked)
        return;
    rows[row].checked = checked;
    // A check list reports every change of a check mark.
    if (controller)
        controller->OnIpRowCheckChanged(row, checked);
}

// Unlike ShowIpRow this reports even an unchanged mark, and it needs the controller that Open
// sets.
void FakeView::UserTicksRow(int row, bool checked)
{
    ASSERT_GE(row, 0);
    ASSERT_LT(row, static_cast<int>(rows.size()));
    rows[row].checked = checked;
    controller->OnIpRowCheckChanged(row, checked);
}

void FakeView::UserSelectsSeries(int index)
{
    selectedSeries = index;
    controller->OnSeriesChanged(index);
}

void FakeView::BoxIsUp()
{
    if (whileNextBoxIsUp) {
        auto action = std::move(whileNextBoxIsUp);
        // Cleared before the call: the action may bring up another box, which would otherwise run
        // it again.
        whileNextBoxIsUp = nullptr;
        action();
    }
}

Answer FakeView::Ask(const std::string& caption, const std::string& text, bool withCancel,
                     const std::string& details)
{
    boxes.push_back({ShownBox::Question, caption, text, details, withCancel, 0});
    BoxIsUp();
    // Looked at only after BoxIsUp, so the action run there can still queue the answer to this
    // very question.
    if (answers.empty())
        return withCancel ? Answer::Cancel : Answer::No;
    const Answer answer = answers.front();
    answers.pop_front();
    return answer;
}

Answer FakeView::AskGenerateOrAdopt(const std::string& caption, const std::string& text, const std::string& details,
                                    const std::string& adoptLabel)
{
    boxes.push_back({ShownBox::Question, caption, text, details, false, 0, adoptLabel});
    BoxIsUp();
    if (answers.empty())
        return Answer::No;
    const Answer answer = answers.front();
    answers.pop_front();
    return answer;
}

Answer FakeView::AskOverwriteOrReload(const std::string& caption, const std::string& text)
{
    boxes.push_back({ShownBox::Question, caption, text, "overwrite or reload", false, 0});
    BoxIsUp();
    if (answers.empty())
        return Answer::No;
    const Answer answer = answers.front();
    answers.pop_front();
    return answer;
}

void FakeView::ShowMessage(MessageKind kind, const std::string& caption, const std::string& text)
{
    // Any kind other than Error and Warning is recorded as Information.
    const ShownBox::Kind shown = kind == MessageKind::Error     ? ShownBox::Error
                                 : kind == MessageKind::Warning ? ShownBox::Warning
                                                                : ShownBox::Information;
    boxes.push_back({shown, caption, text, std::string(), false, 0});
    BoxIsUp();
}

void FakeView::ShowInformationDialog(const std::string& text, unsigned int elapseMs)
{
    boxes.push_back({ShownBox::InfoDialog, std::string(), text, std::string(), false, elapseMs});
    BoxIsUp();
}

void FakeView::ShowAboutBox()
{
    boxes.push_back({ShownBox::About, std::string(), std::string(), std::string(), false, 0});
    BoxIsUp();
}

std::string FakeView::ChooseFolder(const std::string& title, const std::string& start)
{
    // The chooser is not recorded in boxes and leaves whileNextBoxIsUp pending for the next real
    // box.
    chooserTitle = title;
    chooserStart = start;
    return chooserAnswer;
}

std::vector<ShownBox> FakeView::BoxesOf(ShownBox::Kind kind) const
{
    std::vector<ShownBox> found;
    for (const ShownBox& box : boxes) {
        if (box.kind == kind)
            found.push_back(box);
    }
    return found;
}

void WindowLogicTest::SetUp()
{
    ScratchAppTest::SetUp();
    CopyLibrary(LibraryFolder());
}

void CopyLibrary(const std::string& to)
{
    // From the test data, not from a scratch copy: in the Windows build the
    // C++ library refuses a tree copy between two folders of one drive
    // ("File exists"), taking them for one file.
    CopyTree(std::string(RAVEL_TEST_DATA_DIR) + "/app/driver", to);
}

void WindowLogicTest::TearDown()
{
    // The controller works on the view and the session, so it goes before the base class cleans
    // up.
    m_controller.reset();
    ScratchAppTest::TearDown();
}

WindowController& WindowLogicTest::Open()
{
    m_controller.reset();
    // A fresh view forgets queued answers and hooks, so tests set those after Open.
    m_view = FakeView();
    m_controller = std::make_unique<WindowController>(m_view, m_session);
    // Set before OnInitDialog, or the selections and check marks made there would raise no events.
    m_view.controller = m_controller.get();
    m_controller->OnInitDialog();
    m_controller->OnShown();
    return *m_controller;
}

void WindowLogicTest::SetFolder(const std::string& text)
{
    // Setting the text raises no event; the controller reads it on the tick.
    m_view.folderText = text;
    Tick();
}

std::vector<int> RowChecks(const FakeView& view)
{
    std::vector<int> checks;
    for (const FakeView::Row& row : view.rows)
        checks.push_back(row.checked ? 1 : 0);
    return checks;
}

std::vector<int> RowAvailability(const FakeView& view)
{
    std::vector<int> available;
    for (const FakeView::Row& row : view.rows)
        available.push_back(row.available ? 1 : 0);
    return available;
}

void FakeView::ShowWaiting(const std::string& text)
{
    waitingTexts.push_back(text);
    waiting = text;
}

void FakeView::PumpEvents()
{
    ++pumpRuns;
    // Stays set between runs, unlike whileNextBoxIsUp.
    if (whilePumping)
        whilePumping(pumpRuns);
}
