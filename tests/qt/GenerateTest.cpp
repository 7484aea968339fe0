// Generate: Enter leads to the confirmation with a preview of the changes,
// No does nothing, Yes rewrites both files and shows the self-closing
// message, a failure is shown with its file and cause.
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "AppTestSupport.h"
#include "qt/AboutDlg.h"
#include "platform/Platform.h"

namespace {

// Watches, during nested modal loops, whether the information dialog showed
// up and with which text.
struct InfoDialogWatch {
    QTimer timer;
    QString seenText;

    InfoDialogWatch()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (auto* info = qobject_cast<CInfoDlg*>(FindTopLevel("IDD_INFO")))
                seenText = info->Text();
        });
        timer.start(20);
    }
};

}  // namespace

class GenerateTest : public WindowTest {
protected:
    std::string Source() const { return LibraryFolder() + "/drv.c"; }
    std::string Header() const { return LibraryFolder() + "/inc/drv.h"; }

    CDriverConfigDlg& OpenOnLibrary()
    {
        CDriverConfigDlg& window = OpenWindow();
        SetFolder(LibraryFolder());
        m_oldSource = ReadFileOrDie(Source());
        m_oldHeader = ReadFileOrDie(Header());
        return window;
    }

    // Enter in the Folder edit, which leaves it to the default button.
    void PressEnter(CDriverConfigDlg& window)
    {
        window.FolderEdit()->setFocus();
        QTest::keyClick(window.FolderEdit(), Qt::Key_Return);
    }

    std::string m_oldSource;
    std::string m_oldHeader;
};

TEST_F(GenerateTest, EnterAsksWithAPreviewAndNoDoesNothing)
{
    CDriverConfigDlg& window = OpenOnLibrary();
    ASSERT_TRUE(window.GenerateButton()->isEnabled());
    ASSERT_TRUE(window.GenerateButton()->isDefault());

    m_prompts.Queue(QMessageBox::No);
    InfoDialogWatch watch;
    PressEnter(window);
    ASSERT_EQ(m_prompts.Prompts().size(), 1u);
    const RecordedPrompt& ask = m_prompts.Prompts()[0];
    EXPECT_EQ(ask.caption, QStringLiteral("Question"));
    EXPECT_EQ(ask.text, QStringLiteral("Sure to create driver?"));
    EXPECT_EQ(ask.icon, QMessageBox::Question);
    EXPECT_EQ(ask.buttons, QMessageBox::Yes | QMessageBox::No);
    // The details are the unified diff of both files, named as `generate --diff` names them.
    EXPECT_TRUE(ask.details.contains(QString::fromStdString(LibraryFolder()))) << ask.details.toStdString();
    EXPECT_TRUE(ask.details.contains(QStringLiteral("\n+++ b/drv.c\n"))) << ask.details.toStdString();
    const std::string header = std::string("inc") + PathSeparator() + "drv.h";
    EXPECT_TRUE(ask.details.contains(QStringLiteral("\n+++ b/%1\n").arg(QString::fromStdString(header))))
        << ask.details.toStdString();

    Tick();
    QTest::qWait(100);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(ReadFileOrDie(Source()), m_oldSource);
    EXPECT_EQ(ReadFileOrDie(Header()), m_oldHeader);
    EXPECT_TRUE(watch.seenText.isEmpty());
    EXPECT_EQ(m_prompts.Prompts().size(), 1u);
}

TEST_F(GenerateTest, YesRewritesBothFilesAndTheMessageClosesItself)
{
    CDriverConfigDlg& window = OpenOnLibrary();
    m_prompts.Queue(QMessageBox::Yes);
    QTest::mouseClick(window.GenerateButton(), Qt::LeftButton);
    ASSERT_EQ(m_prompts.Prompts().size(), 1u);

    InfoDialogWatch watch;
    Tick();  // returns once the information dialog has closed itself
    EXPECT_EQ(watch.seenText, QStringLiteral("Create driver successfully!"));
    EXPECT_EQ(FindTopLevel("IDD_INFO"), nullptr);
    EXPECT_TRUE(window.isVisible());
    const std::string source = ReadFileOrDie(Source());
    EXPECT_NE(source, m_oldSource);
    EXPECT_NE(source.find("KEYBOARD_CreateFile"), std::string::npos);
    EXPECT_NE(ReadFileOrDie(Header()), m_oldHeader);
    EXPECT_EQ(m_prompts.Prompts().size(), 1u);

    // Asked again, the preview says there is nothing left to change.
    m_prompts.Queue(QMessageBox::No);
    QTest::mouseClick(window.GenerateButton(), Qt::LeftButton);
    ASSERT_EQ(m_prompts.Prompts().size(), 2u);
    EXPECT_TRUE(m_prompts.Prompts()[1].details.contains(QStringLiteral("already up to date")))
        << m_prompts.Prompts()[1].details.toStdString();
}

TEST_F(GenerateTest, FailureShowsFileAndCauseAndChangesNothing)
{
    CDriverConfigDlg& window = OpenOnLibrary();
    // While the question is up, the header turns into something that cannot be read.
    m_prompts.Queue(QMessageBox::Yes);
    m_prompts.WhileNextBoxIsUp([this] {
        std::string error;
        ASSERT_TRUE(MoveFile(Header(), Header() + ".away", &error)) << error;
        ASSERT_TRUE(CreateDirectories(Header(), &error)) << error;
    });
    QTest::mouseClick(window.GenerateButton(), Qt::LeftButton);

    InfoDialogWatch watch;
    Tick();
    ASSERT_EQ(m_prompts.Count(QMessageBox::Critical), 1);
    const QString text = m_prompts.Prompts().back().text;
    EXPECT_TRUE(text.contains(QString::fromStdString(Header()))) << text.toStdString();
    EXPECT_TRUE(watch.seenText.isEmpty());
    EXPECT_EQ(ReadFileOrDie(Source()), m_oldSource);
    EXPECT_TRUE(window.isVisible());
}

TEST_F(GenerateTest, AnIncompleteLibraryIsAWarningNotASuccess)
{
    // A drv.c without the create-file group: the header is generated, the
    // table is not, so the two no longer agree.
    WriteFileOrDie(Source(), "/* no table here */\r\nint unused;\r\n");
    CDriverConfigDlg& window = OpenOnLibrary();
    m_prompts.Queue(QMessageBox::Yes);
    QTest::mouseClick(window.GenerateButton(), Qt::LeftButton);

    InfoDialogWatch watch;
    Tick();
    ASSERT_EQ(m_prompts.Count(QMessageBox::Warning), 1);
    const QString text = m_prompts.Prompts().back().text;
    EXPECT_TRUE(text.contains(QStringLiteral("incomplete"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromStdString(Source() + ":1:"))) << text.toStdString();
    EXPECT_TRUE(watch.seenText.isEmpty());
    EXPECT_NE(ReadFileOrDie(Header()), m_oldHeader);
}

TEST_F(GenerateTest, OtherWarningsFollowTheSuccessMessage)
{
    CDriverConfigDlg& window = OpenOnLibrary();
    // An unselected IP whose name is no identifier: its lines are commented
    // out, so the driver is complete, but the name is worth a warning.
    IpEntry& row = CurrentIpTable(m_session.Live())[1];
    CopyText(row.name, "my-ip");
    row.checked = 0;
    Tick();
    m_prompts.Queue(QMessageBox::Yes);
    QTest::mouseClick(window.GenerateButton(), Qt::LeftButton);

    InfoDialogWatch watch;
    QString seenBeforeWarning;
    m_prompts.WhileNextBoxIsUp([&] { seenBeforeWarning = watch.seenText; });
    Tick();
    ASSERT_EQ(m_prompts.Count(QMessageBox::Warning), 1);
    EXPECT_TRUE(m_prompts.Prompts().back().text.contains(QStringLiteral("my-ip")))
        << m_prompts.Prompts().back().text.toStdString();
    EXPECT_EQ(seenBeforeWarning, QStringLiteral("Create driver successfully!"));
}

TEST_F(GenerateTest, TheQuestionListsLinesTheToolDidNotWriteAndYesReplacesThem)
{
    // An IP the configuration does not list, inside the table and the enumeration.
    auto insertAfter = [](const std::string& path, const std::string& after, const std::string& line) {
        std::string text = ReadFileOrDie(path);
        const size_t at = text.find(after);
        ASSERT_NE(at, std::string::npos) << after;
        text.insert(at + after.size(), line);
        WriteFileOrDie(path, text);
    };
    insertAfter(Source(), "/// @defgroup Function_Point Create-file table\r\n/// @{\r\n", "    LIN_CreateFile,\r\n");
    insertAfter(Header(), "typedef enum {\r\n", "    emIP_LIN,\r\n");
    CDriverConfigDlg& window = OpenOnLibrary();
    m_prompts.Queue(QMessageBox::Yes);
    QTest::mouseClick(window.GenerateButton(), Qt::LeftButton);
    ASSERT_EQ(m_prompts.Prompts().size(), 1u);
    const RecordedPrompt& ask = m_prompts.Prompts()[0];
    const std::string lines =
        Source() +
        ":6: \"LIN_CreateFile,\" inside the create-file table is not a line ravel_tool writes (IP LIN is not in the "
        "configuration's list)\n" +
        Header() +
        ":7: \"emIP_LIN,\" inside the EM_IP enumeration is not a line ravel_tool writes (IP LIN is not in the "
        "configuration's list)";
    EXPECT_EQ(ask.text.toStdString(),
              "Sure to create driver?\n\nThese lines inside the generated regions were not written by ravel_tool; "
              "Yes replaces them:\n" +
                  lines +
                  "\n\nThey are lines of IPs the driver library has and the configuration does not list (LIN). \"Add "
                  "to configuration and Generate\" adds them to the IP list of ZR7A1, saves the configuration and "
                  "generates, keeping those lines.");
    EXPECT_EQ(ask.details.toStdString().rfind("Not written by ravel_tool, replaced on Yes:\n" + lines + "\n\n", 0),
              0u)
        << ask.details.toStdString();

    InfoDialogWatch watch;
    Tick();
    EXPECT_EQ(watch.seenText, QStringLiteral("Create driver successfully!"));
    EXPECT_EQ(ReadFileOrDie(Source()).find("LIN"), std::string::npos);
    EXPECT_EQ(ReadFileOrDie(Header()).find("LIN"), std::string::npos);
    EXPECT_NE(ReadFileOrDie(Header()).find("emIP_GPIO"), std::string::npos);
}

// Lines of IPs the library has and the configuration lacks: the question's
// third button adds them to the list, saves and generates.
TEST_F(GenerateTest, TheThirdButtonAddsTheLibrarysIpsAndGenerates)
{
    const std::string library = m_scratch / "library";
    CopyTree(std::string(RAVEL_TEST_DATA_DIR) + "/catalog/library", library);
    WriteFileOrDie(ConfigPath(), TestData("catalog/before.ini"));
    const std::string source = ReadFileOrDie(library + "/drv.c");
    CDriverConfigDlg& window = OpenWindow();
    ASSERT_EQ(window.IpList()->count(), 3);
    m_prompts.Queue(QMessageBox::Apply);
    window.GenerateButton()->click();
    ASSERT_GE(m_prompts.Prompts().size(), 1u);
    const RecordedPrompt& ask = m_prompts.Prompts()[0];
    EXPECT_EQ(ask.buttons, QMessageBox::Yes | QMessageBox::Apply | QMessageBox::No);
    EXPECT_TRUE(ask.buttonTexts.contains(QStringLiteral("Add to configuration and Generate"))) << ask.buttonTexts.join("|").toStdString();
    EXPECT_EQ(ask.defaultButton, QMessageBox::Apply);
    EXPECT_EQ(ask.escapeButton, QMessageBox::No);
    Tick();
    EXPECT_EQ(window.IpList()->count(), 5);
    // As `ip add --from-library` leaves it, from this program.
    std::string expected = TestData("catalog/after_from_library.ini");
    const std::string program = "Execution=\"ravel_tool\"";
    expected.replace(expected.find(program), program.size(), "Execution=\"" + m_session.ModuleBaseName() + "\"");
    EXPECT_EQ(ReadFileOrDie(ConfigPath()), expected);
    EXPECT_EQ(ReadFileOrDie(library + "/drv.c"), source);
}
