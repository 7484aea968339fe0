/*
 * Holds the part of file replacement that makes no system calls of its own. Text in either form
 * ends up as a piece source, and short pieces are gathered into large writes. A PendingReplacement
 * owns the temporary file between preparing and committing, so an early return in ReplaceFile
 * leaves the cleanup to its destructor.
 */
#include "platform/Replace.h"

#include <cstring>
#include <memory>
#include <vector>

#include "platform/PlatformSupport.h"

bool WritePiecesBuffered(const TextPieceSource& next, const std::function<bool(std::string_view)>& writeAll)
{
    constexpr size_t kBuffer = size_t{1} << 20;
    constexpr size_t kDirect = size_t{64} << 10;
    // Made only when a short piece comes, and never cleared: its pages are
    // touched only as far as pieces fill it (each new page is a page fault).
    std::unique_ptr<char[]> buffer;
    size_t used = 0;
    std::string_view piece;
    while (next(&piece)) {
        if (piece.size() >= kDirect) {
            // Gathered bytes go out before the long piece, or the text would change order: after a
            // 300-byte piece, one of 70,000 bytes causes two writes, 300 first.
            if ((used > 0 && !writeAll(std::string_view(buffer.get(), used))) || !writeAll(piece))
                return false;
            used = 0;
            continue;
        }
        if (!buffer)
            buffer.reset(new char[kBuffer]);
        // A piece here is shorter than kDirect, so it fits once the buffer is emptied. With
        // 1,048,000 bytes used, a 1,000-byte piece passes 1,048,576 and starts again at offset 0.
        if (used + piece.size() > kBuffer) {
            if (!writeAll(std::string_view(buffer.get(), used)))
                return false;
            used = 0;
        }
        std::memcpy(buffer.get() + used, piece.data(), piece.size());
        used += piece.size();
    }
    // An empty text succeeds without a call to writeAll.
    return used == 0 || writeAll(std::string_view(buffer.get(), used));
}

// Moving hands the temporary file over; the moved-from object holds none.
PendingReplacement::PendingReplacement(PendingReplacement&& other) noexcept
    : handle_(other.handle_), path_(std::move(other.path_)), target_(std::move(other.target_)),
      tempPath_(std::move(other.tempPath_)), flushed_(other.flushed_), existed_(other.existed_),
      m_warnings(std::move(other.m_warnings))
{
    // Both objects run Discard in the end, so only one may keep the handle. A moved-from string
    // has no guaranteed value, hence the explicit clear.
    other.handle_ = kNoHandle;
    other.tempPath_.clear();
}

PendingReplacement& PendingReplacement::operator=(PendingReplacement&& other) noexcept
{
    if (this != &other) {
        // Drops this object's own pending file before its handle is overwritten; on
        // self-assignment that would be the very file to keep.
        Discard();
        handle_ = other.handle_;
        path_ = std::move(other.path_);
        target_ = std::move(other.target_);
        tempPath_ = std::move(other.tempPath_);
        flushed_ = other.flushed_;
        existed_ = other.existed_;
        m_warnings = std::move(other.m_warnings);
        other.handle_ = kNoHandle;
        other.tempPath_.clear();
    }
    return *this;
}

bool PrepareReplaceFile(const std::string& path, std::string_view contents, PendingReplacement& pending,
                        std::string* error)
{
    bool given = false;
    // The lambda selects the TextPieceSource overload, so this does not call itself. Empty
    // contents still count as one piece.
    return PrepareReplaceFile(
        path,
        [&](std::string_view* piece) {
            if (given)
                return false;
            *piece = contents;
            given = true;
            return true;
        },
        pending, error);
}

bool ReplaceFile(const std::string& path, std::string_view contents, std::string* error,
                 std::vector<std::string>* warnings)
{
    PendingReplacement pending;
    if (!PrepareReplaceFile(path, contents, pending, error))
        return false;
    if (!pending.Commit(error))
        return false;
    // Appended only after the commit, and behind entries the caller already has.
    if (warnings)
        warnings->insert(warnings->end(), pending.Warnings().begin(), pending.Warnings().end());
    return true;
}

bool IsReplacementTempName(std::string_view name, std::string_view fileName)
{
    constexpr std::string_view kMark = ".tmp-";
    constexpr size_t kSuffix = 6;
    // The length test comes first and keeps the indexing in range: for "a.txt" it wants 1 + 5 + 5
    // + 6 = 17 characters, as in ".a.txt.tmp-x7Qp2Z".
    if (name.size() != 1 + fileName.size() + kMark.size() + kSuffix || name[0] != '.' ||
        name.substr(1, fileName.size()) != fileName || name.substr(1 + fileName.size(), kMark.size()) != kMark)
        return false;
    for (char c : name.substr(name.size() - kSuffix)) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
            return false;
    }
    return true;
}
