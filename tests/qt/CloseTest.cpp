// Closing: a question only when the configuration changed, judged at the
// moment of closing; Yes saves, No discards, Cancel stays; a failed save
// keeps the window open.
#include <cstdio>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "AppTestSupport.h"
#include "config/DriverConfig.h"
#include "config/ConfigFile.h"
#include "platform/Platform.h"

namespace {

const QString CLOSE_QUESTION = QStringLiteral("Option has changed, save it before close?");

}  // namespace

using CloseTest = WindowTest;

TEST_F(CloseTest, UnchangedClosesWithoutAsking)
{
    CDriverConfigDlg& window = OpenWindow();
    Tick();
    QTest::mouseClick(window.CloseButton(), Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.result(), QDialog::Rejected);
    EXPECT_TRUE(m_prompts.Prompts().empty());
}

// What each answer does is the window logic's (tests/window); here each
// answer of the box and each way of closing reach it once.
TEST_F(CloseTest, AnswersToTheQuestion)
{
    struct Case {
        const char* name;
        std::function<void(CDriverConfigDlg&)> close;
        QMessageBox::StandardButton answer;
        bool closed;
        bool saved;
    };
    const Case cases[] = {
        {"button, yes", [](CDriverConfigDlg& w) { QTest::mouseClick(w.CloseButton(), Qt::LeftButton); },
         QMessageBox::Yes, true, true},
        {"Escape, no", [](CDriverConfigDlg& w) { QTest::keyClick(&w, Qt::Key_Escape); }, QMessageBox::No, true, false},
        {"close box, cancel", [](CDriverConfigDlg& w) { w.close(); }, QMessageBox::Cancel, false, false},
    };
    for (const Case& c : cases) {
        m_prompts.Clear();
        std::remove(ConfigPath().c_str());  // a first run each time
        CDriverConfigDlg& window = OpenWindow();
        Tick();
        const std::string before = ReadFileIfThere(ConfigPath());
        SetFolder(LibraryFolder() + "/");
        m_prompts.Queue(c.answer);
        c.close(window);

        ASSERT_EQ(m_prompts.Prompts().size(), 1u) << c.name;
        EXPECT_EQ(m_prompts.Prompts()[0].caption, QStringLiteral("Question"));
        EXPECT_EQ(m_prompts.Prompts()[0].text, CLOSE_QUESTION);
        EXPECT_EQ(m_prompts.Prompts()[0].buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        EXPECT_EQ(window.isVisible(), !c.closed) << c.name;
        EXPECT_EQ(ReadFileIfThere(ConfigPath()) != before, c.saved) << c.name;
        EXPECT_EQ(m_session.IsConfigDirty() == 0, c.saved) << c.name;
    }
}

TEST_F(CloseTest, ChangeMadeSinceTheLastTickIsNotLost)
{
    CDriverConfigDlg& window = OpenWindow();
    Tick();
    // Typed and closed at once, with no pump run in between.
    window.FolderEdit()->setText(QString::fromStdString(LibraryFolder()));
    m_prompts.Queue(QMessageBox::Yes);
    QTest::keyClick(&window, Qt::Key_Escape);
    ASSERT_EQ(m_prompts.Prompts().size(), 1u);
    EXPECT_FALSE(window.isVisible());
    EXPECT_NE(ReadFileIfThere(ConfigPath()).find("lib"), std::string::npos);
}

TEST_F(CloseTest, YesWithAFailedSaveKeepsTheWindowOpen)
{
    CDriverConfigDlg& window = OpenWindow();
    ClickCheckBoxOfRow(window.IpList(), 0);
    Tick();
    WriteFileOrDie(m_scratch / "blocker", "x");
    m_session.SetFilePath(m_scratch / "blocker/ravel_tool.ini");

    m_prompts.Queue(QMessageBox::Yes);
    QTest::mouseClick(window.CloseButton(), Qt::LeftButton);
    ASSERT_EQ(m_prompts.Prompts().size(), 2u);
    EXPECT_EQ(m_prompts.Prompts()[1].caption, QStringLiteral("ravel_tool"));
    EXPECT_TRUE(m_prompts.Prompts()[1].text.contains(QStringLiteral("blocker")));
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(m_session.IsConfigDirty());

    // Asked again on the next try; No now closes.
    m_prompts.Queue(QMessageBox::No);
    QTest::mouseClick(window.CloseButton(), Qt::LeftButton);
    EXPECT_EQ(m_prompts.Prompts().size(), 3u);
    EXPECT_FALSE(window.isVisible());
}
