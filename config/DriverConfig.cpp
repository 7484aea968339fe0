/*
 * Supplies the fixed-size configuration record with built-in contents, writes texts into its
 * fields within bounds, and tells whether two records differ. MakeFirstRunConfig clears the
 * record, then fills the MCU table and one IP table per MCU row, then makes row 0 current. Table
 * fills act only where the first row is empty, so rows already present stay as they are. An empty
 * series or name marks the end of a table, and the row counts rest on that. Row t of the MCU table
 * and IP table t belong together, with mcuIndex choosing both.
 */
#include "config/DriverConfig.h"

#include <cstring>

#include "platform/Platform.h"

// The blanks around the codes are padding that FillDefaultMcuTable trims. The code at position n
// takes entry n of BUILTIN_PART_NAMES, so a change of order must be made in both: ZR7A1 goes with
// "KQ4410;KQ4460", ZR5A1 with "KQ2260".
const char BUILTIN_SERIES_LIST[] = "ZR7A1;              ZR5A1;       ZR5B1;        ZR5C1;      ZR7B1";

const char* const BUILTIN_PART_NAMES[] = {"KQ4410;KQ4460", "KQ2260", "KQ22M8", "KQ2210", "KQ4490"};
const int BUILTIN_PART_COUNT = static_cast<int>(sizeof BUILTIN_PART_NAMES / sizeof BUILTIN_PART_NAMES[0]);

// Each row starts checked but not available. The availability flag is worked out from the filter
// by NormalizeConfig; until that has run, IsSelectedIp refuses every row copied from here. The
// order is the same as in the create-file table of the example driver's drv.c.
const IpEntry BUILTIN_IP_CATALOG[] = {
    {"KEYBOARD", 1, "ZR7A1;ZR5A1;ZR5B1;ZR5C1;ZR7B1", 0},
    {"DISPLAY", 1, "ZR7A1;ZR5A1;ZR5B1;ZR5C1;ZR7B1", 0},
    {"ADC", 1, "ZR7A1;ZR5A1;ZR5B1;ZR5C1;ZR7B1", 0},
    {"AES", 1, "ZR7A1;ZR5A1", 0},
    {"BKP", 1, "ZR7A1;ZR5A1;ZR5B1;ZR7B1", 0},
    {"CAN", 1, "ZR7A1;ZR5A1;ZR7B1", 0},
    {"COMP", 1, "ZR5A1;ZR5B1;ZR5C1;ZR7B1", 0},
    {"CRC", 1, "ZR7A1;ZR5A1;ZR5B1;ZR5C1;ZR7B1", 0},
    {"CRS", 1, "ZR5A1", 0},
    {"DAC", 1, "ZR7A1", 0},
    {"DIV", 1, "ZR5B1;ZR5C1;ZR7B1", 0},
    {"DMA", 1, "ZR7A1;ZR5A1;ZR5B1;ZR5C1;ZR7B1", 0},
    {"EXTI", 1, "ZR7A1;ZR5A1;ZR5B1;ZR5C1;ZR7B1", 0},
    {"GPIO", 1, "ZR7A1;ZR5A1;ZR5B1;ZR5C1;ZR7B1", 0},
    {"I2C", 1, "ZR7A1;ZR5A1;ZR5B1;ZR5C1;ZR7B1", 0},
    {"IWDG", 1, "ZR7A1;ZR5A1;ZR5B1;ZR5C1;ZR7B1", 0},
    {"OPAMP", 1, "ZR5B1;ZR7B1", 0},
    {"POWER", 1, "ZR7A1;ZR5A1;ZR5B1;ZR5C1;ZR7B1", 0},
    {"RCC", 1, "ZR7A1;ZR5A1;ZR5B1;ZR5C1;ZR7B1", 0},
    {"RTC", 1, "ZR7A1", 0},
    {"SPI", 1, "ZR7A1;ZR5A1;ZR5B1;ZR5C1;ZR7B1", 0},
    {"SQRT", 1, "ZR5B1", 0},
    {"TIM", 1, "ZR7A1;ZR5A1;ZR5B1;ZR5C1;ZR7B1", 0},
    {"UART", 1, "ZR7A1;ZR5A1;ZR5B1;ZR5C1;ZR7B1", 0},
    {"WWDG", 1, "ZR7A1;ZR5A1;ZR5B1;ZR5C1;ZR7B1", 0},
    {"EEPROM", 1, "ZR7A1;ZR5A1;ZR5B1;ZR5C1;ZR7B1", 0},
    {"PROTECT", 1, "ZR7A1;ZR5A1;ZR5B1;ZR5C1;ZR7B1", 0},
};
const int BUILTIN_IP_COUNT = static_cast<int>(sizeof BUILTIN_IP_CATALOG / sizeof BUILTIN_IP_CATALOG[0]);

static_assert(sizeof BUILTIN_IP_CATALOG / sizeof BUILTIN_IP_CATALOG[0] == 27, "the catalog has 27 IPs");

void CopyText(char* field, size_t fieldSize, std::string_view text)
{
    if (fieldSize == 0)
        return;
    // One byte stays reserved for the terminator, so 70 bytes of text in a 64-byte field leave 63.
    // A field size of 0 has to return earlier, as the subtraction would wrap to a huge length.
    size_t n = text.size() < fieldSize - 1 ? text.size() : fieldSize - 1;
    std::memcpy(field, text.data(), n);
    std::memset(field + n, 0, fieldSize - n);
}

namespace {

inline unsigned char FoldAscii(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

// A zero byte borrows in the subtraction and so gets its high bit set, while ~word rules out bytes
// that had it already. A borrow can also mark a byte above a real zero, so the result tells
// whether there is a zero, not where.
inline bool HasZeroByte(uint64_t word)
{
    return ((word - 0x0101010101010101ull) & ~word & 0x8080808080808080ull) != 0;
}

// The word with the ASCII capitals of its eight bytes made small.
inline uint64_t FoldWord(uint64_t word)
{
    constexpr uint64_t ones = 0x0101010101010101ull;
    constexpr uint64_t highs = 0x8080808080808080ull;
    // With the high bits removed, no sum exceeds 0xBE, so nothing carries into the neighbouring
    // byte. 'A' (0x41) plus 0x3F just reaches 0x80, whereas 'Z' (0x5A) plus 0x25 stops at 0x7F and
    // '[' reaches 0x80.
    const uint64_t low7 = word & ~highs;
    const uint64_t atLeastA = low7 + (0x80 - 'A') * ones;
    const uint64_t aboveZ = low7 + (0x80 - 'Z' - 1) * ones;
    // Bytes of 0x80 and above, as in UTF-8 text, are excluded by ~word and stay unchanged.
    // Shifting the mark 0x80 right by two gives 0x20, the distance from 'A' to 'a'.
    const uint64_t capital = atLeastA & ~aboveZ & ~word & highs;
    return word | (capital >> 2);
}

// Field comparisons run over 4,096 rows, no allocation: the window compares
// the records after each change and otherwise about once a second. They go a
// word at a time, since a byte-wise loop over full records cost the idle
// window more than 1% of a core when it compared on every tick (20 a second);
// bytes are looked at one by one only from the first word that differs even
// when folded.
template <size_t N>
bool FieldsEqualNoCase(const char (&a)[N], const char (&b)[N])
{
    size_t i = 0;
    for (; i + 8 <= N; i += 8) {
        uint64_t wa, wb;
        std::memcpy(&wa, a + i, 8);
        std::memcpy(&wb, b + i, 8);
        if (wa != wb) {
            wa = FoldWord(wa);
            wb = FoldWord(wb);
            if (wa != wb)
                break;
        }
        // Words that were equal at once are tested unfolded, which is enough because folding
        // neither makes nor removes a zero byte.
        if (HasZeroByte(wa))
            return true;  // equal up to and including the terminator
    }
    // Continues at the first differing word, or at the tail when N is no multiple of 8. The
    // difference may lie behind the terminator: "ADC" and "adc" followed by different leftovers
    // still compare equal, since the loop stops at the shared zero.
    for (; i < N; ++i) {
        unsigned char ca = FoldAscii(static_cast<unsigned char>(a[i]));
        unsigned char cb = FoldAscii(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return false;
        if (ca == 0)
            return true;
    }
    // Reached when the whole field matched without a terminator.
    return true;
}

bool FolderFieldsEqual(const char (&a)[FOLDER_SIZE], const char (&b)[FOLDER_SIZE])
{
    // Where the host tells paths apart by case, a folder changed only in case is another folder
    // and must count as a change.
    return HostPathsCaseSensitive() ? std::strcmp(a, b) == 0 : FieldsEqualNoCase(a, b);
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

}  // namespace

bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldAscii(static_cast<unsigned char>(a[i])) != FoldAscii(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

int IsCIdentifier(std::string_view text)
{
    if (text.empty())
        return 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !(digit && i > 0))
            return 0;
    }
    return 1;
}

size_t Utf8Length(std::string_view text)
{
    size_t count = 0;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte announces the width; a stray continuation byte falls through to 1.
        const size_t width = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
        size_t n = 1;
        while (n < width && i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80)
            ++n;
        // A sequence cut short advances by one byte only, so its remaining bytes are counted
        // singly. C3 A9 counts as one character, but E2 82 without its third byte counts as two.
        i += n == width ? width : 1;
        ++count;
    }
    return count;
}

std::string LengthText(std::string_view text)
{
    const size_t characters = Utf8Length(text);
    std::string out = std::to_string(characters) + (characters == 1 ? " character" : " characters");
    if (characters != text.size())
        out += ", " + std::to_string(text.size()) + " bytes in UTF-8";
    return out;
}

bool FitsField(std::string_view text, size_t fieldSize)
{
    return text.size() < fieldSize && text.find('\0') == std::string_view::npos;
}

std::string ConfigFolder(const DriverConfig& config)
{
    return std::string(config.folder, strnlen(config.folder, sizeof config.folder));
}

bool SetConfigFolder(DriverConfig& config, std::string_view folder, std::string* error)
{
    // The length must stay below the field size to leave room for the terminator: 98,303 bytes are
    // accepted, 98,304 are refused. The caller may pass a null error, as MakeFirstRunConfig does.
    if (folder.size() >= sizeof config.folder) {
        if (error) {
            *error = std::string(folder) + ": folder path too long (" + LengthText(folder) + "; at most " +
                     std::to_string(sizeof config.folder - 1) + " bytes in UTF-8)";
        }
        return false;
    }
    CopyText(config.folder, folder);
    return true;
}

void ClearConfig(DriverConfig& config)
{
    // The record is over a megabyte, mostly unused rows: pages it never
    // touched stay untouched (each first touch is a page fault).
    ZeroFillMemory(&config, sizeof config);
}

void FillDefaultMcuTable(DriverConfig& config)
{
    if (config.mcus[0].series[0] != '\0')
        return;
    std::string_view list(BUILTIN_SERIES_LIST);
    int row = 0;
    size_t start = 0;
    // Stops one row short of the capacity so that the closing "ALL" row has a place. The five
    // built-in codes fill rows 0 to 4 and "ALL" lands in row 5.
    while (row < MAX_MCU_ENTRIES - 1) {
        size_t sep = list.find(';', start);
        std::string_view piece = Trim(list.substr(start, sep == std::string_view::npos ? std::string_view::npos : sep - start));
        CopyText(config.mcus[row].series, piece);
        CopyText(config.mcus[row].parts, row < BUILTIN_PART_COUNT ? BUILTIN_PART_NAMES[row] : "");
        ++row;
        if (sep == std::string_view::npos)
            break;
        start = sep + 1;
    }
    CopyText(config.mcus[row].series, "ALL");
    CopyText(config.mcus[row].parts, "ALL");
}

void FillDefaultIpTables(DriverConfig& config)
{
    // Fills the tables of unused MCU rows too. Nothing checks the catalog's size against
    // MAX_IP_ENTRIES here; its 27 rows fit the 256.
    for (int t = 0; t < MAX_MCU_ENTRIES; ++t) {
        if (config.ipTables[t][0].name[0] != '\0')
            continue;
        for (int i = 0; i < BUILTIN_IP_COUNT; ++i)
            config.ipTables[t][i] = BUILTIN_IP_CATALOG[i];
    }
}

void MakeFirstRunConfig(DriverConfig& config, const std::string& exePath)
{
    // Clearing must come first, since both fills leave a table alone when its first row is in use.
    ClearConfig(config);
    FillDefaultMcuTable(config);
    FillDefaultIpTables(config);
    const std::string exeFolder = RemoveLastComponent(exePath);
    // An installed copy's own folders hold no library of the user's: the folder stays to be chosen.
    if (!exePath.empty() && !exeFolder.empty() && !IsInstalledProgramFolder(exeFolder)) {
        // For an executable in /work/bin this gives /work/bin/driver when that exists, otherwise
        // /work/bin/ with a closing separator.
        const std::string driver = CombinePath(exeFolder, "driver");
        std::string folder = PathExists(driver) ? driver : exeFolder;
        if (folder == exeFolder && !EndsWithSeparator(folder))
            folder.push_back(PathSeparator());
        // A folder that does not fit stays empty rather than cut.
        SetConfigFolder(config, folder, nullptr);
    }
    CopyText(config.mcuName, config.mcus[0].series);
    config.mcuIndex = 0;
}

// Leaves out mcuIndex and the available flags: the current series is compared through mcuName, and
// availability is derived from the filter. Texts that differ only in ASCII case do not count as a
// change.
int IsConfigDirty(const DriverConfig& live, const DriverConfig& saved)
{
    if (!FieldsEqualNoCase(live.mcuName, saved.mcuName))
        return 1;
    if (!FolderFieldsEqual(live.folder, saved.folder))
        return 1;
    for (int t = 0; t < MAX_MCU_ENTRIES; ++t) {
        for (int i = 0; i < MAX_IP_ENTRIES; ++i) {
            const IpEntry& l = live.ipTables[t][i];
            const IpEntry& s = saved.ipTables[t][i];
            if (!FieldsEqualNoCase(l.name, s.name))
                return 1;
            // Both names are empty here, so whatever else the unused row holds is ignored. The
            // scan still goes on, and a difference in a later row is found.
            if (l.name[0] == '\0')
                continue;
            // The checked values are compared as numbers, so 1 against 2 counts as a change.
            if (!FieldsEqualNoCase(l.seriesFilter, s.seriesFilter) || l.checked != s.checked)
                return 1;
        }
    }
    for (int m = 0; m < MAX_MCU_ENTRIES; ++m) {
        const McuEntry& l = live.mcus[m];
        const McuEntry& s = saved.mcus[m];
        if (!FieldsEqualNoCase(l.series, s.series))
            return 1;
        if (l.series[0] != '\0' && !FieldsEqualNoCase(l.parts, s.parts))
            return 1;
    }
    return 0;
}

// Counts up to the first empty series; a filled row behind a gap is not reached.
int McuRowCount(const DriverConfig& config)
{
    int n = 0;
    while (n < MAX_MCU_ENTRIES && config.mcus[n].series[0] != '\0')
        ++n;
    return n;
}

int IpRowCount(const DriverConfig& config, int table)
{
    if (table < 0 || table >= MAX_MCU_ENTRIES)
        return 0;
    int n = 0;
    while (n < MAX_IP_ENTRIES && config.ipTables[table][n].name[0] != '\0')
        ++n;
    return n;
}

IpEntry* CurrentIpTable(DriverConfig& config)
{
    if (config.mcuIndex < 0 || config.mcuIndex >= MAX_MCU_ENTRIES)
        return nullptr;
    return config.ipTables[config.mcuIndex];
}

const IpEntry* CurrentIpTable(const DriverConfig& config)
{
    if (config.mcuIndex < 0 || config.mcuIndex >= MAX_MCU_ENTRIES)
        return nullptr;
    return config.ipTables[config.mcuIndex];
}

// An mcuIndex outside the tables gives 0 here and null from CurrentIpTable, so a loop over this
// count never touches the null table.
int CurrentIpRowCount(const DriverConfig& config)
{
    return IpRowCount(config, config.mcuIndex);
}

std::vector<std::string> GetMcuPartsList(const DriverConfig& config)
{
    std::vector<std::string> list;
    for (int m = 0; m < McuRowCount(config); ++m)
        list.emplace_back(config.mcus[m].parts);
    return list;
}
