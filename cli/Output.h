// What the commands print, one line at a time, and the messages they share.
#pragma once

#include <string>
#include <vector>

#include "config/DriverConfig.h"

class ConfigFileLock;
class ConfigSession;
struct ConfigLoadReport;

// The text on stderr as one line (line breaks in it become blanks; control
// bytes and bytes that are no UTF-8 are spelled out as ShownText does).
void PrintLine(const std::string& text);
// "ravel_tool: <what>" on stderr, one line.
void PrintError(const std::string& what);

// The error a command gives when loading the configuration failed with
// `error`: for a file that was not understood it also tells how to recover.
std::string ConfigLoadRefusal(const ConfigLoadReport& report, const std::string& error);

// The row of the series a --mcu option names, or -1 after an error naming it
// and the known series (or the option, when the name is empty).
int FindSeriesOrComplain(const DriverConfig& config, const std::string& series);

// For a command that changes the configuration's catalog: takes the file's
// lock (held until `lock` goes) and loads the file, printing its warnings.
// False, having printed why and "nothing was changed", when the lock cannot
// be had or the file cannot be changed (not understood, or not loaded).
bool LoadForCatalogChange(ConfigSession& session, ConfigFileLock& lock);

// A save's notice, a line each on stderr: a line about the file as
// "<file>: warning: ...", any other as it stands.
void PrintSaveNotice(const std::string& file, const std::string& notice);

// The names in an option's values, each value cut at its commas, added to
// `names`. False at the first empty name ("''", "GPIO,,UART"), which names
// nothing; the caller says so.
bool SplitAtCommas(const std::vector<std::string>& values, std::vector<std::string>& names);
