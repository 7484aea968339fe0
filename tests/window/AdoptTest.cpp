// The generate question's third answer: when the lines a generation would
// replace are those of IPs the library has and the configuration does not
// list, the window offers to add them to the configuration and generate.
#include "FakeView.h"
#include "config/DriverConfig.h"
#include "platform/Platform.h"
#include "support/TestSupport.h"

class AdoptTest : public WindowLogicTest {
protected:
    // The small library a release updated (USB added selected, LIN
    // commented out) beside a configuration that lists neither.
    void OpenOnUpdatedLibrary()
    {
        CopyTree(std::string(RAVEL_TEST_DATA_DIR) + "/catalog/library", Updated());
        WriteFileOrDie(m_path, TestData("catalog/before.ini"));
        Open();
        ASSERT_TRUE(m_view.generateEnabled);
        m_source = ReadFileOrDie(JoinPath(Updated(), "drv.c"));
        m_header = ReadFileOrDie(JoinPath(Updated(), "inc/drv.h"));
    }
    std::string Updated() const { return m_dir / "app/library"; }
    std::vector<std::string> RowNames() const
    {
        std::vector<std::string> names;
        for (const FakeView::Row& row : m_view.rows)
            names.push_back(row.name);
        return names;
    }

    std::string m_source;
    std::string m_header;
};

TEST_F(AdoptTest, TheThirdAnswerAddsTheIpsSavesAndGeneratesNothingElse)
{
    OpenOnUpdatedLibrary();
    m_view.answers.push_back(Answer::Adopt);
    m_controller->OnGenerateClicked();
    ASSERT_EQ(m_view.boxes.size(), 1u);
    const ShownBox& ask = m_view.boxes[0];
    EXPECT_EQ(ask.adoptLabel, "Add to configuration and Generate");
    EXPECT_NE(ask.text.find("They are lines of IPs the driver library has and the configuration does not list (USB, "
                            "LIN). \"Add to configuration and Generate\" adds them to the IP list of ZA1, saves the "
                            "configuration and generates, keeping those lines."),
              std::string::npos)
        << ask.text;
    Tick();

    EXPECT_EQ(RowNames(), (std::vector<std::string>{"GPIO", "UART", "USB", "SPI", "LIN"}));
    EXPECT_EQ(RowChecks(m_view), (std::vector<int>{1, 1, 1, 0, 0}));
    // As `ip add --from-library` leaves it, the Path in this system's spelling.
    std::string expected = TestData("catalog/after_from_library.ini");
    const std::string path = "Path=\"./library\"";
    expected.replace(expected.find(path), path.size(), std::string("Path=\".") + PathSeparator() + "library\"");
    EXPECT_EQ(ReadFileOrDie(m_path), expected);
    EXPECT_FALSE(m_view.saveEnabled);
    // The library's lines are now the tool's own: nothing to rewrite.
    EXPECT_EQ(ReadFileOrDie(JoinPath(Updated(), "drv.c")), m_source);
    EXPECT_EQ(ReadFileOrDie(JoinPath(Updated(), "inc/drv.h")), m_header);
    const std::vector<ShownBox> info = m_view.BoxesOf(ShownBox::InfoDialog);
    ASSERT_EQ(info.size(), 1u);
    EXPECT_EQ(info[0].text, "Create driver successfully!");
    EXPECT_TRUE(m_view.BoxesOf(ShownBox::Error).empty());

    // Asked again, it is an ordinary question: nothing to keep.
    m_controller->OnGenerateClicked();
    ASSERT_EQ(m_view.boxes.size(), 3u);
    EXPECT_EQ(m_view.boxes[2].adoptLabel, "");
}

TEST_F(AdoptTest, YesStillReplacesThemAndNoKeepsEverything)
{
    OpenOnUpdatedLibrary();
    m_view.answers.push_back(Answer::No);
    m_controller->OnGenerateClicked();
    Tick();
    EXPECT_EQ(ReadFileOrDie(m_path), TestData("catalog/before.ini"));
    EXPECT_EQ(ReadFileOrDie(JoinPath(Updated(), "drv.c")), m_source);

    m_view.answers.push_back(Answer::Yes);
    m_controller->OnGenerateClicked();
    Tick();
    EXPECT_EQ(ReadFileOrDie(m_path), TestData("catalog/before.ini"));
    EXPECT_EQ(ReadFileOrDie(JoinPath(Updated(), "drv.c")).find("USB_CreateFile"), std::string::npos);
}

// A line that is no IP's (a note) is not kept by adding IPs: no third answer.
TEST_F(AdoptTest, NotOfferedWhenOtherLinesWouldBeReplacedToo)
{
    CopyTree(std::string(RAVEL_TEST_DATA_DIR) + "/catalog/library", Updated());
    std::string source = ReadFileOrDie(JoinPath(Updated(), "drv.c"));
    source.insert(source.find("    GPIO_CreateFile"), "    // keep GPIO first\r\n");
    WriteFileOrDie(JoinPath(Updated(), "drv.c"), source);
    WriteFileOrDie(m_path, TestData("catalog/before.ini"));
    Open();
    m_controller->OnGenerateClicked();
    ASSERT_EQ(m_view.boxes.size(), 1u);
    EXPECT_EQ(m_view.boxes[0].adoptLabel, "");
    EXPECT_EQ(m_view.boxes[0].text.find("They are lines of IPs"), std::string::npos);
}
