/*
 * Reads whole files into strings and makes stamps of their size and hash, so that a later stamp
 * can be compared with an earlier one. StampFile goes through ReadWholeFile and hands the bytes to
 * StampOfBytes.
 */
#include "platform/Files.h"

bool ReadWholeFile(const std::string& path, std::string& contents, std::string* error)
{
    contents.clear();
    size_t size = 0;
    const bool ok = ReadWholeFileInto(
        path,
        [&contents](size_t n) {
            contents.resize(n);
            return contents.data();
        },
        &size, error);
    // The string was already resized, so a failed read could leave filler or partial content in
    // it.
    if (!ok)
        contents.clear();
    return ok;
}

namespace {

// FNV-1a, 64 bits.
uint64_t HashBytes(std::string_view bytes)
{
    uint64_t hash = 1469598103934665603ull;
    for (char c : bytes) {
        // The cast keeps bytes from 0x80 up from being sign-extended into the upper bits of the
        // hash.
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

}  // namespace

FileStamp StampOfBytes(std::string_view bytes)
{
    FileStamp stamp;
    stamp.exists = true;
    stamp.readable = true;
    stamp.size = bytes.size();
    stamp.hash = HashBytes(bytes);
    return stamp;
}

FileStamp StampFile(const std::string& path)
{
    std::string bytes;
    if (ReadWholeFile(path, bytes, nullptr))
        return StampOfBytes(bytes);
    FileStamp stamp;
    // readable stays false here, which sets this stamp apart from that of an empty file.
    stamp.exists = PathExists(path);
    return stamp;
}
