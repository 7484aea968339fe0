// The only code that talks to the operating system: path texts, the running
// executable's location and files. Everything above it spells no separator
// and includes no OS header.
//
// Operations that can fail return false and put "<path>: <cause>" into
// *error (when error is not null); the cause is the system's own error text
// or a plain description of the refusal.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The host's path separator.
char PathSeparator();
bool IsPathSeparator(char c);

// True where two file names differing only in letter case name two files.
bool HostPathsCaseSensitive();

bool IsAbsolutePath(std::string_view path);

// Turns both '/' and '\\' into the host's separator. Used on relative path
// texts that may have been written on another host.
std::string ToHostSeparators(std::string_view path);

// Collapses repeated separators and resolves "." and ".." steps. ".." above
// the root of an absolute path stays at the root; leading ".." steps of a
// relative path are kept. A trailing separator survives when the last step is
// a name.
std::string NormalizePath(std::string_view path);

// `more` resolved against `base`: an absolute `more` stands for itself, a
// relative one is appended to `base`. The result is normalised.
std::string CombinePath(std::string_view base, std::string_view more);

// The path without its last component and without the separator before it.
// The root stays the root; a bare name gives an empty text.
std::string RemoveLastComponent(std::string_view path);

// The last component of a path without its extension ("/a/b.c.exe" -> "b.c").
std::string FileNameWithoutExtension(std::string_view path);

// The last component of a path ("/a/b.txt" -> "b.txt").
std::string FileNameOf(std::string_view path);

// True when the last component of the path has an extension: a dot that is
// neither its first character nor its last.
bool HasExtension(std::string_view path);

// True when the text ends in a separator.
bool EndsWithSeparator(std::string_view path);

// The relative path from one folder to another, both absolute: "." for the
// same folder, "./sub/dir" below it, "../x" beside it. Empty when the two
// share no root (or either is not absolute).
std::string RelativePath(std::string_view fromFolder, std::string_view toFolder);

// A path typed by the user, made absolute against the working folder.
std::string AbsoluteFromWorkingFolder(std::string_view path);

bool PathExists(const std::string& path);
bool IsDirectory(const std::string& path);

// Full path of the running executable; empty when it cannot be had.
std::string ExecutablePath();

// Creates the folder and any missing parents. True when it exists afterwards.
bool CreateDirectories(const std::string& path, std::string* error);

// Reads a whole regular file (symlinks followed). Anything else (a folder, a
// FIFO, a device) is refused without waiting on it.
bool ReadWholeFile(const std::string& path, std::string& contents, std::string* error);

// The same into memory the caller provides: `allocate` is asked once for room
// for the file's size in bytes and returns null when it has none. Fails when
// the file changes size while it is read. *size receives the bytes read.
bool ReadWholeFileInto(const std::string& path, const std::function<char*(size_t size)>& allocate, size_t* size,
                       std::string* error);

// Checks, without writing anything, whether ReplaceFile could replace the
// file: a missing file in a writable folder, or a writable regular file with a
// single link.
bool CanReplaceFile(const std::string& path, std::string* error);

// Replaces the file's contents so that at every moment the path holds either
// the whole old text or the whole new one: the text goes to a temporary file
// in the same folder, is flushed to disk, takes the original's permission
// bits, owner and group, and is renamed over the original. A symlink is
// followed and stays a link. A read-only file and a file with more than one
// hard link are refused. A missing file is created.
bool ReplaceFile(const std::string& path, std::string_view contents, std::string* error);

// Hands out a text piece by piece: the next piece, or false after the last.
using TextPieceSource = std::function<bool(std::string_view* piece)>;

// A file's new text, written to a temporary file in the file's folder and
// flushed to disk, waiting to take the file's place. Where the file system
// allows, the temporary file has no name until the moment of the rename, so
// a process killed meanwhile leaves nothing behind. Dropped (and the file
// left as it is) when the object goes away uncommitted.
class PendingReplacement {
public:
    PendingReplacement() = default;
    PendingReplacement(PendingReplacement&& other) noexcept;
    PendingReplacement& operator=(PendingReplacement&& other) noexcept;
    PendingReplacement(const PendingReplacement&) = delete;
    PendingReplacement& operator=(const PendingReplacement&) = delete;
    ~PendingReplacement() { Discard(); }

    bool Pending() const { return fd_ >= 0; }
    // Waits until the new text is on disk. False with "<path>: <cause>" when
    // it cannot be (a full disk may only show here); the replacement is
    // dropped then and the file stays as it is.
    bool Flush(std::string* error);
    // Renames the new text over the file (the link's target, for a symlink),
    // flushing it first if that was not done. False with "<path>: <cause>"
    // when that fails; the file is unchanged then. Either way the
    // replacement is no longer pending.
    bool Commit(std::string* error);
    // Drops the temporary file.
    void Discard();

private:
    friend bool PrepareReplaceFile(const std::string& path, const TextPieceSource& next,
                                   PendingReplacement& pending, std::string* error);
    int fd_ = -1;
    std::string path_;      // as the caller named it, for messages
    std::string target_;    // with symlinks resolved
    std::string tempPath_;  // the temporary file's name; empty while it has none
    bool flushed_ = false;
};

// The first half of ReplaceFile: the same checks, and the new text written
// beside the file, which is not touched yet; writing it to disk is started
// and finished by Flush or Commit.
bool PrepareReplaceFile(const std::string& path, std::string_view contents, PendingReplacement& pending,
                        std::string* error);
// The same with the new text given as pieces, written one after the other:
// `next` hands out the next piece and returns false after the last one.
bool PrepareReplaceFile(const std::string& path, const TextPieceSource& next, PendingReplacement& pending,
                        std::string* error);

// How a bounded wait for a lock ended.
enum class LockWait {
    Locked,  // held now
    Busy,    // another holder kept it for the whole wait
    Failed,  // the folder cannot be locked at all (see the error)
};

// An exclusive advisory lock on a folder, held while the object lives:
// another process taking the same folder's lock waits until it is released.
// Used so that two generations on one library run one after the other, and
// so that two changes of one configuration file do not overlap.
class FolderLock {
public:
    FolderLock() = default;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock() { Release(); }

    // Waits for the lock. False with "<folder>: <cause>" when the folder
    // cannot be locked (it cannot be opened, or the file system has no locks).
    bool Acquire(const std::string& folder, std::string* error);
    // Waits at most timeoutMs milliseconds (0: tries once). Failed comes
    // with "<folder>: <cause>" in *error.
    LockWait AcquireWithin(const std::string& folder, int timeoutMs, std::string* error);
    bool Held() const { return fd_ >= 0; }
    void Release();

private:
    int fd_ = -1;
};

// The folder whose lock stands for a file that is replaced by rename (a lock
// on the file itself would stay with the old file): the folder of the file a
// symlink names, or, while that folder is missing, its nearest existing
// parent.
std::string LockFolderFor(const std::string& file);

// Moves a file to a new name in the same file system (a rename).
bool MoveFile(const std::string& from, const std::string& to, std::string* error);

// Sets `size` bytes at `data` (memory this process allocated and owns) to
// zero. Large page-aligned stretches are handed back to the system, which
// gives zero pages when they are next touched, instead of being written.
void ZeroFillMemory(void* data, size_t size);

// Loads a module (a shared library) and finds a function in it by name.
// Null with "<path>: <cause>" in *error when either fails.
void* FindModuleFunction(const std::string& modulePath, const char* functionName, std::string* error);

// The system's text for an error number.
std::string SystemErrorText(int errorNumber);
