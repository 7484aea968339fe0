// A large driver library for benchmarks and fault tests: a real drv.c and
// inc/drv.h with ordinary source lines added before and after their text.
#pragma once

#include <cstddef>
#include <string>

// About `bytes` of ordinary C source (functions, comments, blank lines),
// every line ending in CR LF; `stem` keeps the names of two paddings apart.
std::string SourcePadding(size_t bytes, const std::string& stem);

// About `bytes` of statements of 80 characters with CR LF each, the shape of
// most real source: no line needs any change when carried over.
std::string ShortLinePadding(size_t bytes, const std::string& stem);

enum class PaddingShape {
    Blocks,      // SourcePadding: short functions, some lines with trailing blanks or tabs
    ShortLines,  // ShortLinePadding
};

// Writes <folder>/drv.c and <folder>/inc/drv.h: each template text with half
// of the padding before it and half after, so that each file holds about
// bytesPerFile. False with the reason in *error when a file cannot be
// written.
bool WriteSyntheticLibrary(const std::string& folder, const std::string& sourceTemplate,
                           const std::string& headerTemplate, size_t bytesPerFile, std::string* error,
                           PaddingShape shape = PaddingShape::Blocks);
