#include "generator/FileBufferPool.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>

#include "platform/Platform.h"

namespace {

// The blocks in the order they were made. The list is on the heap rather
// than linked through the blocks, since a large block is mapped memory, where
// a leak checker does not look for pointers; and it is never destroyed, as
// the blocks live to the end of the process.
std::vector<BufferBlock*>& g_pool = *new std::vector<BufferBlock*>;
// Two large files of a generation are loaded side by side, on two threads.
std::mutex g_poolMutex;

// The data area follows the header, aligned for any use.
constexpr size_t kHeaderSize = (sizeof(BufferBlock) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) *
                               alignof(std::max_align_t);

char* DataOf(BufferBlock* block)
{
    return reinterpret_cast<char*>(block) + kHeaderSize;
}

BufferBlock* BlockOf(const char* text)
{
    return reinterpret_cast<BufferBlock*>(const_cast<char*>(text) - kHeaderSize);
}

BufferBlock* AcquireBlock(size_t need)
{
    std::lock_guard<std::mutex> lock(g_poolMutex);
    for (BufferBlock* block : g_pool) {
        if (!block->inUse && block->capacity >= need) {
            block->inUse = 1;
            return block;
        }
    }
    const size_t capacity = FileBufferCapacityFor(need - 1);
    if (capacity > static_cast<size_t>(-1) - kHeaderSize)
        return nullptr;
    try {
        g_pool.reserve(g_pool.size() + 1);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    void* memory = AllocateZeroedMemory(kHeaderSize + capacity);
    if (!memory)
        return nullptr;
    BufferBlock* block = new (memory) BufferBlock{capacity, 1};
    g_pool.push_back(block);
    return block;
}

}  // namespace

size_t FileBufferCapacityFor(size_t length)
{
    const size_t need = length + 1;
    for (size_t sizeClass : FILE_BUFFER_SIZE_CLASSES) {
        if (sizeClass >= need)
            return sizeClass;
    }
    return need;
}

char* LoadWholeFile(const std::string& path, size_t* length, std::string* error, size_t* textLength,
                    TextIndex* index)
{
    *length = 0;
    // Straight into the block, in one read: a large file is not held twice.
    char* data = nullptr;
    auto allocate = [&data](size_t size) -> char* {
        BufferBlock* block = AcquireBlock(size + 1);
        data = block ? DataOf(block) : nullptr;
        return data;
    };
    // The index (with the zero byte) is made piece by piece as the pieces
    // come in: a pass over a large file afterwards would read it from
    // memory. It looks back across piece edges, so it is given the block
    // and where the piece just read starts in it.
    TextIndex ownIndex;
    TextIndex* const scan = index ? index : textLength ? &ownIndex : nullptr;
    size_t seen = 0;
    auto piece = [&data, &seen, scan](const char*, size_t n) {
        scan->Scan(data, seen, n);
        seen += n;
    };
    if (scan)
        scan->Clear();
    size_t size = 0;
    const bool read = scan ? ReadWholeFileInto(path, allocate, &size, error, piece)
                           : ReadWholeFileInto(path, allocate, &size, error);
    if (!read) {
        ReturnFileBuffer(data);
        return nullptr;
    }
    data[size] = '\0';
    *length = size;
    if (textLength)
        *textLength = std::min(scan->firstZero, size);
    return data;
}

void ReturnFileBuffer(char* text)
{
    if (text)
        ReturnFileBuffer(text, BlockOf(text)->capacity);
}

void ReturnFileBuffer(char* text, size_t used)
{
    if (!text)
        return;
    BufferBlock* block = BlockOf(text);
    // Still in use while it is cleared, so nobody else takes it meanwhile.
    ZeroFillMemory(text, used < block->capacity ? used : block->capacity);
    std::lock_guard<std::mutex> lock(g_poolMutex);
    block->inUse = 0;
}

int ReleaseFileBuffers()
{
    std::lock_guard<std::mutex> lock(g_poolMutex);
    for (BufferBlock* block : g_pool) {
        const size_t size = kHeaderSize + block->capacity;
        block->~BufferBlock();
        FreeZeroedMemory(block, size);
    }
    g_pool.clear();
    return 1;
}

std::vector<FileBufferInfo> FileBufferPoolBlocks()
{
    std::lock_guard<std::mutex> lock(g_poolMutex);
    std::vector<FileBufferInfo> blocks;
    for (const BufferBlock* block : g_pool)
        blocks.push_back({block->capacity, block->inUse});
    return blocks;
}

size_t FileBufferCapacity(const char* text)
{
    return text ? BlockOf(text)->capacity : 0;
}

PooledText& PooledText::operator=(PooledText&& other) noexcept
{
    if (this != &other) {
        Reset();
        text_ = other.text_;
        length_ = other.length_;
        other.text_ = nullptr;
        other.length_ = 0;
    }
    return *this;
}

void PooledText::Reset()
{
    // The file's bytes and the zero after them; the rest of the block is zero.
    if (text_)
        ReturnFileBuffer(text_, length_ + 1);
    text_ = nullptr;
    length_ = 0;
}
