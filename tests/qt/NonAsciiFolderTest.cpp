// A driver folder named outside ASCII: the window shows it, browses from and
// to it, saves it and generates into it, the name intact throughout. CTest
// also runs this suite with no locale at all (env -i), as a minimal
// container or a CI job starts the window.
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "AppTestSupport.h"
#include "qt/Prompts.h"
#include "config/DriverConfig.h"

namespace {

const char NAME[] = "Prüfung_驱动 mit Leerzeichen";

}  // namespace

class NonAsciiFolderTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        CopyTree(LibraryFolder(), Folder());
    }
    std::string Folder() const { return m_scratch / NAME; }
};

TEST_F(NonAsciiFolderTest, ShownBrowsedSavedAndGenerated)
{
    CDriverConfigDlg& window = OpenWindow();
    const QString folder = QString::fromUtf8(Folder().c_str());
    const QString name = QString::fromUtf8(NAME);
    ASSERT_EQ(name.size(), 26);  // characters, not the 31 bytes

    SetFolder(Folder());
    EXPECT_TRUE(window.GenerateButton()->isEnabled());
    EXPECT_EQ(std::string(m_session.Live().folder), Folder());

    // The chooser starts at the folder; its choices land in the edit.
    QString start;
    SetFolderChooser([&](QWidget*, const QString&, const QString& s) {
        start = s;
        return folder + QStringLiteral("/inc");
    });
    QTest::mouseClick(window.BrowseButton(), Qt::LeftButton);
    EXPECT_TRUE(start.startsWith(folder)) << start.toStdString();
    EXPECT_EQ(window.FolderEdit()->text(), folder + QStringLiteral("/inc/"));
    Tick();
    EXPECT_FALSE(window.GenerateButton()->isEnabled());
    SetFolderChooser([&](QWidget*, const QString&, const QString&) { return folder; });
    QTest::mouseClick(window.BrowseButton(), Qt::LeftButton);
    EXPECT_EQ(window.FolderEdit()->text(), folder + QStringLiteral("/"));
    Tick();
    EXPECT_TRUE(window.GenerateButton()->isEnabled());

    // Saved in UTF-8, and shown again so by the next window.
    QTest::mouseClick(window.SaveButton(), Qt::LeftButton);
    Tick();
    EXPECT_NE(ReadFileOrDie(ConfigPath()).find(NAME), std::string::npos) << ReadFileOrDie(ConfigPath());
    m_window.reset();
    CDriverConfigDlg& again = OpenWindow();
    Tick();
    EXPECT_TRUE(again.FolderEdit()->text().contains(name)) << again.FolderEdit()->text().toStdString();
    EXPECT_TRUE(again.GenerateButton()->isEnabled());

    // The confirmation names it; Yes rewrites its files.
    const std::string oldSource = ReadFileOrDie(Folder() + "/drv.c");
    m_prompts.Queue(QMessageBox::Yes);
    QTest::mouseClick(again.GenerateButton(), Qt::LeftButton);
    ASSERT_EQ(m_prompts.Prompts().size(), 1u);
    EXPECT_TRUE(m_prompts.Prompts()[0].details.contains(folder)) << m_prompts.Prompts()[0].details.toStdString();
    Tick();
    EXPECT_NE(ReadFileOrDie(Folder() + "/drv.c"), oldSource);
}
