// The two-stage callbacks that carry a DriverConfig to and from the
// configuration file: a header step for [Information], then the mapping of
// [Config], [MCU] and one [IP_list_<series>] per MCU row.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "config/DriverConfig.h"
#include "ini/IniFile.h"

struct ConfigHeader {
    // The Information block.
    std::string execution;
    std::string company;
    std::string version;
    // The configuration file: relative Path texts are resolved against its
    // folder at load and written relative to it at save.
    std::string configPath;
    DriverConfig* config = nullptr;
    IniReadCallback readMapping = nullptr;
    IniWriteCallback writeMapping = nullptr;
    // Set at load when a value could not be taken as it stands.
    std::string problem;
    // Set at load: whether the document has a [Config] section, and the
    // "<file>:<line>: warning: <text>" lines about IP lines read all the same.
    bool hasConfigSection = false;
    std::vector<std::string> warnings;
    // Set at load: what was left out because it does not fit.
    std::vector<ConfigNotHeld> notHeld;
};

// Clears the block and fills it: execution is the executable's base name.
void InitConfigHeader(ConfigHeader& header, std::string_view version, std::string_view company);

// Header step at load: runs the mapping, or gives 1 when none is set.
int ReadInformation(const CIniFile& doc, void* user, const IniReadOps& ops);
// Mapping at load: clears the record and fills it from the document. 1.
int ReadConfigSections(const CIniFile& doc, void* user, const IniReadOps& ops);
// Header step at save: writes [Information], then runs the mapping.
int WriteInformation(CIniFile& doc, void* user, const IniWriteOps& ops);
// Mapping at save. 1.
int WriteConfigSections(CIniFile& doc, void* user, const IniWriteOps& ops);
// After the mapping wrote the record into a document read from the file:
// removes the keys of [MCU] and of the series' IP lists that the record
// dropped, that is keys it has no row for although it could have held them.
void RemoveDroppedKeys(CIniFile& doc, const DriverConfig& config);
