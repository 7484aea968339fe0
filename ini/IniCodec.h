// Typed values in INI texts: the type word that describes a value in memory,
// and the two default converters between value texts and typed values.
//
// A typed value is the little-endian image of `size` bytes at an address.
// Every converter is told how many bytes it may touch, so no conversion can
// run past its destination or read past its source.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Kinds (bits 0 to 7 of the type word).
constexpr uint32_t INI_STRING = 0;
constexpr uint32_t INI_INTEGER = 1;
constexpr uint32_t INI_REAL = 2;
constexpr uint32_t INI_CHAR = 3;
constexpr uint32_t INI_BOOL = 4;
constexpr uint32_t INI_TIME = 5;

// Flag byte (bits 8 to 15) of INI_INTEGER: hexadecimal instead of decimal.
constexpr uint32_t INI_HEX = 1;

// Builds a type word. A size of 0 means 4 bytes for every kind but
// INI_STRING, where it means a text without a limit of its own.
constexpr uint32_t IniType(uint32_t kind, uint32_t flags = 0, uint32_t size = 0)
{
    return (kind & 0xFFu) | ((flags & 0xFFu) << 8) | (size << 16);
}
constexpr uint32_t IniKind(uint32_t type)
{
    return type & 0xFFu;
}
constexpr uint32_t IniFlags(uint32_t type)
{
    return (type >> 8) & 0xFFu;
}
constexpr uint32_t IniSize(uint32_t type)
{
    return type >> 16;
}
// The type word with a field size placed in its size bits.
constexpr uint32_t IniWithSize(uint32_t type, uint32_t size)
{
    return (type & 0xFFFFu) | (size << 16);
}

// Turns a value text into a typed value at dest, which holds destSize bytes.
// Returns 1; 0 (dest untouched) when the value would not fit.
using IniTextToValueFn = int (*)(std::string_view text, void* dest, size_t destSize, uint32_t type);
// Turns the typed value at src (srcSize bytes readable) into a value text.
// Returns 1; 0 (text empty) when the type word asks for more than src holds.
using IniValueToTextFn = int (*)(std::string& text, const void* src, size_t srcSize, uint32_t type);

// The default converters that every key gets.
//  INI_STRING: the text, cut to the size bits less one (when set) and to
//    destSize less one, always zero-terminated. Reading a source stops at its
//    first zero or after srcSize bytes.
//  INI_INTEGER: decimal (signed 64-bit reading; sizes 1 and 2 written
//    unsigned, 8 unsigned, others signed 32-bit) or, with INI_HEX, "0x" and
//    lowercase hexadecimal of the low 32 bits.
//  INI_REAL: a float for size 4, otherwise a double; written with "%f".
//  INI_CHAR: one character (size 1 whatever the type word says).
//  INI_BOOL: "True" or "T" in any letter case read as 1; written "true"/"false".
//  INI_TIME: local calendar time as 14 digits YYYYMMDDhhmmss, in memory 32-bit
//    seconds since 1970; a text without all six fields reads as -1, and a value
//    the C library cannot convert is written as an empty text.
//  Other kinds read as zeros and write an empty text.
int TextToValue(std::string_view text, void* dest, size_t destSize, uint32_t type);
int ValueToText(std::string& text, const void* src, size_t srcSize, uint32_t type);
