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

