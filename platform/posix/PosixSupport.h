// Shared by the POSIX files of the platform layer.
#pragma once

#include <string>
#include <string_view>

#include "platform/PlatformSupport.h"
#include "platform/Process.h"

inline void SetErrno(std::string* error, std::string_view path, int err)
{
    SetError(error, path, SystemErrorText(err));
}

// Where the target of a symlink chain lives; the path itself otherwise.
// A dangling link resolves to the place it names, so a new file appears there.
std::string ResolveLinks(const std::string& path);
