#include "platform/ByteSearch.h"

#include <cstring>

const char* FindLastByte(const char* begin, size_t size, char c)
{
#if defined(__GLIBC__)
    // memrchr is a GNU extension; glibc's reads a vector at a time.
    return static_cast<const char*>(memrchr(begin, c, size));
#else
    for (size_t i = size; i > 0; --i) {
        if (begin[i - 1] == c)
            return begin + i - 1;
    }
    return nullptr;
#endif
}
