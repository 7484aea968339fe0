// A process-wide pool of memory blocks that each hold one whole file. Blocks
// are reused from one file to the next and freed only by ReleaseFileBuffers,
// so repeated generations need no new memory.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "generator/TextIndex.h"

// One allocation: this header, then `capacity` bytes of data area.
struct BufferBlock {
    size_t capacity;  // at least the loaded file's length plus one
    int inUse;        // 1 while a reader holds the block
};

// Capacities of new blocks; a file longer than the last class minus one gets
// a block of exactly its length plus one.
constexpr size_t FILE_BUFFER_SIZE_CLASSES[] = {256, 1024, 4096, 16384, 65536, 131072};

// The capacity a new block gets for a file of `length` bytes.
size_t FileBufferCapacityFor(size_t length);

// Reads the whole file into a pool block (first fit in list order, else a new
// block), marks it in use and returns its data area: the file's bytes, then a
// zero byte. Returns null with "<path>: <cause>" in *error when the path is not
// a regular file or cannot be read whole; no block is held then. With
// `textLength`, it also receives the offset of the file's first zero byte
// (its length when it has none), found while the file is read. With `index`,
// the whole index is made while the file is read (textLength then comes
// from it).
char* LoadWholeFile(const std::string& path, size_t* length, std::string* error, size_t* textLength = nullptr,
                    TextIndex* index = nullptr);

// Gives back a block that LoadWholeFile handed out: zero-filled, free for reuse.
void ReturnFileBuffer(char* text);
// The same when only the first `used` bytes can be non-zero (a loaded file
// and its terminating zero): the rest of a block is zero from the start and
// stays so, so clearing those bytes leaves the whole block zero-filled.
void ReturnFileBuffer(char* text, size_t used);

// Frees every block, in use or not. Returns 1.
int ReleaseFileBuffers();

// The blocks in list order, for tests and diagnostics.
struct FileBufferInfo {
    size_t capacity;
    int inUse;
};
std::vector<FileBufferInfo> FileBufferPoolBlocks();
// Capacity of the block whose data area starts at `text`.
size_t FileBufferCapacity(const char* text);

// A loaded file's text that stays in its pool block, marked in use, for as
// long as this handle lives; the block goes back to the pool with it. Lets a
// caller keep a file's old text without copying it out of the block.
class PooledText {
public:
    PooledText() = default;
    // Takes over a block LoadWholeFile handed out, holding `length` bytes.
    PooledText(char* text, size_t length) : text_(text), length_(length) {}
    PooledText(PooledText&& other) noexcept : text_(other.text_), length_(other.length_)
    {
        other.text_ = nullptr;
        other.length_ = 0;
    }
    PooledText& operator=(PooledText&& other) noexcept;
    PooledText(const PooledText&) = delete;
    PooledText& operator=(const PooledText&) = delete;
    ~PooledText() { Reset(); }

    void Reset();
    std::string_view View() const { return text_ ? std::string_view(text_, length_) : std::string_view(); }
    operator std::string_view() const { return View(); }
    size_t size() const { return length_; }

private:
    char* text_ = nullptr;
    size_t length_ = 0;
};

inline bool operator==(const PooledText& a, std::string_view b) { return a.View() == b; }
inline bool operator!=(const PooledText& a, std::string_view b) { return !(a == b); }
