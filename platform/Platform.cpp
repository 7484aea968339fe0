/*
 * Provides path texts, whole-file reading, folder locks and file replacement on POSIX systems. A
 * replacement runs in stages: symlinks are followed to the real target, the target and its folder
 * are checked, the new bytes go to a temporary file in the same folder, they are flushed to disk,
 * and a rename puts them under the target's name. Until that rename, a reader of the target finds
 * the old content. A PendingReplacement carries the descriptor, the target and any temporary name
 * from preparing to committing, and Discard drops them. Reported failures read "<path>: <cause>".
 */
#include "platform/Platform.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

constexpr char kSeparator = '/';

void SetError(std::string* error, std::string_view path, std::string_view cause)
{
    if (error) {
        error->assign(path);
        error->append(": ");
        error->append(cause);
    }
}

void SetErrno(std::string* error, std::string_view path, int err)
{
    SetError(error, path, SystemErrorText(err));
}

std::vector<std::string> SplitComponents(std::string_view path)
{
    std::vector<std::string> parts;
    size_t i = 0;
    while (i < path.size()) {
        while (i < path.size() && IsPathSeparator(path[i]))
            ++i;
        size_t start = i;
        while (i < path.size() && !IsPathSeparator(path[i]))
            ++i;
        // Runs of separators and a trailing one give no empty parts, so "/a//b/" yields "a" and
        // "b".
        if (i > start)
            parts.emplace_back(path.substr(start, i - start));
    }
    return parts;
}

// Where the target of a symlink chain lives; the path itself otherwise.
// A dangling link resolves to the place it names, so a new file appears there.
std::string ResolveLinks(const std::string& path)
{
    std::string current = path;
    // The bound ends a ring of links that point at each other; after 40 steps the path reached so
    // far is returned, link or not.
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st;
        // lstat looks at the link itself, where stat would follow it. A path that does not exist
        // ends the chain too, which is how a dangling link yields the name it points to.
        if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        std::vector<char> buf(PATH_MAX + 1);
        ssize_t n = readlink(current.c_str(), buf.data(), buf.size() - 1);
        if (n < 0)
            return current;
        // readlink adds no terminating zero, so the text is bounded by the length it returned.
        std::string target(buf.data(), static_cast<size_t>(n));
        // A relative target counts from the folder of the link, not from the working folder:
        // "/a/link" naming "b/f" leads to "/a/b/f". An absolute target replaces the path.
        current = CombinePath(RemoveLastComponent(current), target);
    }
    return current;
}

bool WriteAll(int fd, std::string_view data, int* err)
{
    // In pieces of 1 MiB: one write of tens of megabytes was measured to
    // copy into the page cache several times slower than the same bytes in
    // pieces.
    constexpr size_t kPiece = size_t{1} << 20;
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        // write may take fewer bytes than offered, so the loop advances by what it took and offers
        // the rest again.
        ssize_t n = write(fd, p, left < kPiece ? left : kPiece);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            *err = errno;
            return false;
        }
        // A write that takes nothing would keep the loop running for ever, so it is reported as a
        // full disk.
        if (n == 0) {
            *err = ENOSPC;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// Writes the pieces in order. Short pieces are gathered in a buffer and
// written 1 MiB at a time (many small pieces in one vectored write copy
// slowly); long ones go out directly.
bool WritePieces(int fd, const TextPieceSource& next, int* err)
{
    constexpr size_t kBuffer = size_t{1} << 20;
    constexpr size_t kDirect = size_t{64} << 10;
    std::vector<char> buffer(kBuffer);
    size_t used = 0;
    std::string_view piece;
    while (next(&piece)) {
        if (piece.size() >= kDirect) {
            // The gathered bytes must go out before the long piece, or the pieces would land in
            // the file out of order.
            if (!WriteAll(fd, std::string_view(buffer.data(), used), err) || !WriteAll(fd, piece, err))
                return false;
            used = 0;
            continue;
        }
        // With pieces of 40 KiB, 25 fill 1000 KiB; the next would make 1040 KiB, more than the
        // 1024 KiB buffer, so the buffer is written first. A piece that gets here is shorter than
        // 64 KiB and therefore fits an empty buffer.
        if (used + piece.size() > kBuffer) {
            if (!WriteAll(fd, std::string_view(buffer.data(), used), err))
                return false;
            used = 0;
        }
        std::memcpy(buffer.data() + used, piece.data(), piece.size());
        used += piece.size();
    }
    // Writes what is still gathered; with an empty buffer this does nothing and succeeds.
    return WriteAll(fd, std::string_view(buffer.data(), used), err);
}

bool IsWritableByUs(const struct stat& st, const std::string& path)
{
    // Root may write anything; for root the permission bits decide, so a
    // file marked read-only stays untouched whoever runs the tool.
    if (geteuid() == 0)
        return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
    return access(path.c_str(), W_OK) == 0;
}

// umask() reads the mask only by setting it, and a file another thread
// creates meanwhile would get mode bits the user never allowed: it is read
// once, at start-up, before any thread exists. The tool never changes it.
mode_t ProcessUmask()
{
    static const mode_t mask = [] {
        const mode_t current = umask(0);
        umask(current);
        return current;
    }();
    return mask;
}
// The initialiser makes the first call, and later calls return the value stored in the function's
// static.
[[maybe_unused]] const mode_t g_umaskReadAtStartUp = ProcessUmask();

// Checks on the resolved target; fills *existing with its stat when it exists.
bool CheckTarget(const std::string& target, const std::string& shownPath, struct stat* existing, bool* exists,
                 std::string* error)
{
    *exists = false;
    if (stat(target.c_str(), existing) == 0) {
        *exists = true;
        if (!S_ISREG(existing->st_mode)) {
            SetError(error, shownPath, S_ISDIR(existing->st_mode) ? "is a directory, not a file" : "not a regular file");
            return false;
        }
        if (existing->st_nlink > 1) {
            SetError(error, shownPath,
                     "has " + std::to_string(existing->st_nlink) +
                         " hard links; replacing it would split them, so it is left alone");
            return false;
        }
        if (!IsWritableByUs(*existing, target)) {
            SetError(error, shownPath, "file is read-only");
            return false;
        }
    } else if (errno != ENOENT) {
        // ENOENT is no failure here: the file is new and only its folder remains to be checked.
        // Any other cause means the target's state is unknown.
        SetErrno(error, shownPath, errno);
        return false;
    }

    std::string folder = RemoveLastComponent(target);
    if (folder.empty())
        folder = ".";
    struct stat dirSt;
    if (stat(folder.c_str(), &dirSt) != 0) {
        SetErrno(error, folder, errno);
        return false;
    }
    if (!S_ISDIR(dirSt.st_mode)) {
        SetError(error, folder, "not a directory");
        return false;
    }
    // Write permission on the file is not enough, because the temporary file is created in this
    // folder and the rename changes the folder's entries.
    if (!IsWritableByUs(dirSt, folder)) {
        SetError(error, shownPath, "folder " + folder + " is read-only");
        return false;
    }
    return true;
}

}  // namespace

char PathSeparator()
{
    return kSeparator;
}

bool IsPathSeparator(char c)
{
    return c == kSeparator;
}

bool HostPathsCaseSensitive()
{
    return true;
}

bool IsAbsolutePath(std::string_view path)
{
    return !path.empty() && IsPathSeparator(path[0]);
}

std::string ToHostSeparators(std::string_view path)
{
    std::string out(path);
    for (char& c : out) {
        if (c == '/' || c == '\\')
            c = kSeparator;
    }
    return out;
}

std::string NormalizePath(std::string_view path)
{
    if (path.empty())
        return std::string();
    const bool absolute = IsAbsolutePath(path);
    std::vector<std::string> in = SplitComponents(path);
    std::vector<std::string> out;
    for (const std::string& part : in) {
        if (part == ".")
            continue;
        if (part == "..") {
            // "/a/b/../c" pops "b" and gives "/a/c". In "/../a" there is nothing to pop and the
            // path is absolute, so the step vanishes and "/a" is left; a relative "../a" keeps it.
            if (!out.empty() && out.back() != "..")
                out.pop_back();
            else if (!absolute)
                out.push_back(part);
            continue;
        }
        out.push_back(part);
    }
    std::string result;
    if (absolute)
        result.push_back(kSeparator);
    for (size_t i = 0; i < out.size(); ++i) {
        if (i > 0)
            result.push_back(kSeparator);
        result += out[i];
    }
    if (result.empty())
        return ".";
    // The separator marks a folder named as such, so it is kept for "/a/b/" but not for "/a/./",
    // whose last step is no name.
    const bool trailing = EndsWithSeparator(path) && !in.empty() && in.back() != "." && in.back() != "..";
    if (trailing && !EndsWithSeparator(result))
        result.push_back(kSeparator);
    return result;
}

std::string CombinePath(std::string_view base, std::string_view more)
{
    if (IsAbsolutePath(more) || base.empty())
        return NormalizePath(more.empty() ? base : more);
    if (more.empty())
        return NormalizePath(base);
    std::string joined(base);
    // A base of "/" already ends in a separator; other bases get one, so "/a/b" and "../c" join to
    // "/a/b/../c" and normalise to "/a/c".
    if (!EndsWithSeparator(joined))
        joined.push_back(kSeparator);
    joined.append(more);
    return NormalizePath(joined);
}

std::string RemoveLastComponent(std::string_view path)
{
    size_t end = path.size();
    // Stopping at 1 leaves "/" its only character. The search then finds the separator at 0, and
    // the root comes back as its own parent, which is what lets climbing loops notice the top.
    while (end > 1 && IsPathSeparator(path[end - 1]))
        --end;
    size_t pos = path.substr(0, end).find_last_of(kSeparator);
    if (pos == std::string_view::npos)
        return std::string();
    size_t cut = pos;
    while (cut > 0 && IsPathSeparator(path[cut - 1]))
        --cut;
    // The separator found belongs to the root, as in "/a", so the parent is "/" and not an empty
    // text.
    if (cut == 0)
        return std::string(1, kSeparator);
    return std::string(path.substr(0, cut));
}

std::string FileNameOf(std::string_view path)
{
    size_t end = path.size();
    while (end > 0 && IsPathSeparator(path[end - 1]))
        --end;
    size_t pos = path.substr(0, end).find_last_of(kSeparator);
    size_t start = pos == std::string_view::npos ? 0 : pos + 1;
    return std::string(path.substr(start, end - start));
}

bool HasExtension(std::string_view path)
{
    std::string name = FileNameOf(path);
    size_t dot = name.find_last_of('.');
    return dot != std::string::npos && dot > 0 && dot + 1 < name.size();
}

std::string FileNameWithoutExtension(std::string_view path)
{
    std::string name = FileNameOf(path);
    if (HasExtension(name))
        name.erase(name.find_last_of('.'));
    return name;
}

bool EndsWithSeparator(std::string_view path)
{
    return !path.empty() && IsPathSeparator(path.back());
}

std::string RelativePath(std::string_view fromFolder, std::string_view toFolder)
{
    if (!IsAbsolutePath(fromFolder) || !IsAbsolutePath(toFolder))
        return std::string();
    std::vector<std::string> from = SplitComponents(NormalizePath(fromFolder));
    std::vector<std::string> to = SplitComponents(NormalizePath(toFolder));
    size_t common = 0;
    while (common < from.size() && common < to.size() && from[common] == to[common])
        ++common;
    std::string result;
    const size_t ups = from.size() - common;
    // From "/a/b/c" to "/a/d" one component is shared and two are left to climb, giving "../.."
    // and then "/d". With nothing to climb the text starts with ".", as in "./sub".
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
        result.push_back(kSeparator);
        result += to[i];
    }
    return result;
}

std::string AbsoluteFromWorkingFolder(std::string_view path)
{
    if (IsAbsolutePath(path))
        return NormalizePath(path);
    // Sized by the system, so a working folder of any length is had.
    char* const cwd = getcwd(nullptr, 0);
    // Without a known working folder the path stays relative, so callers cannot count on an
    // absolute result.
    if (!cwd)
        return NormalizePath(path);
    const std::string absolute = CombinePath(cwd, path);
    // getcwd allocated this text with malloc; CombinePath has built its own string from it by now.
    std::free(cwd);
    return absolute;
}

bool PathExists(const std::string& path)
{
    struct stat st;
    // stat follows symlinks, so a link whose target is missing counts as not existing.
    return !path.empty() && stat(path.c_str(), &st) == 0;
}

bool IsDirectory(const std::string& path)
{
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string ExecutablePath()
{
    std::vector<char> buf(PATH_MAX + 1);
    ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    // An empty text means the link in /proc could not be read.
    if (n <= 0)
        return std::string();
    return std::string(buf.data(), static_cast<size_t>(n));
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
    // Missing parents are made first, from the top down, by recursion. Each parent is shorter than
    // the path, and the comparison with the path stops the descent at the root.
    if (!parent.empty() && parent != path && !PathExists(parent)) {
        if (!CreateDirectories(parent, error))
            return false;
    }
    // Another process may create the folder between the check above and this call, so EEXIST is
    // fine as long as a directory is there. The process's umask narrows the mode 0777.
    if (mkdir(path.c_str(), 0777) != 0 && !(errno == EEXIST && IsDirectory(path))) {
        SetErrno(error, path, errno);
        return false;
    }
    return true;
}

bool ReadWholeFileInto(const std::string& path, const std::function<char*(size_t size)>& allocate, size_t* size,
                       std::string* error)
{
    *size = 0;
    // Non-blocking, so opening a FIFO cannot wait for a writer; it is refused
    // below as not a regular file.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        SetErrno(error, path, errno);
        return false;
    }
    // The cause is turned into text before the call, so close cannot overwrite the errno it came
    // from. *size is still 0 on these paths.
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
    // The flag was only needed for the opening; a regular file is then read in ordinary blocking
    // mode.
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0)
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);

    const size_t expected = static_cast<size_t>(st.st_size);
    // Null counts as out of memory whatever the size, so even for an empty file the callback must
    // return a pointer that is not null.
    char* data = allocate(expected);
    if (!data)
        return fail("not enough memory to load the file");
    size_t done = 0;
    while (done < expected) {
        ssize_t n = read(fd, data + done, expected - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(SystemErrorText(errno));
        }
        // The file ended before the size fstat gave; the comparison below turns this into a
        // failure.
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    // One more byte is asked for to notice growth: a file of 100 bytes must give 100 in the loop
    // and then 0 here. Without this, bytes added after fstat would be cut off silently.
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

bool ReadWholeFile(const std::string& path, std::string& contents, std::string* error)
{
    contents.clear();
    size_t size = 0;
    // The string serves as the read buffer, which saves a second copy. Its data() is not null at
    // size 0 either, so empty files load as empty strings.
    const bool ok = ReadWholeFileInto(
        path,
        [&contents](size_t n) {
            contents.resize(n);
            return contents.data();
        },
        &size, error);
    if (!ok)
        contents.clear();
    return ok;
}

bool CanReplaceFile(const std::string& path, std::string* error)
{
    struct stat st;
    bool exists = false;
    // Writes nothing and is only a forecast: PrepareReplaceFile runs the same checks again when
    // the replacement is made. Errors name the path the caller gave, not the resolved target.
    return CheckTarget(ResolveLinks(path), path, &st, &exists, error);
}

namespace {

// Gives the temporary file the original's permission bits, owner and group.
bool TakeOverAttributes(int fd, const struct stat& st, bool exists, int* err)
{
    // The temporary starts with mode 0600, so the final bits are set here. A new file gets what a
    // plain create would give: with umask 022, 0666 becomes 0644. st is read only when exists is
    // true, as it is unfilled otherwise.
    const mode_t mode = exists ? (st.st_mode & 07777) : (0666 & ~ProcessUmask());
    if (fchmod(fd, mode) != 0) {
        *err = errno;
        return false;
    }
    if (exists && (st.st_uid != geteuid() || st.st_gid != getegid())) {
        // Keep owner and group where we may; a plain user cannot give files away.
        if (fchown(fd, st.st_uid, st.st_gid) != 0) {
            // An owner of -1 leaves the owner unchanged, so a user who belongs to the group can
            // still keep it. Failure is accepted, and the file then stays with the current user.
            int groupOnly = fchown(fd, static_cast<uid_t>(-1), st.st_gid);
            (void)groupOnly;
        }
    }
    return true;
}

std::string TempPattern(const std::string& target)
{
    const std::string folder = RemoveLastComponent(target);
    // For "/d/a.ini" this gives "/d/.a.ini.tmp-XXXXXX". The folder must be the target's own,
    // because neither linkat nor rename works across file systems.
    return (folder.empty() ? std::string() : folder + kSeparator) + "." + FileNameOf(target) + ".tmp-XXXXXX";
}

// A new hidden file beside the target, by mkstemp. -1 with *err on failure.
int CreateNamedTemp(const std::string& target, std::string* tempPath, int* err)
{
    const std::string pattern = TempPattern(target);
    std::vector<char> name(pattern.begin(), pattern.end());
    // mkstemp overwrites the six X in place, so it needs a writable, zero-terminated array rather
    // than the string.
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0) {
        *err = errno;
        return -1;
    }
    *tempPath = name.data();
    return fd;
}

// Gives the unnamed temporary file a hidden name beside the target. When the
// file system cannot link it (no /proc, say), its bytes are copied to a named
// temporary file instead, which then replaces fd.
bool NameUnnamedTemp(int* fd, const std::string& target, std::string* tempPath, int* err)
{
    const std::string pattern = TempPattern(target);
    // Cuts off the six X, which the six hexadecimal digits made below replace.
    const std::string stem = pattern.substr(0, pattern.size() - 6);
    const std::string procPath = "/proc/self/fd/" + std::to_string(*fd);
    // Both files of a generation are committed at once, on two threads.
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[16];
        // Each try takes a fresh number from the shared counter, so two threads do not work with
        // the same serial. The process id spreads the names of separate processes, and the mask
        // keeps 24 bits, which is six digits.
        const unsigned serial = counter.fetch_add(1) + 1;
        std::snprintf(suffix, sizeof suffix, "%06x", (static_cast<unsigned>(getpid()) * 2654435761u + serial +
                                                       static_cast<unsigned>(attempt) * 40503u) & 0xffffffu);
        const std::string name = stem + suffix;
        // linkat fails with EEXIST on a taken name instead of replacing it, so a collision costs
        // only another try. It could not overwrite the target itself, which is why a temporary
        // name and a rename are needed.
        if (linkat(AT_FDCWD, procPath.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            *tempPath = name;
            return true;
        }
        if (errno != EEXIST)
            break;
    }
    // Copy it over to a named one.
    struct stat st;
    if (fstat(*fd, &st) != 0) {
        *err = errno;
        return false;
    }
    std::string name;
    const int named = CreateNamedTemp(target, &name, err);
    if (named < 0)
        return false;
    std::vector<char> piece(size_t{1} << 20);
    off_t offset = 0;
    bool ok = true;
    for (;;) {
        // The descriptor's own position is at the end after writing, so the copy reads by explicit
        // offset from 0.
        const ssize_t n = pread(*fd, piece.data(), piece.size(), offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *err = errno;
            ok = false;
            break;
        }
        if (n == 0)
            break;
        if (!WriteAll(named, std::string_view(piece.data(), static_cast<size_t>(n)), err)) {
            ok = false;
            break;
        }
        offset += n;
    }
    // Flush synced only the unnamed file; the copy is a different file and must reach the disk
    // before it is renamed.
    if (ok && fsync(named) != 0) {
        *err = errno;
        ok = false;
    }
    // st describes the unnamed file, which already has its final mode and owner, so these are
    // copied as from an existing file.
    if (ok && !TakeOverAttributes(named, st, true, err))
        ok = false;
    if (!ok) {
        close(named);
        unlink(name.c_str());
        return false;
    }
    // The old descriptor is closed only once the copy is complete. On the failures above *fd is
    // unchanged and still the caller's to close.
    close(*fd);
    *fd = named;
    *tempPath = name;
    return true;
}

}  // namespace

PendingReplacement::PendingReplacement(PendingReplacement&& other) noexcept
    : fd_(other.fd_), path_(std::move(other.path_)), target_(std::move(other.target_)),
      tempPath_(std::move(other.tempPath_)), flushed_(other.flushed_)
{
    // With fd_ at -1 the source's Discard does nothing, so the descriptor and the temporary file
    // have one owner.
    other.fd_ = -1;
    other.tempPath_.clear();
}

PendingReplacement& PendingReplacement::operator=(PendingReplacement&& other) noexcept
{
    if (this != &other) {
        // Drops a replacement this object still holds; overwriting fd_ would leave its descriptor
        // open and its temporary file behind.
        Discard();
        fd_ = other.fd_;
        path_ = std::move(other.path_);
        target_ = std::move(other.target_);
        tempPath_ = std::move(other.tempPath_);
        flushed_ = other.flushed_;
        other.fd_ = -1;
        other.tempPath_.clear();
    }
    return *this;
}

void PendingReplacement::Discard()
{
    if (fd_ < 0)
        return;
    close(fd_);
    fd_ = -1;
    // An unnamed temporary vanishes when its descriptor closes; a named one has to be removed.
    // path_ is kept, so callers can still name the file in an error.
    if (!tempPath_.empty())
        unlink(tempPath_.c_str());
    tempPath_.clear();
}

bool PendingReplacement::Flush(std::string* error)
{
    if (fd_ < 0) {
        SetError(error, path_, "no replacement is pending");
        return false;
    }
    if (flushed_)
        return true;
    if (fsync(fd_) != 0) {
        // errno is saved first because the close and unlink in Discard may change it.
        const int err = errno;
        Discard();
        SetErrno(error, path_, err);
        return false;
    }
    flushed_ = true;
    return true;
}

bool PendingReplacement::Commit(std::string* error)
{
    // The bytes must be on disk before the rename, or a crash could leave the target's name on
    // incomplete content. If Flush ran earlier, this returns at once.
    if (!Flush(error))
        return false;
    int err = 0;
    auto fail = [&](int cause) {
        Discard();
        SetErrno(error, path_, cause);
        return false;
    };
    // An empty tempPath_ means the temporary was opened without a name, and rename needs one.
    if (tempPath_.empty() && !NameUnnamedTemp(&fd_, target_, &tempPath_, &err))
        return fail(err);
    const int closed = close(fd_);
    // Kept before rename can overwrite it; the value is used only when close was what failed.
    err = errno;
    fd_ = -1;  // closed either way
    if (closed != 0 || rename(tempPath_.c_str(), target_.c_str()) != 0) {
        err = closed != 0 ? err : errno;
        unlink(tempPath_.c_str());
        tempPath_.clear();
        SetErrno(error, path_, err);
        return false;
    }
    // The temporary name no longer exists, so it is forgotten.
    tempPath_.clear();
    const std::string folder = RemoveLastComponent(target_);
    // Syncing the folder makes the rename itself last through a crash. Its result is ignored
    // because the target has already been replaced.
    int dirFd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }
    return true;
}

bool PrepareReplaceFile(const std::string& path, std::string_view contents, PendingReplacement& pending,
                        std::string* error)
{
    bool given = false;
    return PrepareReplaceFile(
        path,
        [&](std::string_view* piece) {
            // Hands out the whole text once and then reports the end. The text is written before
            // the call returns, so it need not outlive it.
            if (given)
                return false;
            *piece = contents;
            given = true;
            return true;
        },
        pending, error);
}

bool PrepareReplaceFile(const std::string& path, const TextPieceSource& next, PendingReplacement& pending,
                        std::string* error)
{
    // An earlier replacement is dropped first, so after any failure below the object holds
    // nothing.
    pending.Discard();
    const std::string target = ResolveLinks(path);
    struct stat st;
    bool exists = false;
    if (!CheckTarget(target, path, &st, &exists, error))
        return false;

    const std::string folder = RemoveLastComponent(target);
    int err = 0;
    std::string tempPath;
    int fd = -1;
#ifdef O_TMPFILE
    // An unnamed file leaves no litter if the process dies. It is opened for reading too, since
    // naming it may require copying it, and 0600 keeps others out until the final mode is set.
    fd = open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // These three errors mean that the kernel or file system does not offer unnamed files, so a
    // named one is tried. Others, such as a full disk, are reported.
    if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        SetErrno(error, path, errno);
        return false;
    }
#endif
    if (fd < 0 && (fd = CreateNamedTemp(target, &tempPath, &err)) < 0) {
        SetErrno(error, path, err);
        return false;
    }
    auto fail = [&](int cause) {
        close(fd);
        if (!tempPath.empty())
            unlink(tempPath.c_str());
        SetErrno(error, path, cause);
        return false;
    };
    if (!WritePieces(fd, next, &err))
        return fail(err);
#ifdef SYNC_FILE_RANGE_WRITE
    // The disk gets to work now; Flush waits for it later.
    sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
    if (!TakeOverAttributes(fd, st, exists, &err))
        return fail(err);
    // Ownership of the descriptor passes to the object only here, after the last step that can
    // fail; before that the local fail closes and removes everything.
    pending.fd_ = fd;
    pending.path_ = path;
    pending.target_ = target;
    pending.tempPath_ = tempPath;
    pending.flushed_ = false;
    return true;
}

bool ReplaceFile(const std::string& path, std::string_view contents, std::string* error)
{
    PendingReplacement pending;
    return PrepareReplaceFile(path, contents, pending, error) && pending.Commit(error);
}

bool MoveFile(const std::string& from, const std::string& to, std::string* error)
{
    if (rename(from.c_str(), to.c_str()) != 0) {
        SetErrno(error, from, errno);
        return false;
    }
    return true;
}

std::string SystemErrorText(int errorNumber)
{
    char buf[256];
    buf[0] = '\0';
    // GNU strerror_r may return a static text instead of filling buf.
#if defined(__GLIBC__) && defined(_GNU_SOURCE)
    const char* text = strerror_r(errorNumber, buf, sizeof buf);
    // This variant returns a pointer, which need not be buf, so the text is taken from the
    // pointer.
    return text ? std::string(text) : std::string("error ") + std::to_string(errorNumber);
#else
    if (strerror_r(errorNumber, buf, sizeof buf) != 0)
        return "error " + std::to_string(errorNumber);
    return std::string(buf);
#endif
}

void ZeroFillMemory(void* data, size_t size)
{
    constexpr size_t kHandBackFrom = size_t{1} << 20;
    char* const begin = static_cast<char*>(data);
    const long page = sysconf(_SC_PAGESIZE);
    // Whole pages inside a large range are given back to the system instead of being written. Such
    // a range must be private anonymous memory, because pages mapped from a file would show the
    // file's bytes again.
    if (size >= kHandBackFrom && page > 0) {
        const uintptr_t mask = static_cast<uintptr_t>(page) - 1;
        // Rounds the start up and the end down to page limits. With 4096-byte pages, 0x200000
        // bytes from 0x10010 give first 0x11000 and last 0x210000, which leaves 4080 bytes in
        // front and 16 behind to clear by hand.
        char* const first = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(begin) + mask) & ~mask);
        char* const last = reinterpret_cast<char*>(reinterpret_cast<uintptr_t>(begin + size) & ~mask);
        // Private anonymous memory reads as zero after MADV_DONTNEED.
        if (first < last && madvise(first, static_cast<size_t>(last - first), MADV_DONTNEED) == 0) {
            std::memset(begin, 0, static_cast<size_t>(first - begin));
            std::memset(last, 0, static_cast<size_t>(begin + size - last));
            return;
        }
    }
    // Small ranges come here, and so do large ones when madvise refuses.
    std::memset(begin, 0, size);
}

void* FindModuleFunction(const std::string& modulePath, const char* functionName, std::string* error)
{
    // RTLD_NOW resolves the module's functions while loading, so an unresolved one is reported
    // here rather than at its first call.
    void* module = dlopen(modulePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char* why = dlerror();
        SetError(error, modulePath, why ? why : "cannot be loaded");
        return nullptr;
    }
    dlerror();
    void* function = dlsym(module, functionName);
    if (!function) {
        SetError(error, modulePath, std::string("has no function ") + functionName);
        return nullptr;
    }
    // The module stays loaded, which keeps the returned address valid.
    return function;
}

bool FolderLock::Acquire(const std::string& folder, std::string* error)
{
    // flock treats two openings of a folder as separate holders even in one process, so keeping
    // the old lock while taking the same folder again would wait for ever.
    Release();
    // The lock belongs to the open folder, and O_CLOEXEC keeps a program started later from
    // inheriting it and holding the lock on.
    const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        SetErrno(error, folder, errno);
        return false;
    }
    while (flock(fd, LOCK_EX) != 0) {
        if (errno == EINTR)
            continue;
        const int err = errno;
        close(fd);
        SetErrno(error, folder, err);
        return false;
    }
    fd_ = fd;
    return true;
}

LockWait FolderLock::AcquireWithin(const std::string& folder, int timeoutMs, std::string* error)
{
    Release();
    const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        SetErrno(error, folder, errno);
        return LockWait::Failed;
    }
    // A steady clock keeps the wait independent of changes to the system time. Zero and negative
    // timeouts put the deadline at now, so a busy lock is reported after the first refusal.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 0);
    auto pause = std::chrono::milliseconds(5);
    for (;;) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            fd_ = fd;
            return LockWait::Locked;
        }
        const int err = errno;
        if (err == EINTR)
            continue;
        // EWOULDBLOCK means another holder has the lock; other errors would not go away by
        // waiting.
        if (err != EWOULDBLOCK) {
            close(fd);
            SetErrno(error, folder, err);
            return LockWait::Failed;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            close(fd);
            return LockWait::Busy;
        }
        // The sleep is cut at the deadline, and one more try follows it. With 12 ms the sleeps are
        // about 5 and 7 ms, then a last attempt decides.
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
        // Pauses grow as 5, 10, 20, 40, 80 and then stay at 100 ms: quick for short holds, cheap
        // for long ones.
        pause = std::min(pause * 2, std::chrono::milliseconds(100));
    }
}

std::string LockFolderFor(const std::string& file)
{
    std::string folder = RemoveLastComponent(ResolveLinks(file));
    // For "/a/b/c.ini" with "/a/b" missing this settles on "/a". A relative path may run out of
    // components, and the working folder then stands in.
    while (!folder.empty() && !IsDirectory(folder)) {
        const std::string parent = RemoveLastComponent(folder);
        if (parent == folder)
            break;
        folder = parent;
    }
    return folder.empty() ? std::string(".") : folder;
}

void FolderLock::Release()
{
    if (fd_ >= 0) {
        // Closing the folder releases the lock.
        close(fd_);
        // Marks the object as unlocked, so a second Release does not close a descriptor number
        // that may have been reused.
        fd_ = -1;
    }
}
