// Saving: what fails is shown with its file and cause and the window stays
// changed; a file not understood is kept beside the new one; a file another
// program changed is overwritten only when the user says so.
#include "FakeView.h"
#include "config/ConfigFile.h"
#include "config/DriverConfig.h"
#include "platform/Platform.h"
#include "support/TestSupport.h"

namespace {

void Replace(std::string& text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

}  // namespace

using SaveTest = WindowLogicTest;

TEST_F(SaveTest, WritesTheSelectionTheWindowShows)
{
    Open();
    m_view.UserTicksRow(0, false);
    m_controller->OnSaveClicked();
    Tick();
    auto saved = NewConfig();
    std::string error;
    ASSERT_EQ(LoadConfigFile(m_path, *saved, &error), 1) << error;
    EXPECT_EQ(saved->ipTables[0][0].checked, 0);
    EXPECT_EQ(saved->ipTables[0][1].checked, 1);
    EXPECT_FALSE(IsConfigDirty());
}

TEST_F(SaveTest, AFailedSaveIsShownAndStaysChanged)
{
    Open();
    m_view.UserTicksRow(0, false);
    Tick();
    // A configuration file inside a "folder" that is a plain file cannot be written.
    WriteFileOrDie(m_dir / "blocker", "x");
    const std::string badPath = m_dir / "blocker/ravel_tool.ini";
    SetConfigFilePath(badPath);

    m_controller->OnSaveClicked();
    Tick();
    const std::vector<ShownBox> errors = m_view.BoxesOf(ShownBox::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].caption, "Error");
    // Named by the file (POSIX) or by the folder in its way (Windows).
    EXPECT_EQ(errors[0].text.rfind("The configuration could not be saved:\n" + (m_dir / "blocker"), 0), 0u)
        << errors[0].text;
    EXPECT_TRUE(IsConfigDirty());
    EXPECT_TRUE(m_view.saveEnabled);
}

TEST_F(SaveTest, AFileNotUnderstoodIsKeptAsABackup)
{
    // What an editor's "Unicode" without a byte-order mark looks like.
    std::string original;
    for (char c : std::string("[Config]\r\nPath=\"x\"\r\n")) {
        original.push_back(c);
        original.push_back('\0');
    }
    WriteFileOrDie(m_path, original);
    Open();
    m_view.UserTicksRow(0, false);
    m_controller->OnSaveClicked();
    Tick();
    EXPECT_EQ(ReadFileIfThere(m_path + ".bak"), original);
    EXPECT_NE(ReadFileOrDie(m_path), original);
    const std::vector<ShownBox> notices = m_view.BoxesOf(ShownBox::Information);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].caption, "Information");
    EXPECT_NE(notices[0].text.find(m_path + ".bak"), std::string::npos) << notices[0].text;
}

TEST_F(SaveTest, AFileChangedElsewhereIsOverwrittenOnlyWhenTheUserSaysSo)
{
    Open();
    m_view.UserTicksRow(0, false);
    Tick();

    // Another program (an editor, another ravel_tool) changes the file.
    std::string theirs = ReadFileOrDie(m_path);
    Replace(theirs, "MCU=\"ZR7A1\"", "MCU=\"ZR5A1\"");
    WriteFileOrDie(m_path, theirs);

    m_view.answers.push_back(Answer::No);
    m_controller->OnSaveClicked();
    Tick();
    ASSERT_EQ(m_view.boxes.size(), 1u);
    EXPECT_EQ(m_view.boxes[0].kind, ShownBox::Question);
    EXPECT_EQ(m_view.boxes[0].caption, "Question");
    EXPECT_EQ(m_view.boxes[0].text, "ravel_tool.ini was changed by another program. Overwrite it?");
    EXPECT_FALSE(m_view.boxes[0].withCancel);
    EXPECT_EQ(ReadFileOrDie(m_path), theirs);
    EXPECT_TRUE(m_view.saveEnabled);

    // Yes in the close prompt asks the same; No keeps the window open.
    m_view.answers = {Answer::Yes, Answer::No};
    m_controller->OnCloseRequested();
    ASSERT_EQ(m_view.boxes.size(), 3u);
    EXPECT_EQ(m_view.boxes[2].text, m_view.boxes[0].text);
    EXPECT_FALSE(m_view.closed);
    EXPECT_EQ(ReadFileOrDie(m_path), theirs);

    // Yes overwrites; the next save asks nothing.
    m_view.answers = {Answer::Yes};
    m_controller->OnSaveClicked();
    Tick();
    EXPECT_NE(ReadFileOrDie(m_path), theirs);
    EXPECT_FALSE(m_view.saveEnabled);
    m_view.UserTicksRow(1, false);
    m_controller->OnSaveClicked();
    Tick();
    EXPECT_EQ(m_view.boxes.size(), 4u);
    EXPECT_FALSE(m_view.saveEnabled);
}
