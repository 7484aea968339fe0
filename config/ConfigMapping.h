// The configuration file's document and the record, both ways: [Information],
// [Config], [MCU] and one [IP_list_<series>] per MCU row.
#pragma once

#include <string>
#include <vector>

#include "config/DriverConfig.h"
#include "ini/IniFile.h"

// What reading a document into the record found.
struct ConfigReadReport {
    // "<file>: Path \"...\" cannot be used: <why>" (or "... names two
    // folders: ...") when a value could not be taken as it stands; empty
    // otherwise.
    std::string problem;
    // Whether that problem is the Path's, which then names no folder.
    bool folderUnread = false;
    // Whether the document has a [Config] section.
    bool hasConfigSection = false;
    // "<file>:<line>: warning: <text>" lines about lines read all the same,
    // or left out because they do not fit.
    std::vector<std::string> warnings;
    // What was left out because it does not fit (each has a warning too).
    std::vector<ConfigNotHeld> notHeld;
    // The series of IP lists that [MCU] does not name.
    std::vector<std::string> keptLists;
    // The line of each IP list row, by table and row of the record.
    std::vector<std::vector<int>> ipKeyLines;
};

// What [Information] says about the program that writes the file.
struct ConfigInformation {
    std::string version;
    std::string execution;  // the executable's base name
    std::string company;
};

// The folder a configuration file's relative Path starts from: the folder of
// the file the system opens for `file` (the end of its links), so that every
// way to one file reads the same folder from it; the folder as given where
// that file is in it.
std::string PathBaseFolder(const std::string& file);

// The folder a Path text of `file` names, resolved as the system opens it.
// Where a backslash is a letter of names (POSIX), a text holding one has two
// readings: as it stands, and with the backslash as the separator that
// Windows writes (.\lib, ..\lib, C:\lib). The one naming an existing folder
// is taken; when neither does, the reading of the system that wrote the
// text (POSIX texts start "./", "../" or "/"). False with the reason, naming
// both, when the two name two different existing folders.
bool FolderOfPathText(const std::string& file, const std::string& text, std::string& folder, std::string* why);

// The Path text WriteConfig writes for the folder: relative to
// PathBaseFolder(file) where it can be (its ".." steps counted as the system
// takes them, from the real folder where that is reached through a link),
// the folder itself otherwise.
std::string PathTextOfFolder(const std::string& file, const std::string& folder);

// Whether the Path text of the folder names that folder again when it is
// read back: false with "<file>: ..." saying what it would name instead
// (on POSIX, a folder name holding a backslash where the other reading names
// an existing folder too).
bool PathTextReadsBack(const std::string& file, const std::string& folder, std::string* why);

// Clears the record and fills it from the document, which was read from
// `file`: the Path is read by FolderOfPathText, warnings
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
