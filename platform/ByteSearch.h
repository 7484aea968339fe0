// Searching memory for a byte the way the system's C library does it
// fastest; the generator's scans look back from a hit to its line's start.
#pragma once

#include <cstddef>

// The last byte c in [begin, begin + size), or null.
const char* FindLastByte(const char* begin, size_t size, char c);
