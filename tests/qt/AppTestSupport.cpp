/*
 * Helpers that let tests work the Qt window without a person: they find where the style draws a
 * row's parts and send mouse events there, wait for conditions while events run, and answer
 * message boxes. PromptRecorder installs a handler that records each box and supplies its answer.
 * WindowTest ties this together: SetUp prepares the application, the configuration path and the
 * driver library, then OpenWindow must be called before SetFolder or Tick, which use the window.
 */
#include "AppTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>

#include "qt/Prompts.h"
#include "config/DriverConfig.h"
#include "config/ConfigFile.h"

namespace {

// Rebuilds the style option for one row, so the style can be asked where the check box and the
// text lie. The row is scrolled into view first, because its rectangle is in viewport coordinates
// and a click outside the viewport would miss.
QStyleOptionViewItem RowOption(QListWidget* list, int row)
{
    QListWidgetItem* item = list->item(row);
    list->scrollToItem(item);
    QStyleOptionViewItem option;
    option.initFrom(list->viewport());
    option.rect = list->visualItemRect(item);
    // The layout depends on these flags: the style reserves room for a check box only when told
    // that the row has one.
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.text = item->text();
    option.font = list->font();
    option.checkState = item->checkState();
    return option;
}

}  // namespace

QRect CheckBoxRectOfRow(QListWidget* list, int row)
{
    const QStyleOptionViewItem option = RowOption(list, row);
    return list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list);
}

void ClickCheckBoxOfRow(QListWidget* list, int row)
{
    // Sent to the viewport, the child widget in which an item view receives its mouse input and to
    // which the rectangle refers.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, CheckBoxRectOfRow(list, row).center());
}

void DoubleClickRowText(QListWidget* list, int row)
{
    const QStyleOptionViewItem option = RowOption(list, row);
    const QRect text = list->style()->subElementRect(QStyle::SE_ItemViewItemText, &option, list);
    // The order a real double click arrives in.
    QTest::mousePress(list->viewport(), Qt::LeftButton, Qt::NoModifier, text.center());
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, Qt::NoModifier, text.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, text.center());
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, Qt::NoModifier, text.center());
}

// Gives 1 for a fully checked row and 0 otherwise, so a partially checked one counts as 0.
std::vector<int> ListChecks(const QListWidget* list)
{
    std::vector<int> checks;
    for (int i = 0; i < list->count(); ++i)
        checks.push_back(list->item(i)->checkState() == Qt::Checked ? 1 : 0);
    return checks;
}

void EnsureTestApp()
{
    if (QApplication::instance())
        return;
    // QApplication keeps a reference to argc and uses argv for as long as it lives, so both must
    // be static.
    static int argc = 1;
    static char name[] = "app_tests";
    static char* argv[] = {name, nullptr};
    // Lives for the whole test program.
    new QApplication(argc, argv);
}

// The condition is tested before the clock, so one that already holds returns at once without
// events being processed.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QTest::qWait(10);
    }
    return true;
}

PromptRecorder::PromptRecorder()
{
    // The handler captures this object, so the destructor has to take it out again.
    SetPromptHandler([this](QMessageBox& box) {
        RecordedPrompt prompt;
        prompt.caption = box.windowTitle();
        prompt.text = box.text();
        prompt.details = box.detailedText();
        prompt.icon = box.icon();
        prompt.buttons = box.standardButtons();
        if (box.defaultButton())
            prompt.defaultButton = box.standardButton(box.defaultButton());
        if (auto* escape = qobject_cast<QAbstractButton*>(box.escapeButton()))
            prompt.escapeButton = box.standardButton(escape);
        for (QAbstractButton* button : box.buttons())
            prompt.buttonTexts << button->text();
        // Stored before the action runs, so the action can already look at the box it interrupts.
        m_prompts.push_back(prompt);
        if (m_during) {
            // Moved out and cleared before the call, so a box opened by the action doesn't run it
            // again, and the action may set up the next one.
            auto action = std::move(m_during);
            m_during = nullptr;
            action();
        }
        // Chosen after the action, which may therefore still queue the answer. With an empty
        // queue, a Yes/No box gets No and a box with only Ok gets Ok.
        QMessageBox::StandardButton answer = QMessageBox::No;
        if (!m_answers.empty()) {
            answer = m_answers.front();
            m_answers.pop_front();
        } else if (!(box.standardButtons() & QMessageBox::No)) {
            answer = QMessageBox::Ok;
        }
        return answer;
    });
}

PromptRecorder::~PromptRecorder()
{
    SetPromptHandler(nullptr);
}

int PromptRecorder::Count(const QString& caption) const
{
    int n = 0;
    for (const RecordedPrompt& prompt : m_prompts)
        n += prompt.caption == caption ? 1 : 0;
    return n;
}

int PromptRecorder::Count(QMessageBox::Icon icon) const
{
    int n = 0;
    for (const RecordedPrompt& prompt : m_prompts)
        n += prompt.icon == icon && prompt.caption == QStringLiteral("ravel_tool") ? 1 : 0;
    return n;
}

QWidget* FindTopLevel(const char* objectName)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // Hidden windows are passed over, so a dialog that was closed but not yet deleted is not
        // found.
        if (widget->isVisible() && widget->objectName() == QLatin1String(objectName))
            return widget;
    }
    return nullptr;
}

void WindowTest::SetUp()
{
    EnsureTestApp();
    m_session.SetFilePath(ConfigPath());
    CopyTree(std::string(RAVEL_TEST_DATA_DIR) + "/app/driver", LibraryFolder());
}

// The window goes first, while the session it was built on and the prompt recorder still exist.
// Resetting the chooser keeps one test's folder choice out of the next.
void WindowTest::TearDown()
{
    m_window.reset();
    SetFolderChooser(nullptr);
}

CDriverConfigDlg& WindowTest::OpenWindow()
{
    // On a second call the new window is built before the old one is destroyed, so both exist for
    // a moment.
    m_window = std::make_unique<CDriverConfigDlg>(m_session);
    m_window->show();
    return *m_window;
}

void WindowTest::SetFolder(const std::string& folder)
{
    m_window->FolderEdit()->setText(QString::fromStdString(folder));
    // Runs the timer's work directly, so the folder is taken without waiting for a real timer.
    Tick();
}
