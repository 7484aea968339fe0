/*
 * Loads a file into a string by letting the reader fill the string's own buffer, emptied again on
 * failure.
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
    if (!ok)
        contents.clear();
    return ok;
}
