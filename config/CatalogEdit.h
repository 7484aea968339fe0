// Changes to the catalog the configuration keeps: the IP lists of the
// series ([IP_list_<series>], each row with the series list of its IP).
// They change the record only; the session's save writes it.
#pragma once

#include <string>
#include <vector>

#include "config/DriverConfig.h"

// An IP to add to the lists of the series it is available on.
struct IpAddition {
    std::string name;
    // The series codes it is available on, as [MCU] names them; empty: the
    // current series. Its rows' series list is these codes joined by ";".
    std::vector<std::string> series;
    // Placed after this IP in each list that holds it; empty: by `order`.
    std::string after;
    // An order of IP names (the library's): in a list, the IP goes after the
    // nearest IP before it in this order that the list holds, else before the
    // nearest one after it, else at the end.
    std::vector<std::string> order;
    bool selected = false;
};

// Where AddIp put the IP.
struct IpAdded {
    std::string name;
    std::string seriesList;            // the rows' series list text
    std::vector<std::string> lists;    // the series whose lists gained a row, "ALL" among them
    std::vector<std::string> listedAlready;  // lists that held it already and were left as they were
    int currentRow = -1;               // its row in the current list, or -1
};

// Adds the IP to the list of each series of the addition and to the "ALL"
// list (when the record has that row), with the series list; a list that
// holds it already (ALL, or a series not named) keeps its row. 1 with *added
// filled; 0 with "<name>: <cause>" in *error and the record unchanged when
// the name is not a C identifier or too long, a series is unknown, the
// current series' list (or a named one) holds it already, `after` is not in
// the current list, or a list is full.
int AddIp(DriverConfig& config, const IpAddition& addition, IpAdded* added, std::string* error);
