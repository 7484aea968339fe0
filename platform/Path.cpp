/*
 * Takes paths apart and joins them purely as text, without asking the file system. RootLength
 * decides where the root ends, and the functions that normalize, shorten or compare paths work
 * behind that point, so neither ".." nor cutting a name eats into the root. NormalizePath splits
 * the rest into components, resolves the dot steps and joins them again with host separators;
 * CombinePath and RelativePath build on it. The rules for Windows or POSIX are fixed at compile
 * time.
 */
#include "platform/Path.h"

#include <vector>

#ifdef _WIN32
#include "platform/win32/WideText.h"
#endif

namespace {

#ifdef _WIN32
constexpr char kSeparator = '\\';
// A constant rather than a macro, so that the branches for both kinds of path are compiled on
// every system.
constexpr bool kWindowsPaths = true;
#else
constexpr char kSeparator = '/';
constexpr bool kWindowsPaths = false;
#endif

bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The length of the name that ends at the next separator, from `from`.
size_t NameEnd(std::string_view path, size_t from)
{
    while (from < path.size() && !IsPathSeparator(path[from]))
        ++from;
    return from;
}

size_t SkipSeparators(std::string_view path, size_t from)
{
    while (from < path.size() && IsPathSeparator(path[from]))
        ++from;
    return from;
}

// How many leading characters of the path make its root, separators after
// it included; 0 for a relative path. On Windows: "C:\", "\\server\share\",
// "\\?\C:\", "\\?\UNC\server\share\" and "\\.\device\".
size_t RootLength(std::string_view path)
{
    // All leading slashes belong to the root: "//a" has a root of length 2.
    if (!kWindowsPaths)
        return !path.empty() && path[0] == '/' ? SkipSeparators(path, 0) : 0;
    // "C:\dir" has a root of 3. "C:dir", with no separator after the colon, gets 0 and so counts
    // as relative.
    if (path.size() >= 3 && IsLetter(path[0]) && path[1] == ':' && IsPathSeparator(path[2]))
        return SkipSeparators(path, 2);
    if (path.size() >= 2 && IsPathSeparator(path[0]) && IsPathSeparator(path[1])) {
        if (path.size() >= 4 && (path[2] == '?' || path[2] == '.') && IsPathSeparator(path[3])) {
            const size_t rest = 4;
            std::string_view tail = path.substr(rest);
            // The drive's separator sits at rest + 2, so the root of "\\?\C:\x" is 7 characters
            // long.
            if (tail.size() >= 3 && IsLetter(tail[0]) && tail[1] == ':' && IsPathSeparator(tail[2]))
                return SkipSeparators(path, rest + 2);
            if (tail.size() >= 4 && (tail.substr(0, 3) == "UNC" || tail.substr(0, 3) == "unc") &&
                IsPathSeparator(tail[3])) {
                // The server's name starts at 8, behind the four characters of "\\?\" and the four
                // of "UNC\".
                const size_t server = NameEnd(path, rest + 4);
                const size_t share = NameEnd(path, SkipSeparators(path, server));
                return SkipSeparators(path, share);
            }
            return SkipSeparators(path, NameEnd(path, rest));
        }
        // In "\\server\share\dir" the server ends at 8, the share runs from 9 to 14, and the root
        // is 15 with its separator. When the server or the share is missing there is no root, and
        // the path counts as relative.
        const size_t serverStart = 2;
        const size_t server = NameEnd(path, serverStart);
        if (server == serverStart)
            return 0;
        const size_t shareStart = SkipSeparators(path, server);
        const size_t share = NameEnd(path, shareStart);
        if (share == shareStart)
            return 0;
        return SkipSeparators(path, share);
    }
    return 0;
}

// The root in its normal spelling: host separators, one after each part.
std::string NormalRoot(std::string_view root)
{
    if (root.empty())
        return std::string();
    if (!kWindowsPaths)
        return std::string(1, kSeparator);
    std::string out;
    bool lastWasSeparator = false;
    for (size_t i = 0; i < root.size(); ++i) {
        const char c = root[i];
        if (IsPathSeparator(c)) {
            // The two leading separators of a UNC or "\\?\" root stay two.
            if (lastWasSeparator && i > 1)
                continue;
            out.push_back(kSeparator);
            lastWasSeparator = true;
        } else {
            out.push_back(c);
            lastWasSeparator = false;
        }
    }
    // Upper case for the drive letter makes "c:\" and "C:\" the same text. Drives behind "\\?\"
    // keep their case, since their second character is no colon.
    if (out.size() >= 2 && out[1] == ':')
        out[0] = static_cast<char>(out[0] >= 'a' && out[0] <= 'z' ? out[0] - 'a' + 'A' : out[0]);
    // A root such as "\\server\share" may come without a separator at its end; adding one lets the
    // first component follow directly.
    if (!EndsWithSeparator(out))
        out.push_back(kSeparator);
    return out;
}

std::vector<std::string> SplitComponents(std::string_view path)
{
    std::vector<std::string> parts;
    size_t i = 0;
    while (i < path.size()) {
        // Runs of separators are skipped whole, so no component is ever empty.
        i = SkipSeparators(path, i);
        const size_t end = NameEnd(path, i);
        if (end > i)
            parts.emplace_back(path.substr(i, end - i));
        i = end;
    }
    return parts;
}

}  // namespace

char PathSeparator()
{
    return kSeparator;
}

bool IsPathSeparator(char c)
{
    return c == '/' || (kWindowsPaths && c == '\\');
}

bool HostPathsCaseSensitive()
{
    return !kWindowsPaths;
}

bool SameComponent(std::string_view a, std::string_view b)
{
#ifdef _WIN32
    return SameTextIgnoringCase(a, b);
#else
    return a == b;
#endif
}

bool IsAbsolutePath(std::string_view path)
{
    return RootLength(path) > 0;
}

std::string ToHostSeparators(std::string_view path)
{
    std::string out(path);
    for (char& c : out) {
        if (IsPathSeparator(c))
            c = kSeparator;
    }
    return out;
}

std::string NormalizePath(std::string_view path)
{
    // An empty path stays empty, unlike one whose steps cancel out: "a/.." becomes ".".
    if (path.empty())
        return std::string();
    const size_t rootLength = RootLength(path);
    const bool absolute = rootLength > 0;
    std::vector<std::string> in = SplitComponents(path.substr(rootLength));
    std::vector<std::string> out;
    for (const std::string& part : in) {
        if (part == ".")
            continue;
        // A ".." removes the name before it. With none to remove, it is dropped behind a root and
        // kept in a relative path: "/../a" gives "/a", "../a/../b" gives "../b". Symbolic links
        // play no part in this.
        if (part == "..") {
            if (!out.empty() && out.back() != "..")
                out.pop_back();
            else if (!absolute)
                out.push_back(part);
            continue;
        }
        out.push_back(part);
    }
    std::string result = NormalRoot(path.substr(0, rootLength));
    for (size_t i = 0; i < out.size(); ++i) {
        if (i > 0)
            result.push_back(kSeparator);
        result += out[i];
    }
    if (result.empty())
        return ".";
    // A trailing separator survives only after a real name: "a/b/" keeps it, "a/b/../" becomes
    // "a".
    const bool trailing = EndsWithSeparator(path) && !in.empty() && in.back() != "." && in.back() != "..";
    if (trailing && !EndsWithSeparator(result))
        result.push_back(kSeparator);
    return result;
}

std::string CombinePath(std::string_view base, std::string_view more)
{
    // An absolute `more` replaces the base altogether. When both are empty, the result is empty
    // too.
    if (IsAbsolutePath(more) || base.empty())
        return NormalizePath(more.empty() ? base : more);
    if (more.empty())
        return NormalizePath(base);
    std::string joined(base);
    if (!EndsWithSeparator(joined))
        joined.push_back(kSeparator);
    joined.append(more);
    return NormalizePath(joined);
}

// Drops trailing separators, the last name and the separators before it: "/a/b/" gives "/a", "/a"
// gives "/", "a" gives an empty string. A bare root comes back unchanged, which callers that climb
// upwards need as their sign to stop.
std::string RemoveLastComponent(std::string_view path)
{
    const size_t rootLength = RootLength(path);
    size_t end = path.size();
    while (end > rootLength && IsPathSeparator(path[end - 1]))
        --end;
    if (end <= rootLength)
        return std::string(path.substr(0, rootLength));
    size_t pos = end;
    while (pos > rootLength && !IsPathSeparator(path[pos - 1]))
        --pos;
    if (pos == 0)
        return std::string();
    size_t cut = pos;
    while (cut > rootLength && IsPathSeparator(path[cut - 1]))
        --cut;
    if (cut <= rootLength)
        return std::string(path.substr(0, rootLength));
    return std::string(path.substr(0, cut));
}

// Trailing separators do not count, so "/a/b/" gives "b"; a bare root gives an empty string.
std::string FileNameOf(std::string_view path)
{
    const size_t rootLength = RootLength(path);
    size_t end = path.size();
    while (end > rootLength && IsPathSeparator(path[end - 1]))
        --end;
    size_t start = end;
    while (start > rootLength && !IsPathSeparator(path[start - 1]))
        --start;
    return std::string(path.substr(start, end - start));
}

bool HasExtension(std::string_view path)
{
    std::string name = FileNameOf(path);
    size_t dot = name.find_last_of('.');
    // A dot at the start or the end makes no extension, so ".profile" and "name." have none.
    return dot != std::string::npos && dot > 0 && dot + 1 < name.size();
}

std::string FileNameWithoutExtension(std::string_view path)
{
    std::string name = FileNameOf(path);
    // Only the last extension goes: "a.tar.gz" becomes "a.tar".
    if (HasExtension(name))
        name.erase(name.find_last_of('.'));
    return name;
}

bool EndsWithSeparator(std::string_view path)
{
    return !path.empty() && IsPathSeparator(path.back());
}

// Empty when either folder is relative or their roots differ, since no relative path leads from
// one root to another. From "/a/b" to "/a/c/d" the result is "../c/d": one step up for "b", then
// the rest of the target.
std::string RelativePath(std::string_view fromFolder, std::string_view toFolder)
{
    const size_t fromRoot = RootLength(fromFolder);
    const size_t toRoot = RootLength(toFolder);
    if (fromRoot == 0 || toRoot == 0)
        return std::string();
    if (!SameComponent(NormalRoot(fromFolder.substr(0, fromRoot)), NormalRoot(toFolder.substr(0, toRoot))))
        return std::string();
    const std::string fromNormal = NormalizePath(fromFolder);
    const std::string toNormal = NormalizePath(toFolder);
    // The root is measured again because normalizing can change its length, as when "//a" becomes
    // "/a".
    std::vector<std::string> from = SplitComponents(std::string_view(fromNormal).substr(RootLength(fromNormal)));
    std::vector<std::string> to = SplitComponents(std::string_view(toNormal).substr(RootLength(toNormal)));
    size_t common = 0;
    while (common < from.size() && common < to.size() && SameComponent(from[common], to[common]))
        ++common;
    std::string result;
    const size_t ups = from.size() - common;
    if (ups == 0) {
        result = ".";
    } else {
        for (size_t i = 0; i < ups; ++i) {
            if (i > 0)
                result.push_back(kSeparator);
            result += "..";
        }
    }
    for (size_t i = common; i < to.size(); ++i) {
        // result already holds "." or ".." steps, so a separator always goes first: "/a" to "/a/b"
        // gives "./b".
        result.push_back(kSeparator);
        result += to[i];
    }
    return result;
}
