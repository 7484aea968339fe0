// Shared by the platform's own files: how a failure is reported, and the
// buffering of a text handed out in pieces.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/Files.h"
#include "platform/Lock.h"
#include "platform/Replace.h"

inline void SetError(std::string* error, std::string_view path, std::string_view cause)
{
    if (error) {
        error->assign(path);
        error->append(": ");
        error->append(cause);
    }
}

// Where the target of a symbolic link (chain) lives; the path itself
// otherwise. POSIX: the folder as the system resolves it, each link's target
// taken against the folder the link is really in. A dangling link resolves
// to the place it names.
std::string ResolveLinks(const std::string& path);

// A replacement refuses a path that leads nowhere through a symbolic link
// (dangling, or a loop), naming the link, rather than write a file where it
// points: true (and the reason in *error) when it is one.
inline bool IsBrokenLink(const std::string& path, std::string* error)
{
    const std::string broken = BrokenLinkText(path);
    if (broken.empty())
        return false;
    if (error)
        *error = broken;
    return true;
}

// Writes the pieces in order through writeAll (which writes one run of bytes
// whole or fails). Short pieces are gathered in a buffer and written 1 MiB at
// a time (many small writes copy slowly); long ones go out directly.
bool WritePiecesBuffered(const TextPieceSource& next, const std::function<bool(std::string_view)>& writeAll);

// How a lock's holder is named: "<program> (process <pid>)", or the process
// alone when its program is not known; "another program" for no process.
std::string LockHolderText(long pid, const std::string& program);

// One attempt at a lock, as each system's side makes it.
enum class LockTake { Taken, Busy, Failed };
// The wait of FolderLock::AcquireWithin over a system's attempt: tries until
// taken, failed, stopped by keepWaiting or timeoutMs is over, and says so in
// *error as AcquireWithin does (tryOnce gives the cause of a failure).
LockWait WaitForLock(const std::string& folder, int timeoutMs, const std::function<LockTake()>& tryOnce,
                     const KeepWaiting& keepWaiting, std::string* error);

// Puts std::cout and std::cerr on buffers of the platform's, which write
// through WriteStandardStream (a character is never split between two
// writes) and keep the first failure of standard output for
// FlushStandardOutput. Called once, by PrepareStandardStreams.
void TakeOverStandardOutput();

enum class StandardStream { Output, Error };
// Writes size bytes of UTF-8 to standard output or standard error whole (the
// system side's own call): to a console as its characters (Windows), and
// elsewhere as the bytes they are. False with the errno value in *error.
bool WriteStandardStream(StandardStream stream, const char* data, size_t size, int* error);
