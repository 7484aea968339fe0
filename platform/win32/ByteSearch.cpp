#include "platform/ByteSearch.h"

// The Windows C runtimes have no memrchr.
const char* FindLastByte(const char* begin, size_t size, char c)
{
    for (size_t i = size; i > 0; --i) {
        if (begin[i - 1] == c)
            return begin + i - 1;
    }
    return nullptr;
}
