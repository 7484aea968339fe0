// Any INI text loaded as the configuration file: no crash, every text field
// of the record zero-terminated within its width, rows behind a table's end
// all zero, an IP checked only where it is available, and a current series
// that names a used row. The loaded record, written out and read back, must
// be the same record, except where the file format itself cannot carry it
// (listed at SkipRoundTrip).
#include <cstring>
#include <set>
#include <string>

#include "FuzzSupport.h"
#include "config/DriverConfig.h"
#include "config/SelectionRules.h"
#include "config/ConfigFile.h"
#include "config/ConfigMapping.h"
#include "config/ConfigSession.h"
#include "ini/IniFile.h"
#include "ini/IniText.h"
#include "platform/Platform.h"

namespace {

template <size_t N>
bool Terminated(const char (&field)[N])
{
    return std::memchr(field, 0, N) != nullptr;
}

// One memcmp rather than a byte loop: the loop's comparisons would each be
// traced by the fuzzer's instrumentation over more than a megabyte.
template <typename T>
bool AllZero(const T& value)
{
    static const T zero{};
    return std::memcmp(&value, &zero, sizeof value) == 0;
}

void CheckRecord(const DriverConfig& config)
{
    FUZZ_CHECK(Terminated(config.folder));
    FUZZ_CHECK(Terminated(config.mcuName));
    const int mcuRows = McuRowCount(config);
    FUZZ_CHECK(mcuRows >= 1);
    for (int m = 0; m < MAX_MCU_ENTRIES; ++m) {
        FUZZ_CHECK(Terminated(config.mcus[m].series));
        FUZZ_CHECK(Terminated(config.mcus[m].parts));
        if (m >= mcuRows)
            FUZZ_CHECK(AllZero(config.mcus[m]));
    }
    for (int t = 0; t < MAX_MCU_ENTRIES; ++t) {
        const int rows = IpRowCount(config, t);
        for (int i = 0; i < MAX_IP_ENTRIES; ++i) {
            const IpEntry& row = config.ipTables[t][i];
            FUZZ_CHECK(Terminated(row.name));
            FUZZ_CHECK(Terminated(row.seriesFilter));
            if (i >= rows) {
                FUZZ_CHECK_MSG(AllZero(row), "table " + std::to_string(t) + " row " + std::to_string(i));
                continue;
            }
            FUZZ_CHECK(row.checked == 0 || row.checked == 1);
            if (t < mcuRows) {
                FUZZ_CHECK(row.available == IsIpAvailable(row, config.mcus[t].series));
                FUZZ_CHECK(!row.checked || row.available);
            }
        }
    }
}

// Records the file format cannot carry as they stand: a name that a written
// line would turn into a section header or whose section name would end at
// its ']'; two names equal but for letter case; a series named
// exactly "ALL", which is never written to [MCU]; a current series (a key
// name, which is never unescaped) holding an escape text, which reads back as
// the character it stands for once written as the MCU value.
bool SkipRoundTrip(const DriverConfig& config)
{
    for (const char* escape : {"%44", "%13", "%10"}) {
        if (std::strstr(config.mcuName, escape))
            return true;
    }
    auto unwritable = [](const char* name) { return name[0] == '[' || std::strchr(name, ']') != nullptr; };
    std::set<std::string> series;
    const int mcuRows = McuRowCount(config);
    for (int m = 0; m < mcuRows; ++m) {
        const char* name = config.mcus[m].series;
        const bool appendedAll = m == mcuRows - 1 && mcuRows < MAX_MCU_ENTRIES && std::strcmp(name, "ALL") == 0;
        if (!appendedAll && std::strcmp(name, "ALL") == 0)
            return true;
        if (unwritable(name) || !series.insert(AsciiLower(name)).second)
            return true;
        std::set<std::string> names;
        const int rows = IpRowCount(config, m);
        for (int i = 0; i < rows; ++i) {
            if (unwritable(config.ipTables[m][i].name) || !names.insert(AsciiLower(config.ipTables[m][i].name)).second)
                return true;
        }
    }
    return false;
}

// Where two records differ, for the failure message.
std::string FirstDifference(const DriverConfig& a, const DriverConfig& b)
{
    auto quote = [](const char* text) { return "\"" + std::string(text) + "\""; };
    if (std::strcmp(a.folder, b.folder) != 0)
        return "folder " + quote(a.folder) + " vs " + quote(b.folder);
    if (std::strcmp(a.mcuName, b.mcuName) != 0)
        return "mcuName " + quote(a.mcuName) + " vs " + quote(b.mcuName);
    for (int m = 0; m < MAX_MCU_ENTRIES; ++m) {
        if (std::strcmp(a.mcus[m].series, b.mcus[m].series) != 0 || std::strcmp(a.mcus[m].parts, b.mcus[m].parts) != 0)
            return "MCU row " + std::to_string(m) + ": " + quote(a.mcus[m].series) + "=" + quote(a.mcus[m].parts) +
                   " vs " + quote(b.mcus[m].series) + "=" + quote(b.mcus[m].parts);
    }
    for (int t = 0; t < MAX_MCU_ENTRIES; ++t) {
        for (int i = 0; i < MAX_IP_ENTRIES; ++i) {
            const IpEntry& x = a.ipTables[t][i];
            const IpEntry& y = b.ipTables[t][i];
            if (std::strcmp(x.name, y.name) != 0 || std::strcmp(x.seriesFilter, y.seriesFilter) != 0 ||
                x.checked != y.checked)
                return "IP table " + std::to_string(t) + " row " + std::to_string(i) + ": " + quote(x.name) + " " +
                       std::to_string(x.checked) + " " + quote(x.seriesFilter) + " vs " + quote(y.name) + " " +
                       std::to_string(y.checked) + " " + quote(y.seriesFilter);
        }
    }
    return "no difference byte for byte";
}

// The loaded record, written into a fresh document or (keeping what the
// file holds beyond the record) into the file's own, reads back the same.
void CheckRoundTrip(const DriverConfig& loaded, const std::string& file, const std::string* original)
{
    CIniFile written;
    if (original)
        written.Parse(*original);
    WriteConfig(written, loaded, file, {"1.0", "ravel_tool", "Orvanta"});
    if (original)
        RemoveDroppedKeys(written, loaded);
    const std::string text = written.ToText();

    static DriverConfig again;
    CIniFile read;
    read.Parse(text);
    ConfigReadReport report;
    ReadConfig(read, file, again, report);
    NormalizeConfig(again);
    // The folder is written without a trailing separator and read back so.
    static DriverConfig expected;
    expected = loaded;
    std::string folder = expected.folder;
    if (folder.size() > 1 && EndsWithSeparator(folder)) {
        folder.pop_back();
        CopyText(expected.folder, folder);
    }
    FUZZ_CHECK_MSG(IsConfigDirty(expected, again) == 0,
                   FirstDifference(expected, again) + "\nwritten text:\n" + text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string file = CombinePath(FuzzScratchDir(), "ravel_tool.ini");
    WriteFileBytes(file, std::string_view(reinterpret_cast<const char*>(data), size));
    // Static: the record is well over a megabyte.
    static DriverConfig config;
    std::memset(&config, 0x5A, sizeof config);  // garbage the load must not leave behind
    std::string error;
    static ConfigSession session;
    session.LoadConfigFile(file, config, &error, ConfigLoadMode::ReadOnly);
    CheckRecord(config);

    SelectSavedMcu(config);
    FUZZ_CHECK(config.mcuIndex >= 0 && config.mcuIndex < McuRowCount(config));
    FUZZ_CHECK(Terminated(config.mcuName));

    if (!SkipRoundTrip(config)) {
        CheckRoundTrip(config, file, nullptr);
        // A file read as it stands is saved into its own lines.
        std::string text(reinterpret_cast<const char*>(data), size);
        if (error.empty() && IniTakeText(text).empty())
            CheckRoundTrip(config, file, &text);
    }
    return 0;
}

void MakeSeedInputs(const std::string& dataDir, std::vector<std::string>& seeds)
{
    for (const std::string& file : ListFiles(dataDir, [](const std::string& p) { return EndsWith(p, ".ini"); }))
        seeds.push_back(ReadFileBytes(file));
    seeds.push_back(
        "[Config]\r\nPath=\"../lib/driver\"\r\nMCU=\"zr5a1\"\r\n\r\n[MCU]\r\nZR5A1=\"KQ2260\"\r\nZR5=\"X\"\r\n\r\n"
        "[IP_list_ZR5A1]\r\nGPIO=true,\"ZR5A1\"\r\nDAC=T,\"ZR7A1\"\r\nUART=yes,\"\"\r\n\r\n[IP_list_ZR5]\r\n"
        "ADC=TRUE,\"ZR5A1;ZR5B1\"\r\n\r\n[IP_list_ALL]\r\nX=true\r\n");
}
