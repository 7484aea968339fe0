#include "generator/LoadedFile.h"

int LoadedFile::Open(const std::string& filePath, std::string* error)
{
    Close();
    path = filePath;
    length = 0;
    size_t textLength = 0;
    buffer = LoadWholeFile(filePath, &length, error, &textLength, &index);
    if (!buffer)
        return 0;
    // The text ends at its first zero byte; the pool keeps one after the file.
    textEnd = buffer + textLength;
    return 1;
}

void LoadedFile::Close()
{
    // Past the file's bytes and its terminating zero the block is zero already.
    if (buffer)
        ReturnFileBuffer(buffer, length + 1);
    buffer = nullptr;
    textEnd = nullptr;
}

PooledText LoadedFile::TakeText()
{
    PooledText text(buffer, length);
    buffer = nullptr;
    Close();
    return text;
}
