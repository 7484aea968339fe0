// The IPs a driver library's generated regions name, and how they differ
// from a series' IP list: what a library update added that the
// configuration does not list yet, and what the configuration lists that the
// library has no line for.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "config/CatalogEdit.h"
#include "config/DriverConfig.h"
#include "generator/GenerationInput.h"
#include "generator/Regions.h"

// A line inside a generated region that names an IP (X_CreateFile, emIP_X).
struct LibraryIpLine {
    std::string name;    // as the line spells it
    std::string path;
    size_t position = 0;  // of the line's first byte in the file as read
    int line = 0;         // 1-based; 0 until numbered (NumberLibraryLines)
    const char* region = "";  // RegionName
    bool active = false;  // not commented out ("//" or "/*" first)
};

// One IP of the library: its lines, drv.c's table first, then inc/drv.h's
// enumeration and prototypes, each in the order of the file.
struct LibraryIp {
    std::string name;  // as its first line spells it
    // Selected, as its first line has it: an active line, not a commented one.
    bool active = false;
    std::vector<LibraryIpLine> lines;
};

// Appends each line of the found region that names an IP, in file order.
void CollectLibraryIpLines(std::string_view text, const SourceRegion& region, RegionKind kind, const std::string& path,
                           std::vector<LibraryIpLine>& out);
// Sets the line numbers of the lines of `path` (a walk over `text` up to the
// last of them, so only where they are to be shown).
void NumberLibraryLines(std::string_view text, const std::string& path, std::vector<LibraryIp>& ips);

// The IPs of collected lines (drv.c's first), names compared without regard
// to case, in the library's order: the regions' orders merged, an IP that
// one region names first placed after the one before it in that region.
std::vector<LibraryIp> LibraryIpsOfLines(const std::vector<LibraryIpLine>& lines);

struct LibraryIpList {
    // 0 with `error` ("<folder>: <cause>") when no library could be read.
    int done = 0;
    std::string error;
    std::string sourcePath;
    std::string headerPath;
    std::vector<LibraryIp> ips;  // numbered
};
// Reads the library the folder resolves to (as a generation finds it) and
// lists the IPs its regions name. Writes nothing and takes no lock: it is
// for listings, and a generation reads the same from its own plan.
LibraryIpList LibraryIps(const std::string& folder);

// How the library and one series' IP list differ.
struct LibraryDifference {
    std::vector<LibraryIp> unlisted;  // named by the library, not in the list
    std::vector<int> missing;         // rows of the list that no line of the library names
    bool Empty() const { return unlisted.empty() && missing.empty(); }
};
LibraryDifference CompareLibraryWithList(const std::vector<LibraryIp>& library, const GenerationInput& list);

// The library's IP names in its order.
std::vector<std::string> LibraryOrder(const std::vector<LibraryIp>& library);

// The addition of IP `name` as the library has it: placed by the library's
// order and selected as its first line has it (not selected when no line
// names it; *named, when not null, says whether one does), on the current
// series.
IpAddition AdditionFromLibrary(const std::vector<LibraryIp>& library, const std::string& name, bool* named = nullptr);

// Adds every IP of the library that the current series' list lacks, in the
// library's order, each as AdditionFromLibrary has it (on the current
// series and ALL). 1 with what was added (nothing when the list lacks none);
// 0 with "<name>: <cause>" and the record unchanged.
int AdoptLibraryIps(DriverConfig& config, const std::vector<LibraryIp>& library, std::vector<IpAdded>* added,
                    std::string* error);
