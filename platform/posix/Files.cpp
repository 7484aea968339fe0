#include "platform/Files.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Path.h"
#include "platform/Replace.h"
#include "platform/posix/PosixSupport.h"

std::string ResolveLinks(const std::string& path)
{
    std::string current = path;
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st;
        if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        std::vector<char> buf(PATH_MAX + 1);
        ssize_t n = readlink(current.c_str(), buf.data(), buf.size() - 1);
        if (n < 0)
            return current;
        std::string target(buf.data(), static_cast<size_t>(n));
        current = CombinePath(RemoveLastComponent(current), target);
    }
    return current;
}

bool PathExists(const std::string& path)
{
    struct stat st;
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
    if (!parent.empty() && parent != path && !PathExists(parent)) {
        if (!CreateDirectories(parent, error))
            return false;
    }
    if (mkdir(path.c_str(), 0777) != 0 && !(errno == EEXIST && IsDirectory(path))) {
        SetErrno(error, path, errno);
        return false;
    }
    return true;
}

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
    char* data = allocate(expected);
    if (!data)
        return fail("not enough memory to load the file");
    size_t done = 0;
    while (done < expected) {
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
    return false;
}

bool Utf8ToAnsi(std::string_view, std::string&, unsigned)
{
    return false;
}
