// Where the commands find the configuration when no --config names it, run
// as the real executable copied into a scratch folder: the file beside it,
// read wherever it is; the per-user file once a save could not write beside
// it; no file made by a command that only reads.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/ConfigSession.h"
#include "config/DriverConfig.h"
#include "config/SelectionRules.h"
#include "platform/Platform.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

const std::string kExample = std::string(RAVEL_SOURCE_DIR) + "/examples/driver";

#ifdef _WIN32
const char kUserRootVariable[] = "APPDATA";
#else
const char kUserRootVariable[] = "XDG_CONFIG_HOME";
#endif

// Every file under the folder with its bytes, but those under `except`.
std::map<std::string, std::string> Files(const std::string& root, const std::string& except)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(FsPath(root))) {
        const std::string path = Utf8Of(entry.path());
        if (entry.is_regular_file() && path.rfind(except, 0) != 0)
            files[path] = ReadFileOrDie(path);
    }
    return files;
}

void SetWritable(const std::string& path, bool writable)
{
    const fs::perms write = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    fs::permissions(FsPath(path), writable ? fs::perms::owner_write : write,
                    writable ? fs::perm_options::add : fs::perm_options::remove);
}

// The emIP_COUNT comment of a generated drv.h: how many IPs the
// configuration that was read selects.
std::string GeneratedCount(const std::string& header)
{
    const std::string text = ReadFileOrDie(header);
    const size_t at = text.find("emIP_COUNT");
    const size_t mark = text.find("///< ", at);
    if (at == std::string::npos || mark == std::string::npos)
        return "none";
    return text.substr(mark + 5, text.find_first_of("\r\n", mark) - mark - 5);
}

enum class Beside { Absent, Present, ReadOnlyFile };

struct Case {
    bool folderWritable;
    Beside beside;
    bool userPresent;
    // What is read: 'b' the file beside the executable, 'u' the per-user
    // file, 'f' neither (first-run values); where a save goes: 'b' or 'u'.
    char reads;
    char saves;
    const char* note;  // the listing's line under the file's name, "" for none
};

std::string CaseName(const Case& c)
{
    static const char* const beside[] = {"absent", "present", "read-only"};
    return std::string("folder ") + (c.folderWritable ? "writable" : "read-only") + ", beside " +
           beside[static_cast<int>(c.beside)] + ", user file " + (c.userPresent ? "present" : "absent");
}

class ConfigPlace : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Windows removes no read-only file.
        if (PathExists(m_app))
            SetWritable(m_app, true);
        if (PathExists(m_beside))
            SetWritable(m_beside, true);
    }

    // <dir>/app/ravel_tool beside a copy of the example library in app/driver.
    void Prepare(const Case& c)
    {
        CreateDirectories(m_app, nullptr);
        CopyTree(kExample, m_library);
        fs::copy_file(FsPath(RAVEL_TOOL_EXE), FsPath(m_exe));
        fs::permissions(FsPath(m_exe), fs::perms::owner_all, fs::perm_options::add);
        if (c.beside != Beside::Absent) {
            // ZR5C1, all 19 of its IPs: not the first run's ZR7A1 with 22.
            WriteConfig(m_beside, 3, false);
            WriteFileOrDie(m_beside, "; team note\r\n" + ReadFileOrDie(m_beside));
        }
        if (c.userPresent)
            WriteConfig(m_user, 3, true);  // ZR5C1 without its first IP: 18
        if (c.beside == Beside::ReadOnlyFile)
            SetWritable(m_beside, false);
        if (!c.folderWritable)
            SetWritable(m_app, false);
    }

    void WriteConfig(const std::string& path, int series, bool dropFirst)
    {
        ConfigSession maker(m_exe);
        auto config = FirstRunConfig(m_exe);
        SelectMcu(*config, series);
        if (dropFirst)
            ToggleIp(*config, 0, 0);
        std::string error;
        CreateDirectories(RemoveLastComponent(path), nullptr);
        ASSERT_EQ(maker.SaveConfigFile(path, *config, &error), 1) << error;
    }

    ProcessResult Run(const std::vector<std::string>& args)
    {
        return RunProcess(m_exe, args, m_dir.Path(), {std::string(kUserRootVariable) + "=" + m_userRoot});
    }

    std::string File(char which) const { return which == 'b' ? m_beside : m_user; }

    ScratchDir m_dir;
    const std::string m_app = m_dir / "app";
    const std::string m_library = CombinePath(m_app, "driver");
    const std::string m_exe = CombinePath(m_app, FileNameOf(RAVEL_TOOL_EXE));
    const std::string m_beside = CombinePath(m_app, FileNameWithoutExtension(m_exe) + ".ini");
    const std::string m_userRoot = m_dir / "home";
    const std::string m_user = CombinePath(CombinePath(m_userRoot, "ravel_tool"), "ravel_tool.ini");
};

const Case kCases[] = {
    {true, Beside::Absent, false, 'f', 'b', ""},
    {true, Beside::Absent, true, 'f', 'b', ""},
    {true, Beside::Present, false, 'b', 'b', ""},
    {true, Beside::Present, true, 'b', 'b', ""},
    {true, Beside::ReadOnlyFile, false, 'b', 'u', "read-only file"},
    {true, Beside::ReadOnlyFile, true, 'u', 'u', "read-only file"},
#ifndef _WIN32
    // Root writes into a folder without write permission under wine; on
    // POSIX the permission bits decide, also for root.
    {false, Beside::Absent, false, 'f', 'u', ""},
    {false, Beside::Absent, true, 'u', 'u', ""},
    {false, Beside::Present, false, 'b', 'u', "read-only folder"},
    {false, Beside::Present, true, 'u', 'u', "read-only folder"},
    {false, Beside::ReadOnlyFile, false, 'b', 'u', "read-only folder"},
#endif
};

TEST_F(ConfigPlace, ListGenerateAndSetAgreeOnTheFile)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(CaseName(c));
        // A fresh scratch tree per case.
        TearDown();
        fs::remove_all(FsPath(m_app));
        fs::remove_all(FsPath(m_userRoot));
        Prepare(c);
        const std::map<std::string, std::string> before = Files(m_dir.Path(), m_library);
        // The file read: the first run's is the one a save would make.
        const std::string read = File(c.reads == 'f' ? c.saves : c.reads);

        // list names the file and, where the one beside cannot be written, why.
        ProcessResult list = Run({"list"});
        EXPECT_EQ(list.exitCode, 0) << list.err;
        std::string expected = "Configuration: " + read + "\n";
        if (*c.note) {
            expected += c.reads == 'b' ? "               (cannot be written: " + std::string(c.note) +
                                             "; a save writes " + m_user + ", made from it)\n"
                                       : "               (in place of " + m_beside + ", which cannot be written: " +
                                             c.note + ")\n";
        }
        EXPECT_EQ(list.out.substr(0, expected.size()), expected);
        EXPECT_NE(list.out.find(c.reads == 'b' ? "  * ZR5C1" : c.reads == 'u' ? "  * ZR5C1" : "  * ZR7A1"),
                  std::string::npos)
            << list.out;
        ProcessResult help = Run({"--help"});
        EXPECT_NE(help.out.find("Configuration file (without --config): " + read), std::string::npos) << help.out;

        // generate reads the same file, and like list and --check writes none.
        ProcessResult check = Run({"generate", "--check"});
        EXPECT_TRUE(check.exitCode == 0 || check.exitCode == 1) << check.err;
        ProcessResult generate = Run({"generate"});
        EXPECT_EQ(generate.exitCode, 0) << generate.err;
        EXPECT_EQ(GeneratedCount(CombinePath(m_library, CombinePath("inc", "drv.h"))),
                  c.reads == 'b' ? "19" : c.reads == 'u' ? "18" : "22");
        EXPECT_EQ(Files(m_dir.Path(), m_library), before) << "a reading command made or changed a configuration file";

        // set writes where it must: a move is said once, on stderr, and the
        // per-user file is made from the one beside the executable.
        ProcessResult set = Run({"set", "--mcu", "ZR7B1"});
        EXPECT_EQ(set.exitCode, 0) << set.err;
        const bool moved = c.reads == 'b' && c.saves == 'u';
        EXPECT_EQ(set.err, moved ? "ravel_tool: " + m_beside + " cannot be written (" + c.note +
                                       "); the configuration is now kept in " + m_user + "\n"
                                 : "");
        const std::string saved = ReadFileIfThere(File(c.saves));
        EXPECT_NE(saved.find("MCU=\"ZR7B1\""), std::string::npos) << saved;
        if (moved) {
            EXPECT_EQ(ReadFileOrDie(m_beside), before.at(m_beside));
            EXPECT_EQ(saved.rfind("; team note\r\n", 0), 0u) << saved;
        }
        if (c.saves == 'u' && c.beside != Beside::Absent)
            EXPECT_EQ(ReadFileOrDie(m_beside), before.at(m_beside));

        // From then on the per-user file is the one read, the same folder named.
        list = Run({"list", "--json"});
        const nlohmann::json listed = nlohmann::json::parse(list.out, nullptr, false);
        ASSERT_TRUE(listed.is_object()) << list.out;
        EXPECT_EQ(listed["config"], File(c.saves));
        EXPECT_EQ(listed["current"], "ZR7B1");
        // The move is said once: the next save just writes the per-user file.
        ProcessResult again = Run({"set", "--mcu", "ZR5A1"});
        EXPECT_EQ(again.exitCode, 0) << again.err;
        EXPECT_EQ(again.err, "");
        EXPECT_NE(ReadFileIfThere(File(c.saves)).find("MCU=\"ZR5A1\""), std::string::npos);
    }
}

}  // namespace
