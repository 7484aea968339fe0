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
    ASSERT_EQ(m_session.LoadConfigFile(m_path, *saved, &error), 1) << error;
    EXPECT_EQ(saved->ipTables[0][0].checked, 0);
    EXPECT_EQ(saved->ipTables[0][1].checked, 1);
    EXPECT_FALSE(m_session.IsConfigDirty());
}

TEST_F(SaveTest, AFailedSaveIsShownAndStaysChanged)
{
    Open();
    m_view.UserTicksRow(0, false);
    Tick();
    // A configuration file inside a "folder" that is a plain file cannot be written.
    WriteFileOrDie(m_dir / "blocker", "x");
    const std::string badPath = m_dir / "blocker/ravel_tool.ini";
    m_session.SetFilePath(badPath);

    m_controller->OnSaveClicked();
    Tick();
    const std::vector<ShownBox> errors = m_view.BoxesOf(ShownBox::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].caption, "ravel_tool");
    // Named by the file (POSIX) or by the folder in its way (Windows).
    EXPECT_EQ(errors[0].text.rfind("The configuration could not be saved:\n" + (m_dir / "blocker"), 0), 0u)
        << errors[0].text;
    EXPECT_TRUE(m_session.IsConfigDirty());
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
    EXPECT_EQ(notices[0].caption, "ravel_tool");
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
    EXPECT_EQ(m_view.boxes[0].caption, "ravel_tool");
    EXPECT_EQ(m_view.boxes[0].text.rfind("ravel_tool.ini was changed by another program. Overwrite it?\n\n", 0), 0u)
        << m_view.boxes[0].text;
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

TEST_F(SaveTest, AFileChangedElsewhereCanBeReloadedAndNoIsTheDefault)
{
    Open();
    m_view.UserTicksRow(0, false);
    Tick();
    std::string theirs = ReadFileOrDie(m_path);
    Replace(theirs, "MCU=\"ZR7A1\"", "MCU=\"ZR5A1\"");
    WriteFileOrDie(m_path, theirs);

    // A box closed without a button, or Enter on its default: nothing is written or taken.
    m_controller->OnSaveClicked();
    Tick();
    ASSERT_EQ(m_view.boxes.size(), 1u);
    EXPECT_EQ(m_view.boxes[0].details, "overwrite or reload");
    // What each answer does, Reload's loss above all.
    EXPECT_EQ(m_view.boxes[0].text,
              "ravel_tool.ini was changed by another program. Overwrite it?\n\n"
              "Yes writes the window's settings over it. Reload takes its settings and discards the window's "
              "unsaved changes. No leaves both as they are.");
    EXPECT_EQ(ReadFileOrDie(m_path), theirs);
    EXPECT_EQ(CurrentIpTable(m_session.Live())[0].checked, 0);

    // Reload: the file's values replace the window's, and the file stays as it is.
    m_view.answers = {Answer::Reload};
    m_controller->OnSaveClicked();
    Tick();
    EXPECT_EQ(ReadFileOrDie(m_path), theirs);
    EXPECT_EQ(std::string(m_session.Live().mcuName), "ZR5A1");
    EXPECT_EQ(m_view.selectedSeries, 1);
    EXPECT_EQ(RowChecks(m_view), TableChecks(m_session.Live()));
    EXPECT_FALSE(m_session.IsConfigDirty());
    EXPECT_FALSE(m_view.saveEnabled);

    // Nothing to save after it, so closing asks nothing; a later save asks no more.
    m_view.UserTicksRow(1, false);
    m_controller->OnSaveClicked();
    Tick();
    EXPECT_EQ(m_view.boxes.size(), 2u);
    EXPECT_NE(ReadFileOrDie(m_path), theirs);
}

TEST_F(SaveTest, AReloadFromTheClosePromptKeepsTheWindowOpen)
{
    Open();
    m_view.UserTicksRow(0, false);
    Tick();
    std::string theirs = ReadFileOrDie(m_path);
    Replace(theirs, "MCU=\"ZR7A1\"", "MCU=\"ZR5A1\"");
    WriteFileOrDie(m_path, theirs);

    m_view.answers = {Answer::Yes, Answer::Reload};
    m_controller->OnCloseRequested();
    EXPECT_FALSE(m_view.closed);
    EXPECT_EQ(ReadFileOrDie(m_path), theirs);
    EXPECT_EQ(std::string(m_session.Live().mcuName), "ZR5A1");
    m_controller->OnCloseRequested();
    EXPECT_TRUE(m_view.closed);
    EXPECT_EQ(m_view.boxes.size(), 2u);
}

TEST_F(SaveTest, AFolderThatIsNotThereIsSavedOnlyAfterSayingSo)
{
    Open();
    const std::string before = ReadFileOrDie(m_path);
    const std::string missing = m_dir / "unmounted/lib";
    SetFolder(missing);

    m_view.answers = {Answer::No};
    m_controller->OnSaveClicked();
    Tick();
    ASSERT_EQ(m_view.boxes.size(), 1u);
    EXPECT_EQ(m_view.boxes[0].caption, "ravel_tool");
    EXPECT_EQ(m_view.boxes[0].text, "The driver folder does not exist:\n" + missing +
                                        "\n\nSave it anyway? (It may be on a drive that is not mounted now.)");
    EXPECT_EQ(ReadFileOrDie(m_path), before);
    EXPECT_TRUE(m_view.saveEnabled);

    m_view.answers = {Answer::Yes};
    m_controller->OnSaveClicked();
    Tick();
    EXPECT_NE(ReadFileOrDie(m_path).find("unmounted"), std::string::npos);
    EXPECT_FALSE(m_view.saveEnabled);

    // A folder that is there asks nothing.
    SetFolder(LibraryFolder());
    m_controller->OnSaveClicked();
    Tick();
    EXPECT_EQ(m_view.boxes.size(), 2u);
    EXPECT_FALSE(m_view.saveEnabled);
}

namespace {

#ifdef _WIN32
const char kUserRootVariable[] = "APPDATA";
#else
const char kUserRootVariable[] = "XDG_CONFIG_HOME";
#endif

}  // namespace

// The window says which file it works on; where the file beside the
// executable cannot be written, it reads it, and the first save moves the
// configuration to the per-user file, made from it, saying so once.
TEST_F(SaveTest, TheWindowNamesItsFileAndAMoveToThePerUserFile)
{
    ScopedEnv userRoot(kUserRootVariable, (m_dir / "user").c_str());
    const std::string user = CombinePath(CombinePath(m_dir / "user", "ravel_tool"), "ravel_tool.ini");
    Open();
    EXPECT_EQ(m_view.configFile, m_path);
    EXPECT_EQ(m_view.configNote, "");
    m_controller.reset();
    ASSERT_TRUE(PathExists(m_path));  // the first run beside the executable
    const std::string beside = "; team note\r\n" + ReadFileOrDie(m_path);
    WriteFileOrDie(m_path, beside);

    m_session.SetFolderWritableCheck([](const std::string&) { return false; });
    Open();
    EXPECT_EQ(m_view.configFile, m_path);
    EXPECT_EQ(m_view.configNote, "It cannot be written (read-only folder): Save Config File keeps the configuration in "
                                 "your own settings folder from then on.");
    EXPECT_FALSE(PathExists(user));
    m_view.UserTicksRow(0, false);
    m_controller->OnSaveClicked();
    Tick();
    const std::vector<ShownBox> notices = m_view.BoxesOf(ShownBox::Information);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].text,
              m_path + " cannot be written (read-only folder); the configuration is now kept in " + user);
    EXPECT_EQ(ReadFileOrDie(m_path), beside);
    EXPECT_EQ(ReadFileOrDie(user).rfind("; team note\r\n", 0), 0u);
    EXPECT_EQ(m_view.configFile, user);
    EXPECT_EQ(m_view.configNote, "Used because the file beside the program cannot be written (read-only folder).");

    // The next save writes the per-user file without a word.
    m_view.UserTicksRow(0, true);
    m_controller->OnSaveClicked();
    Tick();
    EXPECT_EQ(m_view.BoxesOf(ShownBox::Information).size(), 1u);
    EXPECT_EQ(ReadFileOrDie(m_path), beside);
    EXPECT_FALSE(m_session.IsConfigDirty());
}
