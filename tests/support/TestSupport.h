// Helpers shared by the test programs: scratch folders, whole files, and
// running the real executable.
#pragma once

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include <sys/types.h>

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
    // The path of a name inside the folder.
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

// A file's bytes, inode and modification time: equal before and after means
// the file was neither rewritten nor replaced.
struct FileState {
    std::string bytes;
    ino_t inode = 0;
    struct timespec modified = {};
    bool operator==(const FileState& o) const
    {
        return bytes == o.bytes && inode == o.inode && modified.tv_sec == o.modified.tv_sec &&
               modified.tv_nsec == o.modified.tv_nsec;
    }
};
FileState StateOf(const std::string& path);

struct ProcessResult {
    int exitCode = -1;  // -1 when the process did not exit normally
    int signal = 0;
    std::string out;
    std::string err;
};

// Runs a program with arguments (no shell), optionally in a working folder
// and with extra environment entries ("NAME=value"; "NAME=" unsets NAME).
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& workDir = std::string(),
                         const std::vector<std::string>& env = std::vector<std::string>());

// Copies a folder tree (files and folders only).
void CopyTree(const std::string& from, const std::string& to);
