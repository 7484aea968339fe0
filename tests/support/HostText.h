// Expected texts that differ by host only in how paths are spelled.
#pragma once

#include <string>

#include "platform/Path.h"

// A configuration file's text with its Path value in the host's separators,
// as the tool writes it there (".\driver" on Windows, "./driver" on POSIX).
inline std::string WithHostPathValue(std::string iniText)
{
    const std::string key = "\nPath=\"";
    const size_t start = iniText.find(key);
    if (start == std::string::npos)
        return iniText;
    const size_t value = start + key.size();
    const size_t end = iniText.find('"', value);
    if (end == std::string::npos)
        return iniText;
    return iniText.replace(value, end - value, ToHostSeparators(iniText.substr(value, end - value)));
}
