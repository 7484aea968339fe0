/*
 * Gives the fuzz targets and their replay tool failure reporting, byte-exact file access, ASCII
 * name helpers and a temporary folder. Reads and writes use binary mode, so line endings reach the
 * parser under test unchanged. The only state kept between calls is the scratch folder's path, set
 * on the first request and reused until exit.
 */
#include "FuzzSupport.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

void FuzzFail(const char* condition, const char* file, int line, const std::string& message)
{
    std::fprintf(stderr, "fuzz invariant broken: %s\n  at %s:%d\n", condition, file, line);
    if (!message.empty())
        std::fprintf(stderr, "  %s\n", message.c_str());
    std::fflush(stderr);
    // Abort skips static destructors, so the scratch folder is removed only on a normal exit.
    std::abort();
}

std::vector<std::string> ListFiles(const std::string& folder, const std::function<bool(const std::string&)>& filter)
{
    std::vector<std::string> files;
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        return files;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file())
            continue;
        // The filter sees the relative path with forward slashes, while the result keeps the path
        // under the given folder, ready to open.
        std::string relative = fs::relative(it->path(), folder).generic_string();
        if (filter(relative))
            files.push_back(it->path().string());
    }
    // Directory iteration order is unspecified; sorting keeps replay order and seed numbering
    // repeatable.
    std::sort(files.begin(), files.end());
    return files;
}

// A file that cannot be opened yields an empty string, just as an empty file does.
std::string ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool WriteFileBytes(const std::string& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes buffered bytes, so a late write error still shows in the check below.
    out.close();
    return !out.fail();
}

std::string AsciiLower(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

bool EndsWith(std::string_view text, std::string_view suffix)
{
    // The size test must come first: a shorter text would wrap the unsigned subtraction and make
    // substr throw.
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

namespace {

struct Scratch {
    std::string path;
    ~Scratch()
    {
        if (!path.empty()) {
            std::error_code ec;
            fs::remove_all(path, ec);
        }
    }
};

}  // namespace

const std::string& FuzzScratchDir()
{
    static Scratch scratch;
    if (scratch.path.empty()) {
        // A name of its own: the process id and a random part.
        std::random_device seed;
        for (int attempt = 0; attempt < 100 && scratch.path.empty(); ++attempt) {
            const fs::path candidate =
                fs::temp_directory_path() / ("ravel_fuzz_" + std::to_string(seed()) + std::to_string(seed()));
            std::error_code ec;
            // An existing folder makes this return false, so another run's folder is never adopted
            // and a new name is tried.
            if (fs::create_directory(candidate, ec))
                scratch.path = candidate.string();
        }
        if (scratch.path.empty()) {
            std::fprintf(stderr, "no scratch folder could be made under %s\n",
                         fs::temp_directory_path().string().c_str());
            std::abort();
        }
    }
    return scratch.path;
}
