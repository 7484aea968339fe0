#include "platform/Files.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Path.h"
#include "platform/Replace.h"
#include "platform/posix/PosixSupport.h"

namespace {

// Up to as many links as the system follows in one path (Linux: 40).
constexpr int kMostLinks = 40;

std::vector<std::string> SplitNames(const std::string& path)
{
    std::vector<std::string> names;
    size_t i = 0;
    while (i < path.size()) {
        while (i < path.size() && path[i] == '/')
            ++i;
        size_t end = i;
        while (end < path.size() && path[end] != '/')
            ++end;
        if (end > i)
            names.push_back(path.substr(i, end - i));
        i = end;
    }
    return names;
}

std::string JoinNames(bool absolute, const std::vector<std::string>& names, size_t count)
{
    std::string text = absolute ? "/" : "";
    for (size_t i = 0; i < count; ++i) {
        if (i > 0)
            text.push_back('/');
        text += names[i];
    }
    return text;
}

// The system's own resolution of an existing path; empty with errno set
// when it has none.
std::string RealPath(const std::string& path)
{
    char* real = realpath(path.empty() ? "." : path.c_str(), nullptr);
    if (!real)
        return std::string();
    std::string text(real);
    std::free(real);
    return text;
}

bool ReadLink(const std::string& path, std::string& target)
{
    std::vector<char> buf(PATH_MAX + 1);
    const ssize_t n = readlink(path.c_str(), buf.data(), buf.size() - 1);
    if (n < 0)
        return false;
    target.assign(buf.data(), static_cast<size_t>(n));
    return true;
}

bool IsLink(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace

std::string ResolveLinks(const std::string& path)
{
    // The folder goes to the system (realpath: every link and ".." in it as
    // the system takes them); only the last name is followed here, so that a
    // link's target is taken against the folder the link really is in.
    std::string current = path;
    for (int depth = 0; depth <= kMostLinks; ++depth) {
        const std::string name = FileNameOf(current);
        if (name.empty() || name == "." || name == "..") {
            const std::string real = RealPath(current);
            return real.empty() ? current : real;
        }
        const std::string folder = RealPath(RemoveLastComponent(current));
        if (folder.empty())
            return current;  // the system cannot reach the folder either; its open fails with its own cause
        const std::string candidate = folder == "/" ? "/" + name : folder + "/" + name;
        std::string target;
        if (!IsLink(candidate) || !ReadLink(candidate, target))
            return candidate;
        current = target.empty() || target[0] == '/' ? target : folder + "/" + target;
    }
    return current;
}

std::string ResolveDotSteps(const std::string& path)
{
    if (path.empty())
        return std::string();
    bool absolute = path[0] == '/';
    const std::vector<std::string> names = SplitNames(path);
    std::vector<std::string> kept;
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        if (name == ".")
            continue;
        if (name != "..") {
            kept.push_back(name);
            continue;
        }
        if (kept.empty() || kept.back() == "..") {
            if (!absolute)
                kept.push_back(name);
            continue;
        }
        const std::string here = JoinNames(absolute, kept, kept.size());
        if (IsLink(here)) {
            const std::string real = RealPath(here);
            if (real.empty()) {
                // A dangling link or a loop: the system goes no further, and
                // the rest stays as it was written.
                std::string rest = here;
                for (size_t j = i; j < names.size(); ++j)
                    rest += "/" + names[j];
                return rest;
            }
            kept = SplitNames(real);
            absolute = true;
        }
        // The parent of a folder that is no link is the folder before it
        // in the text, whichever links led there; a missing one is taken so too.
        if (!kept.empty())
            kept.pop_back();
    }
    std::string result = JoinNames(absolute, kept, kept.size());
    if (result.empty())
        return ".";
    const bool trailing = path.back() == '/' && !names.empty() && names.back() != "." && names.back() != "..";
    if (trailing && result.back() != '/')
        result.push_back('/');
    return result;
}

std::string ResolvePath(const std::string& base, const std::string& more)
{
    if (IsAbsolutePath(more) || base.empty())
        return ResolveDotSteps(more.empty() ? base : more);
    if (more.empty())
        return ResolveDotSteps(base);
    return ResolveDotSteps(base + "/" + more);
}

std::string FinalPath(const std::string& path)
{
    return ResolveLinks(path);
}

std::string BrokenLinkText(const std::string& path)
{
    struct stat st;
    if (path.empty() || stat(path.c_str(), &st) == 0 || (errno != ENOENT && errno != ELOOP && errno != ENOTDIR))
        return std::string();
    // The first name along the path that the system cannot get past.
    const bool absolute = path[0] == '/';
    const std::vector<std::string> names = SplitNames(path);
    for (size_t count = 1; count <= names.size(); ++count) {
        const std::string here = JoinNames(absolute, names, count);
        if (lstat(here.c_str(), &st) != 0)
            return std::string();  // plainly missing
        if (stat(here.c_str(), &st) == 0)
            continue;
        const int err = errno;
        std::string target;
        if (!S_ISLNK(st.st_mode) || !ReadLink(here, target))
            return std::string();
        if (err == ELOOP)
            return here + ": symbolic link loop (to " + target + ")";
        if (err != ENOENT && err != ENOTDIR)
            return std::string();
        // Along a chain, the name that is missing at its end too.
        const std::string end = ResolveDotSteps(ResolveLinks(here));
        const std::string direct = target[0] == '/' ? target : RealPath(RemoveLastComponent(here)) + "/" + target;
        if (end != ResolveDotSteps(direct))
            return here + ": dangling symbolic link to " + target + " (through links to " + end + ", which does not exist)";
        return here + ": dangling symbolic link to " + target;
    }
    return std::string();
}

bool SamePlace(const std::string& a, const std::string& b)
{
    struct stat sa;
    struct stat sb;
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool PathExists(const std::string& path)
{
    struct stat st;
    // stat follows links, so a dangling link counts as not existing.
    return !path.empty() && stat(path.c_str(), &st) == 0;
}

bool IsDirectory(const std::string& path)
{
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

unsigned long long PathSize(const std::string& path)
{
    struct stat st;
    // 0 stands for an empty file as well as for one that cannot be examined, so callers cannot
    // tell these apart here.
    return !path.empty() && stat(path.c_str(), &st) == 0 ? static_cast<unsigned long long>(st.st_size) : 0;
}

bool CreateDirectories(const std::string& path, std::string* error)
{
    if (path.empty()) {
        SetError(error, path, "empty folder path");
        return false;
    }
    if (IsDirectory(path))
        return true;
    std::string parent = RemoveLastComponent(path);
    // Missing parents are made first, from the top down. The recursion stops at a folder that
    // exists, or where removing a component leaves nothing or the same path.
    if (!parent.empty() && parent != path && !PathExists(parent)) {
        if (!CreateDirectories(parent, error))
            return false;
    }
    // Another process may create the folder between the check above and this call. That counts as
    // success, but only if the name really is a folder.
    if (mkdir(path.c_str(), 0777) != 0 && !(errno == EEXIST && IsDirectory(path))) {
        SetErrno(error, path, errno);
        return false;
    }
    return true;
}

// Calls `allocate` once with the size found at opening, then fills that memory. On failure *size
// stays 0 and the memory is not released here, and `piece` may already have been given some of the
// bytes.
bool ReadWholeFileInto(const std::string& path, const std::function<char*(size_t size)>& allocate, size_t* size,
                       std::string* error, const std::function<void(const char* data, size_t n)>& piece)
{
    *size = 0;
    // Non-blocking, so opening a FIFO cannot wait for a writer; it is refused
    // below as not a regular file.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        SetErrno(error, path, errno);
        return false;
    }
    auto fail = [&](std::string_view cause) {
        close(fd);
        SetError(error, path, cause);
        return false;
    };
    struct stat st;
    if (fstat(fd, &st) != 0)
        return fail(SystemErrorText(errno));
    if (!S_ISREG(st.st_mode))
        return fail(S_ISDIR(st.st_mode) ? "is a directory, not a file" : "not a regular file");
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0)
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);

    const size_t expected = static_cast<size_t>(st.st_size);
    // Null means failure even for a size of 0, so `allocate` must return a non-null pointer for an
    // empty file too.
    char* data = allocate(expected);
    if (!data)
        return fail("not enough memory to load the file");
    size_t done = 0;
    while (done < expected) {
        // With a callback, reads are capped so that it is called as the data arrives, not once at
        // the end.
        const size_t want = piece ? std::min(expected - done, READ_PIECE_SIZE) : expected - done;
        ssize_t n = read(fd, data + done, want);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(SystemErrorText(errno));
        }
        if (n == 0)
            break;
        if (piece)
            piece(data + done, static_cast<size_t>(n));
        done += static_cast<size_t>(n);
    }
    // One more byte is asked for to notice growth. If a file of 100 bytes grew to 120, the probe
    // gets a byte; if it shrank to 80, the loop ends with done at 80. Both are refused.
    char probe;
    ssize_t extra;
    do {
        extra = read(fd, &probe, 1);
    } while (extra < 0 && errno == EINTR);
    if (done != expected || extra != 0)
        return fail("could not be read whole (it changed while being read, or a read failed)");
    close(fd);
    *size = done;
    return true;
}

bool ReadFileInPieces(const std::string& path, size_t pieceSize, const std::function<bool(std::string_view)>& take,
                      std::string* error)
{
    // As ReadWholeFileInto: a FIFO put in the file's place cannot make this wait.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        SetErrno(error, path, errno);
        return false;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        const int err = errno;
        close(fd);
        SetErrno(error, path, err);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        close(fd);
        SetError(error, path, S_ISDIR(st.st_mode) ? "is a directory, not a file" : "not a regular file");
        return false;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0)
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // Not cleared first: every byte handed on was read into it.
    const size_t room = pieceSize > 0 ? pieceSize : 1;
    const std::unique_ptr<char[]> piece(new char[room]);
    for (;;) {
        const ssize_t n = read(fd, piece.get(), room);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int err = errno;
            close(fd);
            SetErrno(error, path, err);
            return false;
        }
        if (n == 0 || !take(std::string_view(piece.get(), static_cast<size_t>(n))))
            break;
    }
    close(fd);
    return true;
}

bool MoveFile(const std::string& from, const std::string& to, std::string* error)
{
    // rename replaces an existing file at `to` in one step, but fails when the two paths are on
    // different file systems. The error names only `from`.
    if (rename(from.c_str(), to.c_str()) != 0) {
        SetErrno(error, from, errno);
        return false;
    }
    return true;
}

bool CanCreateFilesIn(const std::string& folder)
{
    // The rule the safe replacement applies: a name that does not exist
    // there stands for a new file.
    return CanReplaceFile(CombinePath(folder, ".ravel_tool-write-check"), nullptr);
}

unsigned SystemAnsiCodePage()
{
    return 0;
}

bool AnsiToUtf8(std::string_view, std::string&, unsigned, std::string*)
{
    // Every call fails here, with the output and the error text left untouched.
    return false;
}

bool Utf8ToAnsi(std::string_view, std::string&, unsigned)
{
    return false;
}
