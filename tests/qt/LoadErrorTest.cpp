// A configuration file that cannot be read at start-up: the window still
// opens, and says why once it is up.
#include <QListWidget>

#include "AppTestSupport.h"
#include "platform/Platform.h"

using LoadErrorTest = WindowTest;

TEST_F(LoadErrorTest, ReasonIsShownOnceTheWindowIsUp)
{
    // A folder where the file should be cannot be read as one.
    std::string error;
    ASSERT_TRUE(CreateDirectories(ConfigPath(), &error)) << error;

    CDriverConfigDlg& window = OpenWindow();
    EXPECT_FALSE(window.LoadError().isEmpty());
    ASSERT_TRUE(WaitUntil([&] { return m_prompts.Count(QMessageBox::Critical) == 1; }));
    EXPECT_TRUE(m_prompts.Prompts().back().text.contains(QString::fromStdString(ConfigPath())))
        << m_prompts.Prompts().back().text.toStdString();
    EXPECT_TRUE(window.isVisible());
    EXPECT_GT(window.IpList()->count(), 0);

    // Shown once, not on every show.
    window.hide();
    window.show();
    WaitUntil([] { return false; }, 100);
    EXPECT_EQ(m_prompts.Count(QMessageBox::Critical), 1);
}
