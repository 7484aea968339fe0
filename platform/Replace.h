// Replacing a file's contents safely: at every moment the path holds either
// the whole old text or the whole new one.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Checks, without writing anything, whether ReplaceFile could replace the
// file: a missing file in an existing folder we may write to, or a writable
// regular file with a single link (on Windows: without the read-only
// attribute, and not held open by another program without sharing).
bool CanReplaceFile(const std::string& path, std::string* error);

// Whether the file exists and is refused by ReplaceFile as read-only (POSIX:
// no write permission, and for root no write bit at all; Windows: the
// read-only attribute, or access control that denies writing it). A file
// another program holds open is not read-only for this.
bool IsReadOnlyFile(const std::string& path);

// Replaces the file's contents: the text goes to a temporary file in the
// same folder, is flushed to disk and takes the original's place, keeping
// the original's facts (POSIX: permission bits, owner and group, extended
// attributes and with them the ACLs; Windows: attributes, security and
// creation time), with the file's name there at every moment. A symlink is
// followed and stays a link (its final target is replaced); one that leads
// nowhere (dangling, or a loop) is refused, naming it. A read-only file and a file with more than one
// hard link are refused. A missing file is created. Each fact the new file
// could not take (one the process may not set, or the file system does not
// keep) is added to *warnings as "<path>: <fact> could not be kept: <cause>".
bool ReplaceFile(const std::string& path, std::string_view contents, std::string* error,
                 std::vector<std::string>* warnings = nullptr);

// Hands out a text piece by piece: the next piece, or false after the last.
using TextPieceSource = std::function<bool(std::string_view* piece)>;

// A file's new text, written to a temporary file in the file's folder and
// flushed to disk, waiting to take the file's place. Where the system
// allows, the temporary file goes away by itself if the process is killed
// meanwhile. Dropped (and the file left as it is) when the object goes away
// uncommitted.
class PendingReplacement {
public:
    PendingReplacement() = default;
    PendingReplacement(PendingReplacement&& other) noexcept;
    PendingReplacement& operator=(PendingReplacement&& other) noexcept;
    PendingReplacement(const PendingReplacement&) = delete;
    PendingReplacement& operator=(const PendingReplacement&) = delete;
    ~PendingReplacement() { Discard(); }

    bool Pending() const { return handle_ != kNoHandle; }
    // Waits until the new text is on disk. False with "<path>: <cause>" when
    // it cannot be (a full disk may only show here); the replacement is
    // dropped then and the file stays as it is.
    bool Flush(std::string* error);
    // Gives the flushed new text its hidden name beside the file where it
    // has none yet (an unnamed temporary file); Commit does so when this was
    // not called. False with "<path>: <cause>"; the replacement is dropped
    // then and the file stays as it is.
    bool Name(std::string* error);
    // Puts the new text in the file's place (the link's target, for a
    // symlink), flushing it first if that was not done. False with
    // "<path>: <cause>" when that fails; the file is unchanged then. Either
    // way the replacement is no longer pending.
    bool Commit(std::string* error);
    // Drops the temporary file.
    void Discard();
    // The original's facts the new text could not take (see ReplaceFile),
    // found when it was prepared; lost only once it is committed.
    const std::vector<std::string>& Warnings() const { return m_warnings; }

private:
    friend bool PrepareReplaceFile(const std::string& path, const TextPieceSource& next,
                                   PendingReplacement& pending, std::string* error);
    static constexpr std::intptr_t kNoHandle = -1;
    std::intptr_t handle_ = kNoHandle;  // a file descriptor, or a Windows file handle
    std::string path_;      // as the caller named it, for messages
    std::string target_;    // with symlinks resolved
    std::string tempPath_;  // the temporary file's name; empty while it has none
    bool flushed_ = false;
    bool existed_ = false;  // whether the file was there when the text was prepared
    std::vector<std::string> m_warnings;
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

// Whether `name` is what a replacement of a file named `fileName` calls its
// temporary file: ".<fileName>.tmp-" and six letters or digits.
bool IsReplacementTempName(std::string_view name, std::string_view fileName);

// Removes the temporary files that replacements of `path` left beside it
// when their process died mid-way (killed outright, or the power lost):
// regular files named as IsReplacementTempName says, nothing else. Only for
// a caller who knows that no replacement of the file is under way (one
// holding the lock of its folder). Returns the paths removed.
std::vector<std::string> RemoveReplacementLeftovers(const std::string& path);
