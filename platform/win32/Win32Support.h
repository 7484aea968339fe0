// Shared by the Win32 files of the platform layer: UTF-8 <-> UTF-16 at the
// system's calls (WideText.h), paths in the form the ...W functions take,
// error texts.
#pragma once

#include <windows.h>
// <windows.h> names some functions after ours (ReplaceFile, MoveFile, as
// macros for their ...A/...W forms); ours keep their names here.
#undef ReplaceFile
#undef MoveFile

#include <string>
#include <string_view>

#include "platform/PlatformSupport.h"
#include "platform/win32/WideText.h"

// A path for a ...W call: UTF-16, with the "\\?\" prefix when it is long, so
// that paths over MAX_PATH work whether or not long paths are enabled
// system-wide.
std::wstring WidePath(const std::string& path);

// The system's text for a Win32 error code, in UTF-8, without the closing
// period and line end.
std::string WindowsErrorText(DWORD code);

inline void SetWindowsError(std::string* error, std::string_view path, DWORD code)
{
    SetError(error, path, WindowsErrorText(code));
}

