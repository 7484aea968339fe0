// Files and folders: existence, stamps of their bytes, reading whole files,
// creating folders, renaming. Operations that can fail return false and put
// "<path>: <cause>" into *error (when error is not null).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

bool PathExists(const std::string& path);
bool IsDirectory(const std::string& path);
// The size in bytes of what the path names (symlinks followed); 0 when it
// cannot be had.
unsigned long long PathSize(const std::string& path);

// The path with its "." and ".." steps taken as the system takes them when
// it opens the path. On POSIX a ".." after a symbolic link leads up from the
// link's target ("lib/.." where lib -> ../real/lib names ../real), so the
// folder before such a step is resolved by the system; links that no ".."
// follows stay in the text. On Windows, whose path rules drop ".." steps as
// text before any file is looked at, it is NormalizePath. Repeated
// separators go; a trailing one stays as NormalizePath keeps it.
std::string ResolveDotSteps(const std::string& path);

// `more` against the folder `base` as the system would open it: an absolute
// `more` stands for itself, a relative one is appended to `base`; the steps
// are then resolved by ResolveDotSteps.
std::string ResolvePath(const std::string& base, const std::string& more);

// The file the system opens for the path: its folder resolved (links and
// ".." steps) and, where the path is a symbolic link, the end of its chain. A
// name that does not exist keeps its text in the resolved folder; a folder
// that cannot be resolved leaves the path as it is.
std::string FinalPath(const std::string& path);

// Why the path leads nowhere because of a symbolic link on its way (the
// path itself or a folder before it): "<link>: dangling symbolic link to
// <target>" or "<link>: symbolic link loop (...)", naming the first such
// link. Empty when the path can be opened, or is missing for another reason.
std::string BrokenLinkText(const std::string& path);

// True when both paths name the one existing file or folder, whatever links
// lead there (the system's identity of files, not their texts).
bool SamePlace(const std::string& a, const std::string& b);

// The size and a hash of a file's bytes: a stamp taken when a file was read
// or written, compared with one taken later, tells whether it changed since.
struct FileStamp {
    bool exists = false;    // there was something at the path
    bool readable = false;  // its bytes could be read whole; size and hash are theirs
    uint64_t size = 0;
    uint64_t hash = 0;

    bool operator==(const FileStamp& o) const
    {
        return exists == o.exists && readable == o.readable && size == o.size && hash == o.hash;
    }
    bool operator!=(const FileStamp& o) const { return !(*this == o); }
};

// The stamp of bytes about to be written or just read.
FileStamp StampOfBytes(std::string_view bytes);
// The stamp of the file as it is now.
FileStamp StampFile(const std::string& path);

// Creates the folder and any missing parents. True when it exists afterwards.
bool CreateDirectories(const std::string& path, std::string* error);

// Reads a whole regular file (symlinks followed). Anything else (a folder, a
// FIFO, a device) is refused without waiting on it.
bool ReadWholeFile(const std::string& path, std::string& contents, std::string* error);

// The same into memory the caller provides: `allocate` is asked once for room
// for the file's size in bytes and returns null when it has none. Fails when
// the file changes size while it is read. *size receives the bytes read.
// `piece`, when given, is shown each piece of at most READ_PIECE_SIZE bytes
// as soon as it is in, while it is still in the processor's cache.
constexpr size_t READ_PIECE_SIZE = 256 * 1024;
bool ReadWholeFileInto(const std::string& path, const std::function<char*(size_t size)>& allocate, size_t* size,
                       std::string* error, const std::function<void(const char* data, size_t n)>& piece = {});

// Reads a file from its start in pieces of at most pieceSize bytes, handing
// each to `take`, which returns false to stop there. False with
// "<path>: <cause>" when the file cannot be opened or a read fails.
bool ReadFileInPieces(const std::string& path, size_t pieceSize, const std::function<bool(std::string_view)>& take,
                      std::string* error);

// Moves a file to a new name in the same file system (a rename; a file of
// the new name is replaced).
bool MoveFile(const std::string& from, const std::string& to, std::string* error);

// Whether this process can create files in the folder. POSIX answers from
// the permission bits without writing; on Windows, where access control
// lists decide, a file is created and removed again.
bool CanCreateFilesIn(const std::string& folder);

// The system's ANSI code page, the one older programs wrote their files in,
// as the system's locale gives it (936 on a Chinese system): not the
// program's own, which its manifest makes UTF-8 (65001). 0 where there is
// none, as on POSIX systems, which say nothing of what encoding a file's
// bytes are in.
unsigned SystemAnsiCodePage();

// Text in a Windows code page as UTF-8: SystemAnsiCodePage() when codePage
// is 0. *name, when not null, receives "ANSI code page <n>". False (out
// untouched) where there is no such code page, or when the bytes are no
// text in it that converts back to the same bytes (so that a file read so
// can be written back as it was).
bool AnsiToUtf8(std::string_view bytes, std::string& out, unsigned codePage = 0, std::string* name = nullptr);
// UTF-8 text in a Windows code page, the way back. False (out untouched)
// when a character has no form in that code page, or there is no such code
// page (always on POSIX systems).
bool Utf8ToAnsi(std::string_view text, std::string& out, unsigned codePage);
