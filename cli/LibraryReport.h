// How the commands show the difference between the driver library's IPs and
// a series' IP list: `list` in text and JSON, `generate --check` in lines,
// and the command that adopts an IP.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/DriverConfig.h"
#include "generator/LibraryIps.h"

class ConfigSession;
struct ConfigLoadReport;

// The command that adds IP `name` (or "--from-library") to the list of series `series` as the
// library has it: "ravel_tool ip add NAME", with "--series CODE" when the
// series is not the configuration's current one and "--config FILE" when
// the session's file was named.
std::string IpAddCommandText(const ConfigSession& session, const std::string& currentSeries, const std::string& name,
                             const std::string& series);

// The text listing's part about the library, after the IPs of `table`.
void PrintLibraryText(std::ostream& out, const DriverConfig& config, int table, const ConfigLoadReport& loaded,
                      const std::string& configFile);
// The JSON listing's "library" value (see docs/list.schema.json).
nlohmann::ordered_json LibraryJson(const DriverConfig& config, int table, const ConfigLoadReport& loaded,
                                   const std::string& configFile);

// generate --check's lines on stdout, one per IP the library names that
// the list lacks ("not listed: <file>:<line>: ...") and one per listed IP
// the library has no line for ("no line: <config file>:<line>: ...").
void PrintLibraryCheckLines(const LibraryDifference& difference, const DriverConfig& config,
                            const ConfigLoadReport& loaded, const std::string& configFile);
