// Helpers shared by the test programs: scratch folders, whole files, and
// running the real executable.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "config/DriverConfig.h"

// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes away.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& Path() const { return m_path; }
    // The path of a name inside the folder (with the host's separator).
    std::string operator/(const std::string& name) const;

private:
    std::string m_path;
};

std::string ReadFileOrDie(const std::string& path);
// The file's bytes, or nothing when there is no such file.
std::string ReadFileIfThere(const std::string& path);
void WriteFileOrDie(const std::string& path, const std::string& contents);

// RAVEL_TEST_DATA_DIR is a compile definition of the test programs only, so
// this stays in the header.
#ifdef RAVEL_TEST_DATA_DIR
// A file under tests/data, whole.
inline std::string TestData(const std::string& name)
{
    return ReadFileOrDie(std::string(RAVEL_TEST_DATA_DIR) + "/" + name);
}
#endif

// Configuration records are over a megabyte: tests keep them on the heap.
// An empty record.
std::unique_ptr<DriverConfig> NewConfig();
// The first run's configuration for an executable at exePath, normalized.
std::unique_ptr<DriverConfig> FirstRunConfig(const std::string& exePath = "/opt/tool/ravel_tool");

// Check marks of the record's current IP table, and its availability, a
// 0/1 per row.
std::vector<int> TableChecks(const DriverConfig& config);
std::vector<int> TableAvailability(const DriverConfig& config);

// A file's bytes, identity (inode, or Windows file index) and modification
// time: equal before and after means the file was neither rewritten nor
// replaced.
struct FileState {
    std::string bytes;
    uint64_t identity = 0;
    int64_t modifiedNs = 0;
    bool operator==(const FileState& o) const
    {
        return bytes == o.bytes && identity == o.identity && modifiedNs == o.modifiedNs;
    }
};
FileState StateOf(const std::string& path);

struct ProcessResult {
    int exitCode = -1;  // -1 when the process did not exit normally
    int signal = 0;     // POSIX: the signal that ended it
    std::string out;
    std::string err;
};

// Runs a program with arguments (no shell), optionally in a working folder
// and with extra environment entries ("NAME=value"; "NAME=" unsets NAME).
// Texts are UTF-8 on every host.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& workDir = std::string(),
                         const std::vector<std::string>& env = std::vector<std::string>());

// How a lock held by this test program is named to another process:
// "<program file> (process <id>)".
std::string ThisProcessAsHolder();

// Sets an environment variable (null: unsets it) where the program reads it.
// The value is UTF-8 on every host.
void SetEnvironmentEntry(const std::string& name, const char* value);

// Sets an environment variable (null: unsets it) for one test and puts it
// back afterwards. The value is UTF-8 on every host.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    std::string m_old;
    bool m_had = false;
};

// A relative path appended to a folder with the host's separator:
// JoinPath(dir, "inc/drv.h") is "<dir>\\inc\\drv.h" on Windows.
std::string JoinPath(const std::string& folder, const std::string& relative);

// A path written POSIX-style ("/opt/tool", "../x") in the host's spelling:
// on Windows the leading "/" becomes the root "C:\\" and every "/" a "\\".
// Elsewhere the text as it is.
std::string HostPath(const std::string& posixStyle);

// Makes `link` a symbolic link to `target`. False where the host cannot make
// one (Windows without the privilege, or wine, which has no symbolic links);
// a POSIX failure throws.
bool MakeSymlink(const std::string& target, const std::string& link);
bool IsSymlink(const std::string& path);

// Copies a folder tree (files and folders only).
void CopyTree(const std::string& from, const std::string& to);

// A std::filesystem path for a UTF-8 path text (on Windows the narrow
// constructor would take the ANSI code page).
#include <filesystem>
std::filesystem::path FsPath(const std::string& utf8);
// The UTF-8 text of a std::filesystem path.
std::string Utf8Of(const std::filesystem::path& path);
