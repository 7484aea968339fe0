// The catalog commands' changes to the record: removing and renaming an IP,
// the series an IP is available on, and adding, removing and describing a
// series. The catalog is the [MCU] rows and one IP list per row, in which
// every row of an IP repeats the IP's series list; each change keeps the
// lists in step with each other.
//
// Each change returns true after changing the record (or finding nothing to
// change), false with "<item>: <cause>" in *error and the record unchanged
// when it cannot be made: a name that is unknown or taken, or what the
// record's capacities cannot hold. `notHeld` is what the load left out of
// the file; a change that would lose or duplicate such a line is refused.
// The record is normalized afterwards (availability follows the series
// lists), and a change to the file beyond the record's values goes into
// *edits, which the save carries out (ConfigSession::SaveConfig).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "config/DriverConfig.h"

class CIniFile;

// What a save does to the file's document beyond writing the record's values.
struct CatalogFileEdits {
    // IPs renamed, old name to new: their lines in the series' IP lists keep
    // their places, with the new name.
    std::vector<std::pair<std::string, std::string>> renamedIps;
    // Series removed: their [IP_list_<series>] sections go too (a section
    // the file keeps for a series that [MCU] does not name is otherwise kept).
    std::vector<std::string> removedSeries;

    bool Empty() const { return renamedIps.empty() && removedSeries.empty(); }
};

// Carries the edits out on a document read from the configuration file,
// before the record is written into it.
// The renames apply to the IP lists of the record's series.
void ApplyCatalogFileEdits(CIniFile& doc, const DriverConfig& config, const CatalogFileEdits& edits);

// Removes the IP from every series' list.
bool RemoveIp(DriverConfig& config, const std::string& name, const std::vector<ConfigNotHeld>& notHeld,
              std::string* error);

// Renames the IP in every list; it keeps its place, selection and series
// list. The new name must be a C identifier that no list holds (a change of
// letter case alone is a rename too).
bool RenameIp(DriverConfig& config, const std::string& from, const std::string& to,
              const std::vector<ConfigNotHeld>& notHeld, CatalogFileEdits* edits, std::string* error);

enum class SeriesListChange { Set, Add, Remove };
// Sets the series list of the IP in every list's row at once: to the given
// series (Set), or with them added or taken out. Each must be a series of
// [MCU] (not ALL).
bool SetIpSeries(DriverConfig& config, const std::string& name, const std::vector<std::string>& series,
                 SeriesListChange how, std::string* error);

// Adds a series with its parts text, before the ALL row. Its IP list is a
// copy of the `like` series' list, with the new series added to the series
// list of every IP available there; without `like`, every IP the catalog
// knows (the ALL list's, then any other list's), each with its series list
// as it stands, so that none is available unless a list names the series
// already. A series whose IP list the file keeps although [MCU] does not
// name it (`keptLists`, ConfigLoadReport) is refused: that list is not
// overwritten.
bool AddSeries(DriverConfig& config, const std::string& series, const std::string& parts, const std::string& like,
               const std::vector<std::string>& keptLists, std::string* error);

// Removes a series, its IP list (*edits names the section) and its name
// from every series list. The first series becomes current when it was.
bool RemoveSeries(DriverConfig& config, const std::string& series, CatalogFileEdits* edits, std::string* error);

// Changes the parts text of a series.
bool SetSeriesParts(DriverConfig& config, const std::string& series, const std::string& parts, std::string* error);
