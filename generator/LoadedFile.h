// A file read whole into a block of the buffer pool, and what its text index
// noted while the file came in.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "generator/FileBufferPool.h"
#include "generator/TextIndex.h"

struct LoadedFile {
    std::string path;
    size_t length = 0;
    char* buffer = nullptr;         // the loaded text; null when nothing is loaded
    const char* textEnd = nullptr;  // the text's first zero byte
    // What the text holds where, noted while it was read; what it lists
    // besides line ends (index.probes) is set before Open.
    TextIndex index;

    LoadedFile() = default;
    LoadedFile(const LoadedFile&) = delete;
    LoadedFile& operator=(const LoadedFile&) = delete;
    ~LoadedFile() { Close(); }

    // Loads the file whole. Returns 0 with "<path>: <cause>" in *error when it
    // cannot be loaded; nothing is held then.
    int Open(const std::string& filePath, std::string* error = nullptr);
    void Close();
    // Hands the loaded block over to the caller and closes: the text stays
    // in the pool, in use, until the returned handle goes away.
    PooledText TakeText();

    // The loaded text, up to (not including) its first zero byte.
    std::string_view Text() const
    {
        return buffer ? std::string_view(buffer, static_cast<size_t>(textEnd - buffer)) : std::string_view();
    }
};
