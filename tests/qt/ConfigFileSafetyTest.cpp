// The window never loses what the configuration file holds: a file it did
// not understand is kept beside the new one, and a file another program
// changed is overwritten only when the user says so.
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "AppTestSupport.h"
#include "config/ConfigFile.h"
#include "platform/Platform.h"

namespace {

// Changes the first occurrence only. The result goes back through the reference because ASSERT_NE
// needs a function returning void. When the text is not found, the assertion leaves just this
// helper: the string stays as it was and the calling test runs on, already marked as failed.
void Replace(std::string& text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

}  // namespace

using ConfigFileSafetyTest = WindowTest;

TEST_F(ConfigFileSafetyTest, AFileNotUnderstoodIsShownAndKeptByTheSave)
{
    // What an editor's "Unicode" without a byte-order mark looks like.
    std::string original;
    // Each character gets a zero byte after it, so "[" becomes 5B 00, which is UTF-16
    // little-endian. The bytes are pushed singly because a plain C string would end at the first
    // zero.
    for (char c : std::string("[Config]\r\nPath=\"x\"\r\n")) {
        original.push_back(c);
        original.push_back('\0');
    }
    WriteFileOrDie(ConfigPath(), original);

    CDriverConfigDlg& window = OpenWindow();
    // The message may come after OpenWindow has returned, so the test waits for it.
    ASSERT_TRUE(WaitUntil([&] { return m_prompts.Count(QMessageBox::Critical) == 1; }));
    const QString shown = m_prompts.Prompts().back().text;
    EXPECT_TRUE(shown.contains(QString::fromStdString(ConfigPath()))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("not understood"))) << shown.toStdString();
    // Opening alone must leave the file byte for byte as it was; only the save below may replace
    // it.
    EXPECT_EQ(ReadFileOrDie(ConfigPath()), original);

    // Save is enabled only for a changed configuration, and a click on a disabled button does
    // nothing; hence the toggle and the tick before the click.
    ClickCheckBoxOfRow(window.IpList(), 0);
    Tick();
    QTest::mouseClick(window.SaveButton(), Qt::LeftButton);
    Tick();
    EXPECT_EQ(ReadFileIfThere(ConfigPath() + ".bak"), original);
    EXPECT_NE(ReadFileOrDie(ConfigPath()), original);
    ASSERT_EQ(m_prompts.Count(QMessageBox::Information), 1);
    EXPECT_TRUE(m_prompts.Prompts().back().text.contains(QString::fromStdString(ConfigPath() + ".bak")))
        << m_prompts.Prompts().back().text.toStdString();
}

TEST_F(ConfigFileSafetyTest, LinesThatAreNoIpsAreWarnedAboutOnceTheWindowIsUp)
{
    {
        CDriverConfigDlg& first = OpenWindow();  // writes the first-run file
        (void)first;
        // Destroys the window, so the reference above is dead from here; the block keeps it from
        // being used later.
        m_window.reset();
    }
    std::string text = ReadFileOrDie(ConfigPath());
    // The line break belongs to the searched text, so the new line lands directly below the
    // section header, as its first entry.
    Replace(text, "[IP_list_ZR7A1]\r\n", "[IP_list_ZR7A1]\r\n; GPIO=false\r\n");
    WriteFileOrDie(ConfigPath(), text);

    OpenWindow();
    ASSERT_TRUE(WaitUntil([&] { return m_prompts.Count(QMessageBox::Warning) == 1; }));
    const QString shown = m_prompts.Prompts().back().text;
    EXPECT_TRUE(shown.contains(QString::fromStdString(ConfigPath()) + QStringLiteral(":"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral(";"))) << shown.toStdString();
    EXPECT_EQ(m_prompts.Count(QMessageBox::Critical), 0);
}

TEST_F(ConfigFileSafetyTest, AFileChangedElsewhereIsOverwrittenOnlyWhenTheUserSaysSo)
{
    CDriverConfigDlg& window = OpenWindow();
    ClickCheckBoxOfRow(window.IpList(), 0);
    Tick();

    // Another program (an editor, another ravel_tool) changes the file.
    std::string theirs = ReadFileOrDie(ConfigPath());
    // Any difference in content would do for a foreign change; this one also leaves a file that
    // still parses.
    Replace(theirs, "MCU=\"ZR7A1\"", "MCU=\"ZR5A1\"");
    WriteFileOrDie(ConfigPath(), theirs);

    m_prompts.Queue(QMessageBox::No);
    QTest::mouseClick(window.SaveButton(), Qt::LeftButton);
    Tick();
    ASSERT_EQ(m_prompts.Prompts().size(), 1u);
    EXPECT_TRUE(m_prompts.Prompts()[0].text.startsWith(
        QStringLiteral("ravel_tool.ini was changed by another program. Overwrite it?\n\n")));
    const RecordedPrompt& asked = m_prompts.Prompts()[0];
    EXPECT_EQ(asked.caption, QStringLiteral("ravel_tool"));
    // Retry is the standard button that stands in for reloading; its label is replaced, as the
    // next check shows.
    EXPECT_EQ(asked.buttons, QMessageBox::Yes | QMessageBox::Retry | QMessageBox::No);
    EXPECT_TRUE(asked.buttonTexts.contains(QStringLiteral("&Reload and discard changes")))
        << asked.buttonTexts.join(',').toStdString();
    // Enter and closing the box lose nothing.
    EXPECT_EQ(asked.defaultButton, QMessageBox::No);
    EXPECT_EQ(asked.escapeButton, QMessageBox::No);
    EXPECT_EQ(ReadFileOrDie(ConfigPath()), theirs);
    EXPECT_TRUE(window.SaveButton()->isEnabled());

    // Yes in the close prompt asks the same; No keeps the window open.
    m_prompts.Queue(QMessageBox::Yes);
    // Answers are used up in the order queued: Yes goes to the close question, No to the overwrite
    // question it leads to. These become prompts 1 and 2, after prompt 0 from the Save click.
    m_prompts.Queue(QMessageBox::No);
    QTest::mouseClick(window.CloseButton(), Qt::LeftButton);
    ASSERT_EQ(m_prompts.Prompts().size(), 3u);
    EXPECT_EQ(m_prompts.Prompts()[2].text, m_prompts.Prompts()[0].text);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(ReadFileOrDie(ConfigPath()), theirs);

    // Yes overwrites; the next save asks nothing.
    m_prompts.Queue(QMessageBox::Yes);
    QTest::mouseClick(window.SaveButton(), Qt::LeftButton);
    Tick();
    EXPECT_NE(ReadFileOrDie(ConfigPath()), theirs);
    EXPECT_FALSE(window.SaveButton()->isEnabled());
    // The save left nothing to write, so a new change is needed to enable the button again.
    ClickCheckBoxOfRow(window.IpList(), 1);
    Tick();
    QTest::mouseClick(window.SaveButton(), Qt::LeftButton);
    Tick();
    // One prompt from the first save, two from closing and one from the overwrite make four; the
    // last save added none.
    EXPECT_EQ(m_prompts.Prompts().size(), 4u);
}

TEST_F(ConfigFileSafetyTest, ReloadTakesTheChangedFileAndDropsTheWindowsChanges)
{
    CDriverConfigDlg& window = OpenWindow();
    ClickCheckBoxOfRow(window.IpList(), 0);
    Tick();
    std::string theirs = ReadFileOrDie(ConfigPath());
    Replace(theirs, "MCU=\"ZR7A1\"", "MCU=\"ZR5A1\"");
    WriteFileOrDie(ConfigPath(), theirs);

    m_prompts.Queue(QMessageBox::Retry);
    QTest::mouseClick(window.SaveButton(), Qt::LeftButton);
    Tick();
    ASSERT_EQ(m_prompts.Prompts().size(), 1u);
    EXPECT_EQ(ReadFileOrDie(ConfigPath()), theirs);
    // The window opened with ZR7A1; index 1 is the ZR5A1 that only the changed file names, so the
    // reload has reached the combo box.
    EXPECT_EQ(window.McuCombo()->currentIndex(), 1);
    EXPECT_EQ(ListChecks(window.IpList()), TableChecks(m_session.Live()));
    // After the reload the live and the saved configuration agree, so the toggled row no longer
    // counts as a change.
    EXPECT_FALSE(window.SaveButton()->isEnabled());
}
