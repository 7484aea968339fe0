// UTF-8 <-> UTF-16 at the system's calls, and the file system's rule for
// letter case: text work on the system's tables, below the path texts
// (platform/Path.cpp uses it; it uses nothing of the platform layer).
#pragma once

#include <string>
#include <string_view>

std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view utf16);

// True when the two texts are the same apart from letter case, by the
// file system's rule (ordinal, upper-cased).
bool SameTextIgnoringCase(std::string_view a, std::string_view b);
