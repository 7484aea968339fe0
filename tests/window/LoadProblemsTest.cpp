// What loading the configuration found is shown once the window is up, and
// only once; the window opens with what could be read.
#include "FakeView.h"
#include "config/ConfigFile.h"
#include "platform/Platform.h"
#include "support/TestSupport.h"

using LoadProblemsTest = WindowLogicTest;

TEST_F(LoadProblemsTest, AnUnreadableFileIsShownOnceTheWindowIsUp)
{
    // A folder where the file should be cannot be read as one.
    std::string error;
    ASSERT_TRUE(CreateDirectories(m_path, &error)) << error;

    m_controller = std::make_unique<WindowController>(m_view, m_session);
    m_view.controller = m_controller.get();
    EXPECT_NE(m_controller->LoadError().find(m_path), std::string::npos) << m_controller->LoadError();
    m_controller->OnInitDialog();
    EXPECT_TRUE(m_view.boxes.empty());  // not before the window is up
    EXPECT_FALSE(m_view.rows.empty());

    m_controller->OnShown();
    const std::vector<ShownBox> errors = m_view.BoxesOf(ShownBox::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].caption, "ravel_tool");
    EXPECT_EQ(errors[0].text.rfind("The configuration file could not be read:\n" + m_controller->LoadError(), 0), 0u)
        << errors[0].text;

    // Shown once, not on every show.
    m_controller->OnShown();
    EXPECT_EQ(m_view.boxes.size(), 1u);
}

TEST_F(LoadProblemsTest, AFileNotUnderstoodSaysTheSaveKeepsIt)
{
    WriteFileOrDie(m_path, std::string("[Config]\0\r\n", 11));
    Open();
    const std::vector<ShownBox> errors = m_view.BoxesOf(ShownBox::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].text.find("not understood"), std::string::npos) << errors[0].text;
    EXPECT_NE(errors[0].text.find("keeps the original beside it as a .bak copy."), std::string::npos)
        << errors[0].text;
}

TEST_F(LoadProblemsTest, LinesThatAreNoIpsAreWarnings)
{
    Open();  // writes the first-run file
    std::string text = ReadFileOrDie(m_path);
    const std::string section = "[IP_list_ZR7A1]\r\n";
    ASSERT_NE(text.find(section), std::string::npos);
    text.insert(text.find(section) + section.size(), "; GPIO=false\r\n");
    WriteFileOrDie(m_path, text);

    Open();
    ASSERT_EQ(m_view.boxes.size(), 1u);
    EXPECT_EQ(m_view.boxes[0].kind, ShownBox::Warning);
    EXPECT_EQ(m_view.boxes[0].text.rfind("The configuration file was read with warnings:\n" + m_path + ":", 0), 0u)
        << m_view.boxes[0].text;
}
