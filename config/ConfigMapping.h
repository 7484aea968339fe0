// The configuration file's document and the record, both ways: [Information],
// [Config], [MCU] and one [IP_list_<series>] per MCU row.
#pragma once

#include <string>
#include <vector>

#include "config/DriverConfig.h"
#include "ini/IniFile.h"

// What reading a document into the record found.
struct ConfigReadReport {
    // "<file>: Path \"...\" cannot be used: <why>" when a value could not be
    // taken as it stands; empty otherwise.
    std::string problem;
    // Whether the document has a [Config] section.
    bool hasConfigSection = false;
    // "<file>:<line>: warning: <text>" lines about lines read all the same,
    // or left out because they do not fit.
    std::vector<std::string> warnings;
    // What was left out because it does not fit (each has a warning too).
    std::vector<ConfigNotHeld> notHeld;
};

// What [Information] says about the program that writes the file.
struct ConfigInformation {
    std::string version;
    std::string execution;  // the executable's base name
    std::string company;
};

// Clears the record and fills it from the document, which was read from
// `file`: a relative Path is resolved against the file's folder, warnings
// name "<file>:<line>". Rows that do not fit are left out, never cut. The
// record is not normalised (NormalizeConfig does that).
void ReadConfig(const CIniFile& doc, const std::string& file, DriverConfig& config, ConfigReadReport& report);

// Writes [Information] and the record's values into the document, which is
// to be saved as `file` (the folder is written relative to its folder where
// it can be). Keys the document holds beyond the record stay: see
// RemoveDroppedKeys.
void WriteConfig(CIniFile& doc, const DriverConfig& config, const std::string& file,
                 const ConfigInformation& information);

// After WriteConfig put the record into a document read from the file:
// removes the keys of [MCU] and of the series' IP lists that the record
// dropped, that is keys it has no row for although it could have held them.
void RemoveDroppedKeys(CIniFile& doc, const DriverConfig& config);
