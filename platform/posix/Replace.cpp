#include "platform/Replace.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "platform/Path.h"
#include "platform/posix/PosixSupport.h"

namespace {

bool WriteAll(int fd, std::string_view data, int* err)
{
    // In pieces of 1 MiB: one write of tens of megabytes was measured to
    // copy into the page cache several times slower than the same bytes in
    // pieces.
    constexpr size_t kPiece = size_t{1} << 20;
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        ssize_t n = write(fd, p, left < kPiece ? left : kPiece);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            *err = errno;
            return false;
        }
        if (n == 0) {
            *err = ENOSPC;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

bool WritePieces(int fd, const TextPieceSource& next, int* err)
{
    return WritePiecesBuffered(next, [fd, err](std::string_view run) { return WriteAll(fd, run, err); });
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
    if (!IsWritableByUs(dirSt, folder)) {
        SetError(error, shownPath, "folder " + folder + " is read-only");
        return false;
    }
    return true;
}

}  // namespace

bool IsReadOnlyFile(const std::string& path)
{
    const std::string target = ResolveLinks(path);
    struct stat st;
    return stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode) && !IsWritableByUs(st, target);
}

bool CanReplaceFile(const std::string& path, std::string* error)
{
    struct stat st;
    bool exists = false;
    return !IsBrokenLink(path, error) && CheckTarget(ResolveLinks(path), path, &st, &exists, error);
}

namespace {

// Where the original's facts are read from: an open descriptor, or its path
// when it may be written but not read.
struct FactSource {
    int fd = -1;
    std::string path;
};

// The names of a file's extended attributes (those the process may see).
// False with *err when they cannot be listed.
bool ListAttributeNames(int fd, const std::string& path, std::vector<std::string>* names, int* err)
{
    names->clear();
    std::vector<char> buffer;
    for (;;) {
        const ssize_t size = fd >= 0 ? flistxattr(fd, nullptr, 0) : listxattr(path.c_str(), nullptr, 0);
        if (size < 0) {
            *err = errno;
            return false;
        }
        buffer.resize(static_cast<size_t>(size) + 1);
        const ssize_t got =
            fd >= 0 ? flistxattr(fd, buffer.data(), buffer.size()) : listxattr(path.c_str(), buffer.data(), buffer.size());
        if (got < 0 && errno == ERANGE)
            continue;  // one was added meanwhile
        if (got < 0) {
            *err = errno;
            return false;
        }
        for (size_t at = 0; at < static_cast<size_t>(got);) {
            const std::string name(buffer.data() + at);
            at += name.size() + 1;
            if (!name.empty())
                names->push_back(name);
        }
        return true;
    }
}

bool ReadAttribute(int fd, const std::string& path, const std::string& name, std::string* value, int* err)
{
    for (;;) {
        const ssize_t size =
            fd >= 0 ? fgetxattr(fd, name.c_str(), nullptr, 0) : getxattr(path.c_str(), name.c_str(), nullptr, 0);
        if (size < 0) {
            *err = errno;
            return false;
        }
        value->resize(static_cast<size_t>(size));
        const ssize_t got = fd >= 0 ? fgetxattr(fd, name.c_str(), value->data(), value->size())
                                    : getxattr(path.c_str(), name.c_str(), value->data(), value->size());
        if (got < 0 && errno == ERANGE)
            continue;
        if (got < 0) {
            *err = errno;
            return false;
        }
        value->resize(static_cast<size_t>(got));
        return true;
    }
}

// How a warning names an extended attribute; Linux keeps a file's ACL as one.
std::string AttributeFact(const std::string& name)
{
    if (name == "system.posix_acl_access")
        return "ACL entries (system.posix_acl_access)";
    if (name == "system.posix_acl_default")
        return "default ACL (system.posix_acl_default)";
    return "extended attribute " + name;
}

std::string OctalMode(mode_t mode)
{
    char text[16];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

class FactWarnings {
public:
    FactWarnings(const std::string& path, std::vector<std::string>* warnings) : m_path(path), m_warnings(warnings) {}
    void NotKept(const std::string& fact, const std::string& cause)
    {
        Add(m_path + ": " + fact + " could not be kept: " + cause);
    }
    void NotKept(const std::string& fact, int err) { NotKept(fact, SystemErrorText(err)); }
    void Add(const std::string& text)
    {
        // A copy made again (see NameUnnamedTemp) meets the same facts.
        if (m_warnings && std::find(m_warnings->begin(), m_warnings->end(), text) == m_warnings->end())
            m_warnings->push_back(text);
    }
    const std::string& Path() const { return m_path; }

private:
    const std::string& m_path;
    std::vector<std::string>* m_warnings;
};

// The original's extended attributes (user.*, the ACLs in system.*, and
// security.* and trusted.* where the process may set them) onto `to`; what
// `to` got from elsewhere (an ACL inherited from the folder's default ACL)
// and the original lacks is taken off again, but for security labels, which
// the system's policy gives.
void KeepExtendedAttributes(const FactSource& from, int to, FactWarnings& warn)
{
    std::vector<std::string> wanted;
    int err = 0;
    if (!ListAttributeNames(from.fd, from.path, &wanted, &err)) {
        // A file system without them has none to keep.
        if (err != ENOTSUP)
            warn.NotKept("extended attributes", err);
        return;
    }
    std::vector<std::string> present;
    ListAttributeNames(to, std::string(), &present, &err);
    for (const std::string& name : wanted) {
        std::string value;
        if (!ReadAttribute(from.fd, from.path, name, &value, &err)) {
            if (err != ENODATA)  // removed meanwhile
                warn.NotKept(AttributeFact(name), err);
            continue;
        }
        std::string current;
        if (std::find(present.begin(), present.end(), name) != present.end() &&
            ReadAttribute(to, std::string(), name, &current, &err) && current == value)
            continue;
        if (fsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0)
            warn.NotKept(AttributeFact(name), errno);
    }
    for (const std::string& name : present) {
        if (std::find(wanted.begin(), wanted.end(), name) != wanted.end() || name.compare(0, 9, "security.") == 0)
            continue;
        if (fremovexattr(to, name.c_str()) != 0 && errno != ENODATA)
            warn.Add(warn.Path() + ": " + AttributeFact(name) + ", which the original does not have, could not be "
                     "taken off the new file: " + SystemErrorText(errno));
    }
}

// Gives the temporary file `to` the facts of the original (`from`, whose
// stat is `st`): owner and group where the process may set them, then the
// extended attributes, then the permission bits (a change of owner clears
// the set-user-ID and set-group-ID bits; an ACL sets the group bits). A new
// file gets what the umask leaves. Each fact that does not take is one
// warning; only a mode that cannot be set at all fails (*err).
bool KeepFileFacts(const FactSource& from, const struct stat& st, bool exists, int to, FactWarnings& warn, int* err)
{
    if (!exists) {
        if (fchmod(to, 0666 & ~ProcessUmask()) != 0) {
            *err = errno;
            return false;
        }
        return true;
    }
    struct stat now;
    if (fstat(to, &now) != 0) {
        *err = errno;
        return false;
    }
    if ((now.st_uid != st.st_uid || now.st_gid != st.st_gid) && fchown(to, st.st_uid, st.st_gid) != 0) {
        // A plain user cannot give a file away, but may hand it to a group of theirs.
        const int ownerErr = errno;
        if (now.st_uid != st.st_uid)
            warn.NotKept("owner (uid " + std::to_string(st.st_uid) + ")",
                         SystemErrorText(ownerErr) + "; the file now belongs to uid " + std::to_string(now.st_uid));
        if (now.st_gid != st.st_gid && fchown(to, static_cast<uid_t>(-1), st.st_gid) != 0)
            warn.NotKept("group (gid " + std::to_string(st.st_gid) + ")", errno);
    }
    KeepExtendedAttributes(from, to, warn);
    const mode_t mode = st.st_mode & 07777;
    if (fchmod(to, mode) != 0) {
        *err = errno;
        return false;
    }
    // The system may leave a bit out without an error: set-group-ID for a
    // group the process is not in.
    if (fstat(to, &now) == 0 && (now.st_mode & 07777) != mode)
        warn.NotKept("mode " + OctalMode(mode), "the system gave the new file " + OctalMode(now.st_mode));
    return true;
}

std::string TempPattern(const std::string& target)
{
    const std::string folder = RemoveLastComponent(target);
    return (folder.empty() ? std::string() : folder + PathSeparator()) + "." + FileNameOf(target) + ".tmp-XXXXXX";
}

// A new hidden file beside the target, by mkstemp. -1 with *err on failure.
int CreateNamedTemp(const std::string& target, std::string* tempPath, int* err)
{
    const std::string pattern = TempPattern(target);
    std::vector<char> name(pattern.begin(), pattern.end());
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
bool NameUnnamedTemp(int* fd, const std::string& target, std::string* tempPath, FactWarnings& warn, int* err)
{
    const std::string pattern = TempPattern(target);
    const std::string stem = pattern.substr(0, pattern.size() - 6);
    const std::string procPath = "/proc/self/fd/" + std::to_string(*fd);
    // Atomic, so that files can be named on any thread.
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[16];
        const unsigned serial = counter.fetch_add(1) + 1;
        std::snprintf(suffix, sizeof suffix, "%06x", (static_cast<unsigned>(getpid()) * 2654435761u + serial +
                                                       static_cast<unsigned>(attempt) * 40503u) & 0xffffffu);
        const std::string name = stem + suffix;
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
    if (ok && fsync(named) != 0) {
        *err = errno;
        ok = false;
    }
    FactSource unnamed;
    unnamed.fd = *fd;
    if (ok && !KeepFileFacts(unnamed, st, true, named, warn, err))
        ok = false;
    if (!ok) {
        close(named);
        unlink(name.c_str());
        return false;
    }
    close(*fd);
    *fd = named;
    *tempPath = name;
    return true;
}

}  // namespace

void PendingReplacement::Discard()
{
    if (handle_ == kNoHandle)
        return;
    close(static_cast<int>(handle_));
    handle_ = kNoHandle;
    if (!tempPath_.empty())
        unlink(tempPath_.c_str());
    tempPath_.clear();
}

bool PendingReplacement::Flush(std::string* error)
{
    if (handle_ == kNoHandle) {
        SetError(error, path_, "no replacement is pending");
        return false;
    }
    if (flushed_)
        return true;
    if (fsync(static_cast<int>(handle_)) != 0) {
        const int err = errno;
        Discard();
        SetErrno(error, path_, err);
        return false;
    }
    flushed_ = true;
    return true;
}

bool PendingReplacement::Name(std::string* error)
{
    if (!Flush(error))
        return false;
    if (!tempPath_.empty())
        return true;
    int err = 0;
    int fd = static_cast<int>(handle_);
    FactWarnings warn(path_, &m_warnings);
    const bool named = NameUnnamedTemp(&fd, target_, &tempPath_, warn, &err);
    handle_ = fd;
    if (!named) {
        Discard();
        SetErrno(error, path_, err);
        return false;
    }
    return true;
}

bool PendingReplacement::Commit(std::string* error)
{
    if (!Name(error))
        return false;
    const int fd = static_cast<int>(handle_);
    const int closed = close(fd);
    int err = errno;
    handle_ = kNoHandle;  // closed either way
    if (closed != 0 || rename(tempPath_.c_str(), target_.c_str()) != 0) {
        err = closed != 0 ? err : errno;
        unlink(tempPath_.c_str());
        tempPath_.clear();
        SetErrno(error, path_, err);
        return false;
    }
    tempPath_.clear();
    const std::string folder = RemoveLastComponent(target_);
    int dirFd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }
    return true;
}

bool PrepareReplaceFile(const std::string& path, const TextPieceSource& next, PendingReplacement& pending,
                        std::string* error)
{
    pending.Discard();
    pending.m_warnings.clear();
    if (IsBrokenLink(path, error))
        return false;
    // The temporary file goes beside the link's final target, which the
    // rename then replaces: the link stays a link.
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
    fd = open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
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
    std::vector<std::string> warnings;
    FactWarnings warn(path, &warnings);
    FactSource original;
    if (exists) {
        original.fd = open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        original.path = target;
    }
    const bool kept = KeepFileFacts(original, st, exists, fd, warn, &err);
    if (original.fd >= 0)
        close(original.fd);
    if (!kept)
        return fail(err);
    pending.handle_ = fd;
    pending.m_warnings = std::move(warnings);
    pending.path_ = path;
    pending.target_ = target;
    pending.tempPath_ = tempPath;
    pending.flushed_ = false;
    pending.existed_ = exists;
    return true;
}


std::vector<std::string> RemoveReplacementLeftovers(const std::string& path)
{
    std::vector<std::string> removed;
    const std::string target = ResolveLinks(path);
    const std::string fileName = FileNameOf(target);
    const std::string folder = RemoveLastComponent(target);
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return removed;
    while (const struct dirent* entry = readdir(dir)) {
        if (!IsReplacementTempName(entry->d_name, fileName))
            continue;
        const std::string leftover = folder.empty() ? std::string(entry->d_name) : CombinePath(folder, entry->d_name);
        struct stat st;
        if (lstat(leftover.c_str(), &st) == 0 && S_ISREG(st.st_mode) && unlink(leftover.c_str()) == 0)
            removed.push_back(leftover);
    }
    closedir(dir);
    return removed;
}
