// The configuration record, the built-in catalog, first-run defaults and
// change detection.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// Capacities. What a configuration file holds beyond them is not cut: the
// load leaves it out with a warning, the save keeps it in the file as it
// stands, and a generation that would need it refuses.
constexpr int MAX_MCU_ENTRIES = 16;
constexpr int MAX_IP_ENTRIES = 256;
// Any path the system takes: Linux's 4,096 bytes, and Windows long paths of
// 32,767 UTF-16 units, each at most three bytes of UTF-8.
constexpr int FOLDER_SIZE = 3 * 32768;
// 63 bytes: names as long as C compilers take as identifiers.
constexpr int NAME_SIZE = 64;
constexpr int TEXT_SIZE = 256;

struct McuEntry {
    char series[NAME_SIZE];
    char parts[TEXT_SIZE];
};

struct IpEntry {
    char name[NAME_SIZE];
    int32_t checked;
    char seriesFilter[TEXT_SIZE];
    int32_t available;
};

struct DriverConfig {
    char folder[FOLDER_SIZE];
    int32_t mcuIndex;
    char mcuName[NAME_SIZE];
    McuEntry mcus[MAX_MCU_ENTRIES];
    IpEntry ipTables[MAX_MCU_ENTRIES][MAX_IP_ENTRIES];
};

static_assert(std::is_trivially_copyable_v<DriverConfig>, "DriverConfig is copied as one block");
static_assert(std::is_standard_layout_v<DriverConfig>, "DriverConfig holds no pointers or bases");

extern const char BUILTIN_SERIES_LIST[];
extern const char* const BUILTIN_PART_NAMES[];
extern const int BUILTIN_PART_COUNT;
extern const IpEntry BUILTIN_IP_CATALOG[];
extern const int BUILTIN_IP_COUNT;

// A series or IP of the configuration file that the record cannot hold: one
// beyond a table's capacity, or whose texts do not fit their fields.
struct ConfigNotHeld {
    std::string series;   // the [MCU] key, or the series whose IP list holds it
    std::string name;     // the series or IP name, as the file has it
    std::string warning;  // "<file>:<line>: warning: <text>"
};

// Copies text into a fixed field, cut to the field's width, always
// zero-terminated; the rest of the field is zeroed.
void CopyText(char* field, size_t fieldSize, std::string_view text);
template <size_t N>
void CopyText(char (&field)[N], std::string_view text)
{
    CopyText(field, N, text);
}

// The number of characters (UTF-8 code points) of a text; a byte that is no
// part of a well-formed UTF-8 character counts as one.
size_t Utf8Length(std::string_view text);
// "N characters", with the bytes as well when they differ: messages count
// what users see.
std::string LengthText(std::string_view text);

// Whether the text fits a field of fieldSize bytes as it stands: shorter
// than the field and without a zero byte, which would end it early.
bool FitsField(std::string_view text, size_t fieldSize);

// Case-insensitive equality of two texts with ASCII letters folded.
bool EqualNoCase(std::string_view a, std::string_view b);

// Stores a folder path. A path is never cut, since a cut path names another
// folder: one that does not fit leaves the field unchanged and says why.
bool SetConfigFolder(DriverConfig& config, std::string_view folder, std::string* error);
// The folder path the record holds (never read past the field).
std::string ConfigFolder(const DriverConfig& config);

// True when the text is a C identifier: a letter or '_', then letters,
// digits and '_'. An IP name must be one to be generated.
int IsCIdentifier(std::string_view text);

// Clears the whole record to zero.
void ClearConfig(DriverConfig& config);

void FillDefaultMcuTable(DriverConfig& config);
void FillDefaultIpTables(DriverConfig& config);

// The first-run configuration for an executable at exePath.
void MakeFirstRunConfig(DriverConfig& config, const std::string& exePath);

// 1 when the two records differ in what the configuration file keeps.
int IsConfigDirty(const DriverConfig& live, const DriverConfig& saved);

// The parts texts of the used MCU rows, in row order.
std::vector<std::string> GetMcuPartsList(const DriverConfig& config);

// Number of used rows of the MCU table, and of IP table t.
int McuRowCount(const DriverConfig& config);
int IpRowCount(const DriverConfig& config, int table);

// The current IP table (at mcuIndex), or null when mcuIndex names no table.
IpEntry* CurrentIpTable(DriverConfig& config);
const IpEntry* CurrentIpTable(const DriverConfig& config);
// Number of used rows of the current IP table (0 when there is none).
int CurrentIpRowCount(const DriverConfig& config);
