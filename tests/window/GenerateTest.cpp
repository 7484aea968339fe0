// Generate: the confirmation with a preview of the changes, No does nothing,
// Yes rewrites both files on the next pump run and shows the self-closing
// information dialog; failures and warnings are shown with file and cause.
#include "FakeView.h"
#include "config/DriverConfig.h"
#include "platform/Platform.h"
#include "support/TestSupport.h"

class GenerateTest : public WindowLogicTest {
protected:
    void OpenOnLibrary()
    {
        Open();
        SetFolder(LibraryFolder());
        ASSERT_TRUE(m_view.generateEnabled);
        m_oldSource = ReadFileOrDie(Source());
        m_oldHeader = ReadFileOrDie(Header());
    }

    std::string m_oldSource;
    std::string m_oldHeader;
};

TEST_F(GenerateTest, AsksWithAPreviewAndNoDoesNothing)
{
    OpenOnLibrary();
    m_view.answers.push_back(Answer::No);
    m_controller->OnGenerateClicked();
    ASSERT_EQ(m_view.boxes.size(), 1u);
    const ShownBox& ask = m_view.boxes[0];
    EXPECT_EQ(ask.kind, ShownBox::Question);
    EXPECT_EQ(ask.caption, "Question");
    EXPECT_EQ(ask.text, "Sure to create driver?");
    EXPECT_FALSE(ask.withCancel);
    // The details are the unified diff of both files, named as `generate --diff`
    // names them (with "/" on every host, as diffs do).
    EXPECT_EQ(ask.details.rfind("Driver library: " + LibraryFolder() + "\n\n", 0), 0u) << ask.details;
    EXPECT_NE(ask.details.find("\n+++ b/drv.c\n"), std::string::npos) << ask.details;
    EXPECT_NE(ask.details.find("\n+++ b/inc/drv.h\n"), std::string::npos) << ask.details;

    Tick();
    EXPECT_EQ(ReadFileOrDie(Source()), m_oldSource);
    EXPECT_EQ(ReadFileOrDie(Header()), m_oldHeader);
    EXPECT_EQ(m_view.boxes.size(), 1u);
}

// A run killed outright leaves its temporary files beside drv.c and
// inc/drv.h: the window's generation removes them, as generate does, and
// its preview (which writes nothing) leaves them.
TEST_F(GenerateTest, GeneratingRemovesTheTemporaryFilesOfAKilledRun)
{
    OpenOnLibrary();
    const std::string sourceLeftover = JoinPath(LibraryFolder(), ".drv.c.tmp-0a1b2c");
    const std::string headerLeftover = JoinPath(LibraryFolder(), "inc/.drv.h.tmp-Zx9Qw1");
    const std::string lookalike = JoinPath(LibraryFolder(), ".drv.c.tmp-12345");
    for (const std::string& path : {sourceLeftover, headerLeftover, lookalike})
        WriteFileOrDie(path, "left by a killed run\n");
    m_view.answers.push_back(Answer::No);
    m_controller->OnGenerateClicked();
    Tick();
    EXPECT_TRUE(PathExists(sourceLeftover));
    EXPECT_TRUE(PathExists(headerLeftover));

    m_view.answers.push_back(Answer::Yes);
    m_controller->OnGenerateClicked();
    Tick();
    EXPECT_EQ(m_view.BoxesOf(ShownBox::InfoDialog).size(), 1u);
    EXPECT_FALSE(PathExists(sourceLeftover));
    EXPECT_FALSE(PathExists(headerLeftover));
    EXPECT_TRUE(PathExists(lookalike));
    EXPECT_NE(ReadFileOrDie(Source()), m_oldSource);
}

TEST_F(GenerateTest, YesRewritesBothFilesOnTheNextRunAndShowsTheInformationDialog)
{
    OpenOnLibrary();
    m_view.answers.push_back(Answer::Yes);
    m_controller->OnGenerateClicked();
    EXPECT_EQ(ReadFileOrDie(Source()), m_oldSource);  // not before the pump runs

    Tick();
    const std::vector<ShownBox> info = m_view.BoxesOf(ShownBox::InfoDialog);
    ASSERT_EQ(info.size(), 1u);
    EXPECT_EQ(info[0].text, "Create driver successfully!");
    EXPECT_EQ(info[0].elapseMs, 1000u);
    EXPECT_EQ(m_view.boxes.size(), 2u);
    const std::string source = ReadFileOrDie(Source());
    EXPECT_NE(source, m_oldSource);
    EXPECT_NE(source.find("KEYBOARD_CreateFile"), std::string::npos);
    EXPECT_NE(ReadFileOrDie(Header()), m_oldHeader);

    // Asked again, the preview says there is nothing left to change.
    m_view.answers.push_back(Answer::No);
    m_controller->OnGenerateClicked();
    ASSERT_EQ(m_view.boxes.size(), 3u);
    EXPECT_EQ(m_view.boxes[2].details,
              Source() + " and " + Header() + " are already up to date: generating changes nothing.\n");
}

TEST_F(GenerateTest, ThePreviewUsesTheFolderTypedSinceTheLastRun)
{
    Open();
    m_view.folderText = LibraryFolder();  // no pump run since
    m_controller->OnGenerateClicked();
    ASSERT_EQ(m_view.boxes.size(), 1u);
    EXPECT_NE(m_view.boxes[0].details.find("\n+++ b/drv.c\n"), std::string::npos) << m_view.boxes[0].details;
}

TEST_F(GenerateTest, FailureShowsFileAndCauseAndChangesNothing)
{
    OpenOnLibrary();
    // While the question is up, the header turns into something that cannot be read.
    m_view.answers.push_back(Answer::Yes);
    m_view.whileNextBoxIsUp = [this] {
        std::string error;
        ASSERT_TRUE(MoveFile(Header(), Header() + ".away", &error)) << error;
        ASSERT_TRUE(CreateDirectories(Header(), &error)) << error;
    };
    m_controller->OnGenerateClicked();
    Tick();
    const std::vector<ShownBox> errors = m_view.BoxesOf(ShownBox::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text.rfind("The driver could not be created:\n" + Header(), 0), 0u) << errors[0].text;
    EXPECT_NE(errors[0].text.find("\n\nThe driver files are unchanged."), std::string::npos);
    EXPECT_TRUE(m_view.BoxesOf(ShownBox::InfoDialog).empty());
    EXPECT_EQ(ReadFileOrDie(Source()), m_oldSource);
}

TEST_F(GenerateTest, AnIncompleteLibraryIsAWarningNotASuccess)
{
    // A drv.c without the create-file group: the header is generated, the
    // table is not, so the two no longer agree.
    WriteFileOrDie(Source(), "/* no table here */\r\nint unused;\r\n");
    OpenOnLibrary();
    m_view.answers.push_back(Answer::Yes);
    m_controller->OnGenerateClicked();
    Tick();
    const std::vector<ShownBox> warnings = m_view.BoxesOf(ShownBox::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].caption, "ravel_tool");
    EXPECT_EQ(warnings[0].text.rfind("The driver files were written, but the driver is incomplete:\n", 0), 0u)
        << warnings[0].text;
    EXPECT_NE(warnings[0].text.find(Source() + ":1:"), std::string::npos) << warnings[0].text;
    EXPECT_TRUE(m_view.BoxesOf(ShownBox::InfoDialog).empty());
    EXPECT_NE(ReadFileOrDie(Header()), m_oldHeader);
}

TEST_F(GenerateTest, OtherWarningsFollowTheInformationDialog)
{
    OpenOnLibrary();
    // An unselected IP whose name is no identifier: its lines are commented
    // out, so the driver is complete, but the name is worth a warning.
    IpEntry& row = CurrentIpTable(m_session.Live())[1];
    CopyText(row.name, "my-ip");
    row.checked = 0;
    Tick();
    m_view.answers.push_back(Answer::Yes);
    m_controller->OnGenerateClicked();
    Tick();
    ASSERT_EQ(m_view.boxes.size(), 3u);
    EXPECT_EQ(m_view.boxes[1].kind, ShownBox::InfoDialog);
    EXPECT_EQ(m_view.boxes[2].kind, ShownBox::Warning);
    EXPECT_EQ(m_view.boxes[2].text.rfind("The driver was created with warnings:\n", 0), 0u) << m_view.boxes[2].text;
    EXPECT_NE(m_view.boxes[2].text.find("my-ip"), std::string::npos) << m_view.boxes[2].text;
}

namespace {

void InsertAfter(const std::string& path, const std::string& after, const std::string& line)
{
    std::string text = ReadFileOrDie(path);
    const size_t at = text.find(after);
    ASSERT_NE(at, std::string::npos) << after;
    text.insert(at + after.size(), line);
    WriteFileOrDie(path, text);
}

}  // namespace

// Lines inside the regions that the tool did not write do not block the
// window: the question lists them (first in the details too), and Yes
// replaces them, but only them.
TEST_F(GenerateTest, TheQuestionListsLinesTheToolDidNotWriteAndYesReplacesThem)
{
    InsertAfter(Source(), "/// @{\r\n", "/* TODO: LIN */\r\n");
    InsertAfter(Header(), "typedef enum {\r\n", "    emIP_LIN,\r\n");
    OpenOnLibrary();
    m_view.answers.push_back(Answer::No);
    m_controller->OnGenerateClicked();
    ASSERT_EQ(m_view.boxes.size(), 1u);
    const std::string lines =
        Source() + ":6: \"/* TODO: LIN */\" inside the create-file table is not a line ravel_tool writes\n" +
        Header() +
        ":7: \"emIP_LIN,\" inside the EM_IP enumeration is not a line ravel_tool writes (IP LIN is not in the "
        "configuration's list)";
    EXPECT_EQ(m_view.boxes[0].text,
              "Sure to create driver?\n\nThese lines inside the generated regions were not written by ravel_tool; "
              "Yes replaces them:\n" +
                  lines);
    EXPECT_EQ(m_view.boxes[0].details.rfind("Not written by ravel_tool, replaced on Yes:\n" + lines + "\n\n", 0), 0u)
        << m_view.boxes[0].details;
    Tick();
    EXPECT_EQ(ReadFileOrDie(Source()), m_oldSource);
    EXPECT_EQ(ReadFileOrDie(Header()), m_oldHeader);

    m_view.answers.push_back(Answer::Yes);
    m_controller->OnGenerateClicked();
    Tick();
    EXPECT_EQ(m_view.BoxesOf(ShownBox::InfoDialog).size(), 1u);
    EXPECT_EQ(ReadFileOrDie(Source()).find("TODO"), std::string::npos);
    EXPECT_EQ(ReadFileOrDie(Header()).find("LIN"), std::string::npos);
}

// Copies of the tool's own lines beyond those it writes back are dropped
// too: the question lists them with the line kept, and Yes replaces them.
TEST_F(GenerateTest, TheQuestionListsCopiesOfTheToolsLinesAndYesReplacesThem)
{
    InsertAfter(Source(), "/// @{\r\n", "    GPIO_CreateFile,\r\n    GPIO_CreateFile,\r\n");
    InsertAfter(Header(), "void GPIO_CreateFile(HANDLE handle);\r\n", "//void GPIO_CreateFile(HANDLE handle);\r\n");
    OpenOnLibrary();
    m_view.answers.push_back(Answer::No);
    m_controller->OnGenerateClicked();
    ASSERT_EQ(m_view.boxes.size(), 1u);
    const std::string lines =
        Source() + ":6: \"GPIO_CreateFile,\" inside the create-file table repeats line 7, and ravel_tool writes only "
                   "one of them back\n" +
        Header() +
        ":14: \"//void GPIO_CreateFile(HANDLE handle);\" inside the create-file prototypes repeats line 13, and "
        "ravel_tool writes only one of them back";
    EXPECT_EQ(m_view.boxes[0].text,
              "Sure to create driver?\n\nThese lines inside the generated regions are not written back by "
              "ravel_tool; Yes replaces them:\n" +
                  lines);
    EXPECT_EQ(m_view.boxes[0].details.rfind("Not written back by ravel_tool, replaced on Yes:\n" + lines + "\n\n", 0),
              0u)
        << m_view.boxes[0].details;
    Tick();
    EXPECT_EQ(ReadFileOrDie(Source()), m_oldSource);
    EXPECT_EQ(ReadFileOrDie(Header()), m_oldHeader);

    m_view.answers.push_back(Answer::Yes);
    m_controller->OnGenerateClicked();
    Tick();
    EXPECT_EQ(m_view.BoxesOf(ShownBox::InfoDialog).size(), 1u);
    const std::string source = ReadFileOrDie(Source());
    EXPECT_EQ(source.find("GPIO_CreateFile"), source.rfind("GPIO_CreateFile"));
    EXPECT_EQ(ReadFileOrDie(Header()).find("//void GPIO_CreateFile"), std::string::npos);
}

TEST_F(GenerateTest, YesDoesNotReplaceALineThatCameWhileTheQuestionWasUp)
{
    InsertAfter(Header(), "typedef enum {\r\n", "    emIP_LIN,\r\n");
    OpenOnLibrary();
    m_view.answers.push_back(Answer::Yes);
    // Edited in another program meanwhile: a note the question did not list.
    m_view.whileNextBoxIsUp = [this] { InsertAfter(Source(), "/// @{\r\n", "/* keep me */\r\n"); };
    m_controller->OnGenerateClicked();
    const std::string source = ReadFileOrDie(Source());
    Tick();
    const std::vector<ShownBox> errors = m_view.BoxesOf(ShownBox::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text,
              "The driver could not be created:\n1 line inside the generated regions was not written by ravel_tool (" +
                  Source() +
                  ":6: \"/* keep me */\"); generating would replace them, so nothing was written\n" + Source() +
                  ":6: \"/* keep me */\" inside the create-file table is not a line ravel_tool writes\n\nThe driver "
                  "files are unchanged.");
    EXPECT_EQ(ReadFileOrDie(Source()), source);
    EXPECT_EQ(ReadFileOrDie(Header()), m_oldHeader);
    EXPECT_TRUE(m_view.BoxesOf(ShownBox::InfoDialog).empty());

    // Asked again, the question lists it, and Yes replaces both.
    m_view.answers.push_back(Answer::Yes);
    m_controller->OnGenerateClicked();
    Tick();
    EXPECT_EQ(m_view.BoxesOf(ShownBox::InfoDialog).size(), 1u);
    EXPECT_EQ(ReadFileOrDie(Source()).find("keep me"), std::string::npos);
}

// The configuration lists an IP of the current series that it cannot hold:
// lists generated without it would number the others differently, so
// Generate refuses and names it.
TEST_F(GenerateTest, ASeriesWithAnIpThatCannotBeHeldIsNotGenerated)
{
    const std::string longName = "A_VERY_LONG_PERIPHERAL_DRIVER_NAME_THAT_NEEDS_MORE_THAN_63_CHARACTERS";
    std::string config = TestData("first_run.ini");
    config.insert(config.find("\r\n[IP_list_ZR5A1]"), longName + "=true,\"ZR7A1\"\r\n");
    WriteFileOrDie(m_path, config);
    OpenOnLibrary();
    m_controller->OnGenerateClicked();
    Tick();
    // Said at once, without asking first.
    EXPECT_TRUE(m_view.BoxesOf(ShownBox::Question).empty());
    const std::vector<ShownBox> errors = m_view.BoxesOf(ShownBox::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text, "The driver could not be created:\n" + m_path +
                                  ": the IP list of series ZR7A1 holds 1 IP that ravel_tool cannot hold (" + longName +
                                  "); the generated lists would leave it out and number the others differently, so "
                                  "nothing was generated\n\nThe driver files are unchanged.");
    EXPECT_TRUE(m_view.BoxesOf(ShownBox::InfoDialog).empty());
    EXPECT_EQ(ReadFileOrDie(Source()), m_oldSource);
    EXPECT_EQ(ReadFileOrDie(Header()), m_oldHeader);
}
