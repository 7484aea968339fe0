#include "generator/FileBufferPool.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <new>
#include <system_error>

namespace {

BufferBlock* g_poolHead = nullptr;
BufferBlock* g_poolTail = nullptr;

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
    for (BufferBlock* block = g_poolHead; block; block = block->next) {
        if (!block->inUse && block->capacity >= need) {
            block->inUse = 1;
            return block;
        }
    }
    const size_t capacity = FileBufferCapacityFor(need - 1);
    if (capacity > static_cast<size_t>(-1) - kHeaderSize)
        return nullptr;
    void* memory = std::calloc(1, kHeaderSize + capacity);
    if (!memory)
        return nullptr;
    BufferBlock* block = new (memory) BufferBlock{nullptr, capacity, 1};
    if (g_poolTail)
        g_poolTail->next = block;
    else
        g_poolHead = block;
    g_poolTail = block;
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

char* LoadWholeFile(const std::string& path, size_t* length, std::string* error)
{
    *length = 0;
    auto fail = [&](const std::string& cause) -> char* {
        if (error)
            *error = path + ": " + cause;
        return nullptr;
    };
    // Opening a FIFO or a device for reading could block or never end; refuse
    // anything but a regular file (symlinks followed) before opening it.
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec)
        return fail(ec.message());
    if (!std::filesystem::is_regular_file(status))
        return fail(std::filesystem::is_directory(status) ? "is a directory, not a file" : "not a regular file");
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec)
        return fail(ec.message());
    if (size >= static_cast<std::uintmax_t>(std::numeric_limits<std::streamsize>::max()))
        return fail("too large to load");

    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return fail(errno ? std::error_code(errno, std::generic_category()).message() : "cannot be opened");
    BufferBlock* block = AcquireBlock(static_cast<size_t>(size) + 1);
    if (!block)
        return fail("not enough memory to load the file");
    // Straight into the block, in one read: a large file is not held twice.
    char* data = DataOf(block);
    in.read(data, static_cast<std::streamsize>(size));
    const bool whole = static_cast<std::uintmax_t>(in.gcount()) == size &&
                       in.peek() == std::ifstream::traits_type::eof() && !in.bad();
    if (!whole) {
        ReturnFileBuffer(data);
        return fail("could not be read whole (it changed while being read, or a read failed)");
    }
    data[size] = '\0';
    *length = static_cast<size_t>(size);
    return data;
}

void ReturnFileBuffer(char* text)
{
    if (!text)
        return;
    BufferBlock* block = BlockOf(text);
    std::memset(text, 0, block->capacity);
    block->inUse = 0;
}

int ReleaseFileBuffers()
{
    BufferBlock* block = g_poolHead;
    while (block) {
        BufferBlock* next = block->next;
        block->~BufferBlock();
        std::free(block);
        block = next;
    }
    g_poolHead = nullptr;
    g_poolTail = nullptr;
    return 1;
}

std::vector<FileBufferInfo> FileBufferPoolBlocks()
{
    std::vector<FileBufferInfo> blocks;
    for (BufferBlock* block = g_poolHead; block; block = block->next)
        blocks.push_back({block->capacity, block->inUse});
    return blocks;
}

size_t FileBufferCapacity(const char* text)
{
    return text ? BlockOf(text)->capacity : 0;
}
