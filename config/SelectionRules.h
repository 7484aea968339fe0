// Availability of IPs on a series, normalisation of a loaded record, the
// current MCU row, and changes to the selection of the current IP table.
#pragma once

#include "config/DriverConfig.h"

int IsIpAvailable(const IpEntry& row, const char* series);
// Checked and available: only such an IP is generated and numbered.
int IsSelectedIp(const IpEntry& row);
int SetIpChecked(IpEntry& row, int value);
void NormalizeConfig(DriverConfig& config);

int FindMcuBySeries(const DriverConfig& config, const char* series);
void SelectMcu(DriverConfig& config, int index);
// Makes the saved series current; a code that names no used row makes row 0
// current, as the first run does.
void SelectSavedMcu(DriverConfig& config);
void ApplySelectAll(DriverConfig& config, int value);
int ToggleIp(DriverConfig& config, int row, int value);
int SelectAllState(const DriverConfig& config);
