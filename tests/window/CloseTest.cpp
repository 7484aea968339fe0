// Closing: a question only when the configuration changed, judged at the
// moment of closing; Yes saves, No discards, Cancel stays; a failed save
// keeps the window open.
#include <cstdio>

#include "FakeView.h"
#include "config/ConfigFile.h"
#include "config/DriverConfig.h"
#include "support/TestSupport.h"

using CloseTest = WindowLogicTest;

TEST_F(CloseTest, UnchangedClosesWithoutAsking)
{
    Open();
    Tick();
    // No answer is queued: a question with a Cancel button would be answered Cancel, so closed
    // would stay false as well.
    m_controller->OnCloseRequested();
    EXPECT_TRUE(m_view.closed);
    EXPECT_TRUE(m_view.boxes.empty());
}

TEST_F(CloseTest, AnswersToTheQuestion)
{
    struct Case {
        const char* name;
        Answer answer;
        bool closed;
        bool saved;
    };
    const Case cases[] = {
        {"yes", Answer::Yes, true, true},
        {"no", Answer::No, true, false},
        {"cancel", Answer::Cancel, false, false},
    };
    for (const Case& c : cases) {
        // Without this, the second case would load the library folder saved by the first, and
        // typing the same folder would leave no change to ask about.
        std::remove(m_path.c_str());  // a first run each time
        Open();
        Tick();
        // Read after opening, so only what closing writes counts as a save.
        const std::string before = ReadFileIfThere(m_path);
        SetFolder(WithTrailingSeparator(LibraryFolder()));
        m_view.answers.push_back(c.answer);
        m_controller->OnCloseRequested();

        ASSERT_EQ(m_view.boxes.size(), 1u) << c.name;
        EXPECT_EQ(m_view.boxes[0].kind, ShownBox::Question);
        EXPECT_EQ(m_view.boxes[0].caption, "Question");
        EXPECT_EQ(m_view.boxes[0].text, "Option has changed, save it before close?");
        EXPECT_TRUE(m_view.boxes[0].withCancel);
        EXPECT_EQ(m_view.closed, c.closed) << c.name;
        EXPECT_EQ(ReadFileIfThere(m_path) != before, c.saved) << c.name;
        // Only Yes brings the saved record level with the live one; No closes with the change
        // still unsaved.
        EXPECT_EQ(m_session.IsConfigDirty() == 0, c.saved) << c.name;
    }
}

TEST_F(CloseTest, ChangeMadeSinceTheLastTickIsNotLost)
{
    Open();
    Tick();
    // Typed and closed at once, with no pump run in between.
    m_view.folderText = LibraryFolder();
    m_view.answers.push_back(Answer::Yes);
    // The last tick saw the old text, so the close request itself has to take the new one.
    // SetFolder would hide this, because it ticks.
    m_controller->OnCloseRequested();
    ASSERT_EQ(m_view.boxes.size(), 1u);
    EXPECT_TRUE(m_view.closed);
    // A separate record, so the check sees what the file holds and not the session's live
    // configuration.
    auto saved = NewConfig();
    std::string error;
    ASSERT_EQ(m_session.LoadConfigFile(m_path, *saved, &error), 1) << error;
    EXPECT_EQ(std::string(saved->folder), LibraryFolder());
}

TEST_F(CloseTest, YesWithAFailedSaveKeepsTheWindowOpen)
{
    Open();
    m_view.UserTicksRow(0, false);
    Tick();
    WriteFileOrDie(m_dir / "blocker", "x");
    // Set only after Open, so loading is unaffected. No folder can be made below "blocker", which
    // is a plain file, so the save fails.
    m_session.SetFilePath(m_dir / "blocker/ravel_tool.ini");

    m_view.answers.push_back(Answer::Yes);
    m_controller->OnCloseRequested();
    // The question comes first, then the error about the failed save.
    ASSERT_EQ(m_view.boxes.size(), 2u);
    EXPECT_EQ(m_view.boxes[1].kind, ShownBox::Error);
    EXPECT_NE(m_view.boxes[1].text.find("blocker"), std::string::npos);
    const std::string stays = "\n\nThe window stays open.";
    EXPECT_EQ(m_view.boxes[1].text.substr(m_view.boxes[1].text.size() - stays.size()), stays);
    EXPECT_FALSE(m_view.closed);
    EXPECT_TRUE(m_session.IsConfigDirty());

    // Asked again on the next try; No now closes.
    m_view.answers.push_back(Answer::No);
    m_controller->OnCloseRequested();
    // The list still holds the first question and the error; the third box is the new question,
    // and No adds no error.
    EXPECT_EQ(m_view.boxes.size(), 3u);
    EXPECT_TRUE(m_view.closed);
}
