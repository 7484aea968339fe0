// A scratch folder in the build tree, for tests that need paths on the same
// drive as the executable (absolute "Z:\..." under wine) rather than in the
// system's temporary folder on another drive. Removed with its contents.
#pragma once

#include <filesystem>
#include <random>
#include <string>

#include "platform/Path.h"
#include "support/TestSupport.h"

#ifdef RAVEL_TOOL_EXE
class BuildScratch {
public:
    BuildScratch()
    {
        std::random_device seed;
        const std::string base = CombinePath(RemoveLastComponent(RAVEL_TOOL_EXE), "test-scratch");
        m_path = CombinePath(base, "s" + std::to_string(seed()) + std::to_string(seed()));
        std::filesystem::create_directories(FsPath(m_path));
    }
    ~BuildScratch()
    {
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(FsPath(m_path), ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            std::error_code ignored;
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
        }
        std::filesystem::remove_all(FsPath(m_path), ec);
    }
    BuildScratch(const BuildScratch&) = delete;
    BuildScratch& operator=(const BuildScratch&) = delete;

    const std::string& Path() const { return m_path; }
    // A name inside the folder, "a/b" spelled with the host's separator.
    std::string operator/(const std::string& name) const { return CombinePath(m_path, name); }

private:
    std::string m_path;
};
#endif
