/*
 * Converts between UTF-8 text and filesystem paths, and on that builds scratch folders, whole-file
 * reads and writes, configuration records and table snapshots. Names travel as UTF-8 strings and
 * become fs::path just for the filesystem call. ScratchDir and ScopedEnv undo in their destructors
 * what their constructors did, so they must outlive the code that relies on them. The OrDie
 * functions throw when a file cannot be opened.
 */
#include "support/TestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "config/SelectionRules.h"
#include "platform/Platform.h"

namespace fs = std::filesystem;

fs::path FsPath(const std::string& utf8)
{
#if defined(__cpp_char8_t)
    // path reads char8_t text as UTF-8 on every host; C++20 deprecates u8path.
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
#else
    return fs::u8path(utf8);
#endif
}

std::string Utf8Of(const fs::path& path)
{
#if defined(__cpp_char8_t)
    // With char8_t this is a std::u8string, which does not convert to std::string, so its bytes
    // are copied.
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
#else
    return path.u8string();
#endif
}

ScratchDir::ScratchDir()
{
    const fs::path base = fs::temp_directory_path();
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[32];
        // 48 random bits fill twelve hex digits: 0xab gives ravel_test_0000000000ab, 23 characters
        // and the terminator.
        std::snprintf(name, sizeof name, "ravel_test_%012llx",
                      static_cast<unsigned long long>(random() & 0xffffffffffffULL));
        std::error_code ec;
        // An existing folder gives false without an error, so a taken name leads to another try
        // and is never adopted.
        if (fs::create_directory(base / name, ec)) {
            m_path = NormalizePath(Utf8Of(base / name));
            return;
        }
    }
    throw std::runtime_error("no scratch folder could be made under " + Utf8Of(base));
}

ScratchDir::~ScratchDir()
{
    std::error_code ec;
    const fs::path root = FsPath(m_path);
    // Give back write permission that tests took away, so removal works.
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        // Kept apart from ec, which ends the walk: one entry that refuses its permissions must not
        // stop the rest.
        std::error_code ignored;
        // Setting permissions follows links, which could change a file outside the folder.
        if (!it->is_symlink())
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    // The iterator visits what is inside the root, not the root itself.
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(root, ec);
}

std::string ScratchDir::operator/(const std::string& name) const
{
    return JoinPath(m_path, name);
}

std::string ReadFileOrDie(const std::string& path)
{
    std::ifstream in(FsPath(path), std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string ReadFileIfThere(const std::string& path)
{
    std::error_code ec;
    // A file that exists but cannot be opened still throws.
    return fs::exists(FsPath(path), ec) ? ReadFileOrDie(path) : std::string();
}

void WriteFileOrDie(const std::string& path, const std::string& contents)
{
    const fs::path p = FsPath(path);
    if (p.has_parent_path())
        fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    if (!out)
        throw std::runtime_error("cannot write " + path);
    out << contents;
}

std::unique_ptr<DriverConfig> NewConfig()
{
    auto config = std::make_unique<DriverConfig>();
    ClearConfig(*config);
    return config;
}

std::unique_ptr<DriverConfig> FirstRunConfig(const std::string& exePath)
{
    auto config = NewConfig();
    MakeFirstRunConfig(*config, exePath);
    NormalizeConfig(*config);
    return config;
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : m_name(name)
{
    // The old value is read before it is replaced. An empty one counts as unset, so the destructor
    // then removes the variable.
    m_had = !EnvironmentValue(name).empty();
    m_old = EnvironmentValue(name);
    SetEnvironmentEntry(m_name, value);
}

ScopedEnv::~ScopedEnv()
{
    SetEnvironmentEntry(m_name, m_had ? m_old.c_str() : nullptr);
}

std::vector<int> TableChecks(const DriverConfig& config)
{
    std::vector<int> checks;
    const IpEntry* table = CurrentIpTable(config);
    for (int i = 0; i < CurrentIpRowCount(config); ++i)
        checks.push_back(table[i].checked ? 1 : 0);
    return checks;
}

std::vector<int> TableAvailability(const DriverConfig& config)
{
    std::vector<int> available;
    const IpEntry* table = CurrentIpTable(config);
    for (int i = 0; i < CurrentIpRowCount(config); ++i)
        available.push_back(table[i].available ? 1 : 0);
    return available;
}

void CopyTree(const std::string& from, const std::string& to)
{
    // The target is made first with its missing parents. Files already there under other names
    // stay.
    fs::create_directories(FsPath(to));
    fs::copy(FsPath(from), FsPath(to), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}
