// The configuration's Path on POSIX, where a backslash is a letter of names:
// a text holding one is read as it stands or with the backslash as the
// separator Windows writes, whichever names an existing folder, and refused
// when both do; a folder is saved only as a text that reads back as it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ScratchApp.h"
#include "config/ConfigMapping.h"
#include "platform/Platform.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// Makes folders below `app` ("name", or "name -> target" for a link to one).
void MakeFolders(const std::string& app, const std::vector<std::string>& folders)
{
    for (const std::string& folder : folders) {
        const size_t arrow = folder.find(" -> ");
        const std::string name = app + "/" + folder.substr(0, arrow);
        fs::create_directories(fs::path(name).parent_path());
        if (arrow == std::string::npos)
            fs::create_directories(name);
        else
            fs::create_directory_symlink(folder.substr(arrow + 4), name);
    }
}

TEST(PathText, ABackslashIsReadTheWayThatNamesAFolder)
{
    const struct {
        const char* text;
        std::vector<std::string> folders;  // below the file's folder, made before the read
        const char* expected;              // below the file's folder; empty: refused
    } cases[] = {
        {"./back\\slash", {"back\\slash"}, "back\\slash"},
        {"./back\\slash", {"back/slash"}, "back/slash"},
        {"./back\\slash", {}, "back\\slash"},  // as this system writes it
        {"./back\\slash", {"back\\slash", "back/slash"}, ""},
        {"./back\\slash", {"back/slash", "back\\slash -> back/slash"}, "back\\slash"},  // one folder, two names
        {"..\\lib", {"../lib"}, "../lib"},
        {"..\\lib", {}, "../lib"},  // as Windows writes it
        {".\\driver", {}, "driver"},
        {"sub\\lib", {}, "sub/lib"},
        {"C:\\work\\lib", {"C:/work/lib"}, "C:/work/lib"},
        {"C:\\work\\lib", {"C:\\work\\lib"}, "C:\\work\\lib"},
        {"./plain/lib", {}, "plain/lib"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " with " + std::to_string(c.folders.size()) + " folders");
        ScratchDir dir;
        const std::string app = dir / "app";
        fs::create_directories(app);
        MakeFolders(app, c.folders);
        std::string folder;
        std::string why;
        const bool read = FolderOfPathText(app + "/ravel_tool.ini", c.text, folder, &why);
        if (*c.expected) {
            EXPECT_TRUE(read) << why;
            EXPECT_EQ(folder, NormalizePath(app + "/" + c.expected));
        } else {
            EXPECT_FALSE(read);
            EXPECT_EQ(why, "names two folders: " + app + "/back\\slash (with the backslash a letter of the name) and " +
                               app + "/back/slash (with the backslash a separator, as Windows writes it); rename one "
                               "of them, or set another folder");
        }
    }
}

class PathTextFile : public ScratchAppTest {
protected:
    std::string App(const std::string& name) { return m_dir / ("app/" + name); }
};

TEST_F(PathTextFile, AFolderIsSavedOnlyAsATextThatReadsItBack)
{
    MakeFolders(m_dir / "app", {"back\\slash"});
    auto config = FirstRunConfig(m_dir / "app/ravel_tool");
    ASSERT_TRUE(SetConfigFolder(*config, App("back\\slash"), nullptr));
    std::string error;
    ASSERT_EQ(m_session.SaveConfigFile(m_path, *config, &error), 1) << error;
    const std::string saved = ReadFileOrDie(m_path);
    EXPECT_NE(saved.find("\r\nPath=\"./back\\slash\"\r\n"), std::string::npos) << saved;
    auto again = NewConfig();
    ASSERT_EQ(m_session.LoadConfigFile(m_path, *again, &error), 1) << error;
    EXPECT_EQ(std::string(again->folder), App("back\\slash"));

    // Once back/slash is there too, the file names two folders: the load
    // says so and takes neither, and the same folder is not saved again.
    MakeFolders(m_dir / "app", {"back/slash"});
    EXPECT_EQ(m_session.LoadConfigFile(m_path, *again, &error), 0);
    EXPECT_EQ(error.rfind(m_path + ": Path \"./back\\slash\" names two folders: ", 0), 0u) << error;
    EXPECT_STREQ(again->folder, "");
    ConfigLoadReport report;
    m_session.LoadConfigFile(m_path, *again, &error, ConfigLoadMode::ReadOnly, &report);
    EXPECT_TRUE(report.folderUnread);
    EXPECT_EQ(m_session.SaveConfigFile(m_path, *config, &error), 0);
    EXPECT_EQ(error.rfind(m_path + ": the folder would be saved as Path \"./back\\slash\", which names two folders: ", 0),
              0u)
        << error;
    EXPECT_EQ(ReadFileOrDie(m_path), saved);

    // A folder that is not there, whose text would name the one that is.
    ASSERT_TRUE(SetConfigFolder(*config, App("new\\lib"), nullptr));
    MakeFolders(m_dir / "app", {"new/lib"});
    EXPECT_EQ(m_session.SaveConfigFile(m_path, *config, &error), 0);
    EXPECT_EQ(error, m_path + ": the folder " + App("new\\lib") + " would be saved as Path \"./new\\lib\", which is read "
                                                                  "back as " +
                         App("new/lib") + " (with the backslash a separator, as Windows writes it)");
    EXPECT_EQ(ReadFileOrDie(m_path), saved);
}

// A relative Path starts from the folder of the file the system opens, so
// that every way to one file reads the same folder.
TEST_F(PathTextFile, APathStartsFromTheFolderOfTheFileTheLinkLeadsTo)
{
    MakeFolders(m_dir / "app", {"real/lib", "lib"});
    WriteFileOrDie(App("real/r.ini"), "[Config]\r\nPath=\"./lib\"\r\n");
    fs::create_symlink("real/r.ini", m_path);
    auto config = NewConfig();
    std::string error;
    ASSERT_EQ(m_session.LoadConfigFile(m_path, *config, &error), 1) << error;
    EXPECT_EQ(std::string(config->folder), App("real/lib"));
    ASSERT_TRUE(SetConfigFolder(*config, App("lib"), nullptr));
    ASSERT_EQ(m_session.SaveConfigFile(m_path, *config, &error), 1) << error;
    EXPECT_TRUE(fs::is_symlink(m_path));
    EXPECT_NE(ReadFileOrDie(App("real/r.ini")).find("\r\nPath=\"../lib\"\r\n"), std::string::npos);
    ASSERT_EQ(m_session.LoadConfigFile(App("real/r.ini"), *config, &error), 1) << error;
    EXPECT_EQ(std::string(config->folder), App("lib"));
}

}  // namespace
