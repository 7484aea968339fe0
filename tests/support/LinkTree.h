// Trees of folders, files and symbolic links for the tests of how paths
// through links are resolved (POSIX: the tests that use it are *Posix*).
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/TestSupport.h"

// A scratch folder by its real path (the system's answers name that one),
// with a tree built from lines "name/" (a folder), "name" (a file holding
// "<name>\n"), "name < /path" (a copy of that file) and "name -> target" (a
// symbolic link; a target starting "@/" is absolute, inside the scratch
// folder).
class LinkTree {
public:
    explicit LinkTree(const std::vector<std::string>& lines)
        : m_root(Utf8Of(std::filesystem::canonical(FsPath(m_dir.Path()))))
    {
        Add(lines);
    }
    void Add(const std::vector<std::string>& lines) const
    {
        for (const std::string& line : lines) {
            const size_t arrow = line.find(" -> ");
            const size_t copy = line.find(" < ");
            const std::string name = line.substr(0, std::min(arrow, copy));
            std::filesystem::create_directories(std::filesystem::path(*this / name).parent_path());
            if (arrow != std::string::npos) {
                std::string target = line.substr(arrow + 4);
                if (target.rfind("@/", 0) == 0)
                    target = *this / target.substr(2);
                std::filesystem::create_symlink(target, *this / name);
            } else if (copy != std::string::npos) {
                WriteFileOrDie(*this / name, ReadFileOrDie(line.substr(copy + 3)));
            } else if (name.back() == '/') {
                std::filesystem::create_directories(*this / name);
            } else {
                WriteFileOrDie(*this / name, name + "\n");
            }
        }
    }
    std::string operator/(const std::string& name) const { return m_root + "/" + name; }
    const std::string& Root() const { return m_root; }

private:
    ScratchDir m_dir;
    std::string m_root;
};
