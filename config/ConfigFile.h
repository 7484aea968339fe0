// The configuration file: where it lives, and the mapping of DriverConfig onto
// its sections and keys in both directions.
#pragma once

#include <string>

#include "config/DriverConfig.h"

// Folder of the running executable, without a trailing separator; empty when
// the executable's path cannot be had.
std::string GetModuleFolder();
// The executable's file name without folder and extension.
std::string GetModuleBaseName();

// The configuration file in use: the one named by SetConfigFilePath when set,
// otherwise the executable's folder, its base name and ".ini" (always added,
// also to a base name holding a dot). When the executable's folder is not
// writable (an installed copy), it is ravel_tool.ini in the folder ravel_tool
// under $XDG_CONFIG_HOME, or ~/.config when that is unset or empty.
std::string GetConfigFilePath();
// Names another configuration file (the command line's --config); a relative
// path is taken against the working folder now. An empty text goes back to
// the default.
void SetConfigFilePath(const std::string& path);

// Makes the module functions, the default configuration file and the first
// run act as if the executable were at exePath; an empty text goes back to
// the running executable.
void SetModulePath(const std::string& exePath);
// Replaces the test of whether the executable's folder is writable (null
// restores the default, the rule the safe file replacement applies).
void SetFolderWritableCheck(bool (*check)(const std::string& folder));

// Fills the record from the file, or makes the first-run configuration and
// writes the file when there is none. Relative Path texts are resolved
// against the configuration file's folder. Returns 1 when the file was read
// whole (or created); 0 with the reason in *error when it could not be read to
// the end or the first-run file could not be written. The record is usable
// either way. With writeFirstRun 0 a missing file gives the first-run
// configuration in memory only (generate --check writes nothing at all).
int LoadConfigFile(const std::string& path, DriverConfig& config, std::string* error, int writeFirstRun = 1);

// Writes the record to the file through a safe replacement. Returns 1 on
// success; 0 with the reason (path and cause) in *error, the file unchanged.
// *notice, when not null, receives a line for the user when the save did
// something beyond writing (such as keeping an unreadable old file as .bak).
int SaveConfigFile(const std::string& path, const DriverConfig& config, std::string* error,
                   std::string* notice = nullptr);

// Start-up: fills the saved snapshot from GetConfigFilePath() (or the first-run
// defaults), copies it into the live configuration and makes the saved series
// current. Returns 0 with a reason when the file could not be read whole; the
// records are usable either way.
int LoadConfig(std::string* error, int writeFirstRun = 1);

// Writes the live configuration to GetConfigFilePath(); only after the write
// succeeded does it become the saved snapshot. Returns 0 with a reason on
// failure, leaving the configuration counted as changed.
int SaveConfig(std::string* error, std::string* notice = nullptr);
