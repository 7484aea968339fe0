// The marker lines of drv.c and inc/drv.h that the locating passes look for:
// the texts that make them, the tests on one line, and what the text index
// is to list so that the passes find the lines holding them without reading
// the whole text.
#pragma once

#include <string_view>

#include "generator/TextIndex.h"

// The groups whose "@defgroup" lines open drv.c's create-file table and
// inc/drv.h's prototypes.
constexpr std::string_view kTableGroup = "Function_Point";
constexpr std::string_view kPrototypeGroup = "DRV_Exported_Library_Function";

// What the marker lines hold; the passes search the text for these.
constexpr std::string_view kDocMarker = "///";
constexpr std::string_view kDefgroupMarker = "@defgroup";
constexpr std::string_view kGroupEndMarker = "/// @}";
constexpr std::string_view kEnumOpenerMarker = "typedef enum";
constexpr std::string_view kEnumCloseMarker = "}";
constexpr std::string_view kEnumTagMarker = "EM_IP";
constexpr std::string_view kCreateFileMarker = "_CreateFile";
constexpr std::string_view kHandleMarker = "HANDLE handle";

// Marker tests on one line, trimmed on the right (leading blanks kept); a
// line longer than 4095 characters is tested on its first 4095.
int IsDocLine(std::string_view line);
int IsDefgroupLine(std::string_view line, std::string_view group);
int IsGroupEndLine(std::string_view line);
int IsEnumStartLine(std::string_view line);
int IsEnumCloseLine(std::string_view line);
int IsEnumTagLine(std::string_view line);
// The line holds "{" alone, blanks and tabs around it allowed. Right after a
// "typedef enum" line that has no "{" of its own, it opens the body and stays.
int IsLoneBraceLine(std::string_view line);
int IsPrototypeLine(std::string_view line);

// What the index lists for the passes over each file, set on it before the
// file is read: for drv.c the group markers' '@'; for inc/drv.h that too,
// and the places "typedef enum" and "_CreateFile" may start.
IndexProbes DriverSourceProbes();
IndexProbes DriverHeaderProbes();
