// The window by keyboard alone: Tab goes through the controls in the order
// they stand on the screen, each control's key letter reaches or presses
// it, the focus leaves a control that turns off, and why Generate is off
// stands in the window as text.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "AppTestSupport.h"
#include "config/DriverConfig.h"
#include "qt/Prompts.h"

namespace {

QString FocusName()
{
    QWidget* focus = QApplication::focusWidget();
    return focus ? focus->objectName() : QStringLiteral("(none)");
}

}  // namespace

class KeyboardTest : public WindowTest {
protected:
    // The window with Generate and Save both on, active, so that its keys reach it.
    CDriverConfigDlg& OpenActiveWindow()
    {
        CDriverConfigDlg& window = OpenWindow();
        SetFolder(LibraryFolder());
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        ClickCheckBoxOfRow(window.IpList(), FirstAvailableRow());
        Tick();
        EXPECT_TRUE(window.GenerateButton()->isEnabled());
        EXPECT_TRUE(window.SaveButton()->isEnabled());
        return window;
    }
    int FirstAvailableRow() const
    {
        for (int i = 0; i < m_window->IpList()->count(); ++i) {
            if (m_window->IpList()->item(i)->flags() & Qt::ItemIsEnabled)
                return i;
        }
        return 0;
    }
};

TEST_F(KeyboardTest, TabFollowsTheScreenBothWays)
{
    CDriverConfigDlg& window = OpenActiveWindow();
    window.FolderEdit()->setFocus();
    const QStringList forward = {"IDC_BROWSE", "IDC_MCU_TYPE", "IDC_SELECT_ALL", "IDC_IP_LIST", "IDOK",
                                 "IDCANCEL",   "IDC_SAVE_CONFIG", "IDC_FOLDER"};
    QStringList seen;
    for (int i = 0; i < forward.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        seen << FocusName();
    }
    EXPECT_EQ(seen, forward);
    seen.clear();
    QStringList backward;
    for (int i = forward.size() - 2; i >= 0; --i)
        backward << forward[i];
    backward << forward.last();
    for (int i = 0; i < backward.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        seen << FocusName();
    }
    EXPECT_EQ(seen, backward);
}

// Each key letter from wherever the focus is: a label's takes the focus to
// its control, a button's presses it.
TEST_F(KeyboardTest, EveryControlHasAKeyLetter)
{
    CDriverConfigDlg& window = OpenActiveWindow();
    int chooserRuns = 0;
    SetFolderChooser([&](QWidget*, const QString&, const QString&) {
        ++chooserRuns;
        return QString();
    });
    struct Reach {
        char key;
        const char* control;
    };
    const Reach reaches[] = {{'f', "IDC_FOLDER"}, {'m', "IDC_MCU_TYPE"}, {'i', "IDC_IP_LIST"}};
    for (const Reach& r : reaches) {
        window.CloseButton()->setFocus();
        QTest::keyClick(QApplication::focusWidget(), r.key, Qt::AltModifier);
        EXPECT_EQ(FocusName(), QLatin1String(r.control)) << "Alt+" << r.key;
    }

    // Alt+G: the confirmation (answered No).
    window.FolderEdit()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), 'g', Qt::AltModifier);
    EXPECT_TRUE(WaitUntil([&] { return m_prompts.Count(QStringLiteral("Question")) == 1; })) << "Alt+G";
    // Alt+.: the folder chooser.
    QTest::keyClick(QApplication::focusWidget(), '.', Qt::AltModifier);
    EXPECT_TRUE(WaitUntil([&] { return chooserRuns == 1; })) << "Alt+.";
    // Alt+A: Select All's next state.
    const Qt::CheckState before = window.SelectAllBox()->checkState();
    QTest::keyClick(QApplication::focusWidget(), 'a', Qt::AltModifier);
    EXPECT_TRUE(WaitUntil([&] { return window.SelectAllBox()->checkState() != before; })) << "Alt+A";
    // Alt+S: saved, so Alt+C then closes without asking.
    QTest::keyClick(QApplication::focusWidget(), 's', Qt::AltModifier);
    EXPECT_TRUE(WaitUntil([&] {
        Tick();
        return !m_session.IsConfigDirty();
    })) << "Alt+S";
    QTest::keyClick(QApplication::focusWidget(), 'c', Qt::AltModifier);
    EXPECT_TRUE(WaitUntil([&] { return !window.isVisible(); })) << "Alt+C";
    EXPECT_EQ(m_prompts.Prompts().size(), 1u);
    SetFolderChooser(nullptr);
}

// A button that turns off while it has the focus hands it on, so Tab,
// Enter and Escape keep working without the mouse.
TEST_F(KeyboardTest, TheFocusLeavesAControlThatTurnsOff)
{
    CDriverConfigDlg& window = OpenActiveWindow();
    window.SaveButton()->setFocus();
    QTest::keyClick(window.SaveButton(), Qt::Key_Space);
    Tick();
    ASSERT_FALSE(window.SaveButton()->isEnabled());
    EXPECT_EQ(FocusName(), QStringLiteral("IDC_FOLDER"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(FocusName(), QStringLiteral("IDC_BROWSE"));

    window.GenerateButton()->setFocus();
    SetFolder(LibraryFolder() + "/missing");
    ASSERT_FALSE(window.GenerateButton()->isEnabled());
    EXPECT_EQ(FocusName(), QStringLiteral("IDCANCEL"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(WaitUntil([&] { return !window.isVisible(); })) << "Escape after Generate turned off";
}

TEST_F(KeyboardTest, WhyGenerateIsOffStandsInTheWindow)
{
    CDriverConfigDlg& window = OpenWindow();
    struct Case {
        std::string folder;
        QString status;
    };
    const Case cases[] = {
        {"", QStringLiteral("Generate configuration is off: Choose the driver library folder")},
        {LibraryFolder() + "/missing", QStringLiteral("Generate configuration is off: This folder does not exist")},
        {LibraryFolder(), QString()},
    };
    for (const Case& c : cases) {
        SetFolder(c.folder);
        EXPECT_EQ(window.StatusLabel()->text(), c.status) << c.folder;
        EXPECT_TRUE(window.StatusLabel()->isVisible());
        // Read out with the button too.
        EXPECT_EQ(window.GenerateButton()->accessibleDescription(), c.status.section(QStringLiteral(": "), 1))
            << c.folder;
    }
}
