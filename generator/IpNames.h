// The names of an IP: as its row holds it, and as the generated lines spell
// it (its create-file function, its EM_IP enumerator).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "config/DriverConfig.h"

// The row's name, never read past its field.
std::string_view IpRowName(const IpEntry& row);

// Letters a-z upper-cased, every other byte as it is.
std::string UpperAscii(std::string_view name);
// KEYBOARD -> KEYBOARD_CreateFile (letters a-z upper-cased).
std::string CreateFileFunctionName(std::string_view name);
// KEYBOARD -> emIP_KEYBOARD; an empty name gives emIP_COUNT.
std::string IpEnumName(std::string_view name);

// The IPs the identifiers of a driver line name, in the order they stand:
// X of X_CreateFile and of emIP_X (emIP_COUNT names none), as spelled there.
std::vector<std::string_view> IpNamesOfLine(std::string_view line);
