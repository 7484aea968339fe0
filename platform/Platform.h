// The only code that talks to the operating system: path texts, files, safe
// replacement, locks, holding off termination, process facts, byte
// searches where the C library has a fast one, and UTF-8 texts as messages
// show them. Everything above it spells no separator and includes no OS
// header. Each concern has one header; what
// differs between the systems lives in posix/ and win32/ behind it.
//
// Operations that can fail return false and put "<path>: <cause>" into
// *error (when error is not null); the cause is the system's own error text
// or a plain description of the refusal.
#pragma once

#include "platform/ByteSearch.h"
#include "platform/Files.h"
#include "platform/Lock.h"
#include "platform/Path.h"
#include "platform/Process.h"
#include "platform/Replace.h"
#include "platform/Termination.h"
#include "platform/Text.h"
