// Helpers shared by the test programs: scratch folders, whole files, and
// running the real executable.
#pragma once

#include <string>
#include <vector>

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
void WriteFileOrDie(const std::string& path, const std::string& contents);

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
