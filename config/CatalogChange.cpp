/*
 * Changes the catalog in a DriverConfig: removes, renames and reassigns IPs, and adds, removes or
 * relabels series. Row n of config.mcus and table n of config.ipTables belong together, so adding
 * or removing a series shifts both arrays in step. The functions that change the config make all
 * their checks before their first write, so false means it is as it was. RenameIp and RemoveSeries
 * also note what they did in CatalogFileEdits, and ApplyCatalogFileEdits repeats those notes, in
 * order, on the ini document.
 */
#include "config/CatalogChange.h"

#include <cstring>
#include <memory>

#include "config/SelectionRules.h"
#include "ini/IniFile.h"
#include "platform/Text.h"

namespace {

const char kIpSectionPrefix[] = "IP_list_";

bool IsAllSeries(std::string_view series)
{
    return EqualNoCase(series, "ALL");
}

std::string Shown(std::string_view text)
{
    return ShownText(std::string(text));
}

// A series code goes into a key name, a section name and series lists
// (cut at ';'): letters, digits, '_', '-' and '.', starting with a letter
// or digit.
bool IsSeriesCode(std::string_view code)
{
    if (code.empty())
        return false;
    for (size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        // Punctuation is refused in first place only: "A-1" passes and "-A1" does not. A ';' is
        // refused anywhere, since SeriesTokens would cut the code in two there.
        if (!alnum && (i == 0 || (c != '_' && c != '-' && c != '.')))
            return false;
    }
    return true;
}

std::string KnownSeries(const DriverConfig& config)
{
    std::string known;
    for (int m = 0; m < McuRowCount(config); ++m) {
        // The separator depends on the text so far, not on m, because ALL is skipped and may be
        // the first row.
        if (!IsAllSeries(config.mcus[m].series))
            known += (known.empty() ? "" : ", ") + std::string(config.mcus[m].series);
    }
    return known;
}

std::string UnknownSeries(const DriverConfig& config, const std::string& series)
{
    return Shown(series) + ": unknown MCU series (known: " + KnownSeries(config) + ")";
}

// Compares names without regard to case and returns the first match. The table must be a valid row
// of config.mcus.
int FindIp(const DriverConfig& config, int table, std::string_view name)
{
    const int rows = IpRowCount(config, table);
    for (int i = 0; i < rows; ++i) {
        if (EqualNoCase(config.ipTables[table][i].name, name))
            return i;
    }
    return -1;
}

// The rows of the IP, as (table, row), in table order.
std::vector<std::pair<int, int>> IpRows(const DriverConfig& config, std::string_view name)
{
    // Holds at most one row per table, since FindIp stops at its first match. The indexes are good
    // only until rows of that table or the tables themselves are moved.
    std::vector<std::pair<int, int>> rows;
    for (int t = 0; t < McuRowCount(config); ++t) {
        const int i = FindIp(config, t, name);
        if (i >= 0)
            rows.emplace_back(t, i);
    }
    return rows;
}

// The pointer returned points into notHeld and lives no longer than that vector's elements.
const ConfigNotHeld* FindNotHeld(const std::vector<ConfigNotHeld>& notHeld, std::string_view name)
{
    for (const ConfigNotHeld& item : notHeld) {
        if (EqualNoCase(item.name, name))
            return &item;
    }
    return nullptr;
}

std::string NoSuchIp(const std::string& name, const std::vector<ConfigNotHeld>& notHeld)
{
    // An IP the file lists but the record has no place for gets its own message, since "no such
    // IP" would contradict what the user sees in the file.
    if (const ConfigNotHeld* item = FindNotHeld(notHeld, name))
        return Shown(name) + ": listed for series " + Shown(item->series) +
               " in the configuration file, but ravel_tool cannot hold it (see the warning above); change its line "
               "there by hand";
    return Shown(name) + ": no such IP in the configuration";
}

// Whether the file holds IPs of the table's series beyond the record's
// capacity: a save of a shorter list would take the first of them for lines
// the record dropped.
bool ListBeyondCapacity(const DriverConfig& config, int table, const std::vector<ConfigNotHeld>& notHeld)
{
    if (IpRowCount(config, table) < MAX_IP_ENTRIES)
        return false;
    for (const ConfigNotHeld& item : notHeld) {
        // An item named like its own series is not counted as an IP of the list.
        if (EqualNoCase(item.series, config.mcus[table].series) && !EqualNoCase(item.name, item.series))
            return true;
    }
    return false;
}

// The codes of a series list, without blanks around them or empty pieces.
std::vector<std::string> SeriesTokens(std::string_view list)
{
    std::vector<std::string> tokens;
    size_t start = 0;
    // With <= the loop also takes the piece after a final ';', which is empty and dropped. For " A
    // ;;B" the result is "A" and "B"; an empty list gives no tokens.
    while (start <= list.size()) {
        size_t end = list.find(';', start);
        if (end == std::string_view::npos)
            end = list.size();
        std::string_view piece = list.substr(start, end - start);
        while (!piece.empty() && (piece.front() == ' ' || piece.front() == '\t'))
            piece.remove_prefix(1);
        while (!piece.empty() && (piece.back() == ' ' || piece.back() == '\t'))
            piece.remove_suffix(1);
        if (!piece.empty())
            tokens.emplace_back(piece);
        start = end + 1;
    }
    return tokens;
}

std::string JoinTokens(const std::vector<std::string>& tokens)
{
    std::string text;
    for (const std::string& token : tokens)
        text += (text.empty() ? "" : ";") + token;
    return text;
}

// Compares whole codes without regard to case, so "AB" is not found in a list that holds only
// "AB1".
bool HasToken(const std::vector<std::string>& tokens, std::string_view code)
{
    for (const std::string& token : tokens) {
        if (EqualNoCase(token, code))
            return true;
    }
    return false;
}

std::string ListTooLong(const std::string& name, const std::string& list)
{
    // The limit shown is one less than TEXT_SIZE, as the field also holds the terminating zero.
    return Shown(name) + ": its series list would be " + LengthText(list) + " (" + Shown(list) +
           "), longer than the " + std::to_string(TEXT_SIZE - 1) + " a series list can have";
}

bool CheckParts(const std::string& series, const std::string& parts, std::string* error)
{
    std::string why;
    // Blanks and semicolons alone name no part, so " ; " counts as empty.
    if (parts.find_first_not_of(" \t;") == std::string::npos)
        why = "empty parts text (it names the series' parts, such as \"KQ4410;KQ4460\")";
    else if (!FitsField(parts, TEXT_SIZE))
        why = parts.find('\0') != std::string::npos
                  ? "the parts text has a zero byte"
                  : "a parts text of " + LengthText(parts) + ", longer than the " + std::to_string(TEXT_SIZE - 1) +
                        " a parts text can have";
    else {
        // Tabs pass. The cast matters where char is signed: bytes of UTF-8 text from 0x80 up would
        // be negative there and be taken for control characters.
        for (const char c : parts) {
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t') {
                why = "the parts text holds a line break or control character";
                break;
            }
        }
    }
    // An empty why means that no check objected.
    if (why.empty())
        return true;
    if (error)
        *error = Shown(series) + ": " + why;
    return false;
}

void Fail(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
}

// A series the change names: its row, or -1 after an error. ALL is refused
// with allText after the name.
int FindSeries(const DriverConfig& config, const std::string& series, const char* allText, std::string* error)
{
    if (series.empty()) {
        Fail(error, "empty series name");
        return -1;
    }
    // The match is turned into a row first, and the ALL test below then looks at the name stored
    // in that row, which is also the spelling its message shows.
    const int m = FindMcuBySeries(config, series.c_str());
    if (m < 0) {
        Fail(error, UnknownSeries(config, series));
        return -1;
    }
    if (IsAllSeries(config.mcus[m].series)) {
        Fail(error, std::string(config.mcus[m].series) + ": " + allText);
        return -1;
    }
    return m;
}

// Every IP the catalog knows, each once: the ALL list's, then those of the
// other lists that it lacks, in their order.
std::vector<IpEntry> CatalogIps(const DriverConfig& config)
{
    std::vector<IpEntry> ips;
    std::vector<int> order;
    const int rows = McuRowCount(config);
    for (int t = 0; t < rows; ++t) {
        // ALL goes to the front wherever its row stands, so its copy of an IP is the one kept.
        if (IsAllSeries(config.mcus[t].series))
            order.insert(order.begin(), t);
        else
            order.push_back(t);
    }
    for (int t : order) {
        for (int i = 0; i < IpRowCount(config, t); ++i) {
            const IpEntry& row = config.ipTables[t][i];
            // The first row seen for a name wins, with all its fields. If ALL holds X and Y and
            // another list holds Y and Z, the result is X, Y, Z, with Y as ALL has it.
            bool seen = false;
            for (const IpEntry& ip : ips)
                seen = seen || EqualNoCase(ip.name, row.name);
            if (!seen)
                ips.push_back(row);
        }
    }
    return ips;
}

void RemoveRow(IpEntry* table, int rows, int row)
{
    // The count in rows is the one before the removal. With 5 rows and row 1 removed, rows 2 to 4
    // move to 1 to 3, and row 4 is then cleared so that it does not remain as a second copy. The
    // ranges overlap, which memmove allows and memcpy does not.
    std::memmove(&table[row], &table[row + 1], static_cast<size_t>(rows - row - 1) * sizeof table[0]);
    std::memset(&table[rows - 1], 0, sizeof table[0]);
}

}  // namespace

void ApplyCatalogFileEdits(CIniFile& doc, const DriverConfig& config, const CatalogFileEdits& edits)
{
    // Renames are applied in the order they were made, so A to B followed by B to C ends at C. The
    // sections visited are those of the series the config holds now.
    for (const auto& [from, to] : edits.renamedIps) {
        for (int t = 0; t < McuRowCount(config); ++t) {
            CIniSection* section = doc.Section(doc.FindSection(kIpSectionPrefix + std::string(config.mcus[t].series)));
            // A series may have no section in the document, or a section without this IP; both are
            // passed over.
            const int k = section ? section->FindKey(from) : -1;
            // Only the key's name is replaced, so its place in the section and its value stay as
            // they are.
            if (k >= 0)
                section->m_keyNames[static_cast<size_t>(k)] = to;
        }
    }
    // A series has two places in the file, its key in [MCU] and its IP list section. If the
    // section stayed behind, it would be a list that no series owns, the kind AddSeries refuses to
    // take over when it is named in keptLists.
    for (const std::string& series : edits.removedSeries) {
        if (CIniSection* mcu = doc.Section(doc.FindSection("MCU")))
            mcu->RemoveKey(mcu->FindKey(series));
        doc.RemoveSection(doc.FindSection(kIpSectionPrefix + series));
    }
}

bool RemoveIp(DriverConfig& config, const std::string& name, const std::vector<ConfigNotHeld>& notHeld,
              std::string* error)
{
    const std::vector<std::pair<int, int>> rows = IpRows(config, name);
    if (rows.empty()) {
        Fail(error, NoSuchIp(name, notHeld));
        return false;
    }
    // Every list is checked before any row goes, so a refusal for the third series does not leave
    // the IP already missing from the first two.
    for (const auto& [t, i] : rows) {
        const std::string series = config.mcus[t].series;
        if (IpRowCount(config, t) == 1) {
            Fail(error, Shown(name) + ": the only IP of the list of series " + series +
                            ", which would be empty (an empty list is read as the built-in catalog)");
            return false;
        }
        if (ListBeyondCapacity(config, t, notHeld)) {
            Fail(error, Shown(name) + ": the list of series " + series + " in the configuration file holds more than the " +
                            std::to_string(MAX_IP_ENTRIES) +
                            " IPs ravel_tool can hold, and a save without it would drop the first of the others; "
                            "remove its lines there by hand");
            return false;
        }
    }
    // Removing a row shifts only later rows of its own table, and rows holds one row per table, so
    // the remaining pairs stay correct.
    for (const auto& [t, i] : rows)
        RemoveRow(config.ipTables[t], IpRowCount(config, t), i);
    NormalizeConfig(config);
    return true;
}

bool RenameIp(DriverConfig& config, const std::string& from, const std::string& to,
              const std::vector<ConfigNotHeld>& notHeld, CatalogFileEdits* edits, std::string* error)
{
    const std::vector<std::pair<int, int>> rows = IpRows(config, from);
    if (rows.empty()) {
        Fail(error, NoSuchIp(from, notHeld));
        return false;
    }
    // Checked before anything is written, as the name is copied below into fixed fields of
    // NAME_SIZE bytes.
    if (!FitsField(to, NAME_SIZE)) {
        Fail(error, Shown(to) + ": an IP name has at most " + std::to_string(NAME_SIZE - 1) + " bytes of UTF-8; this one has " +
                        LengthText(to));
        return false;
    }
    if (!IsCIdentifier(to)) {
        Fail(error, Shown(to) + ": not a C identifier (a letter or '_', then letters, digits and '_'), which an IP "
                                 "name must be to be generated");
        return false;
    }
    // A change of case alone, such as "gpio" to "GPIO", skips these checks: the lookup ignores
    // case and would report the IP as taken by itself.
    if (!EqualNoCase(from, to)) {
        const std::vector<std::pair<int, int>> taken = IpRows(config, to);
        if (!taken.empty()) {
            Fail(error, Shown(to) + ": already an IP of the configuration (in the list of series " +
                            std::string(config.mcus[taken.front().first].series) + ")");
            return false;
        }
        // The new name may also be in use by an IP that the file lists but the config does not
        // hold, which IpRows cannot see.
        if (const ConfigNotHeld* item = FindNotHeld(notHeld, to)) {
            Fail(error, Shown(to) + ": already listed for series " + Shown(item->series) +
                            " in the configuration file (beyond what ravel_tool can hold; see the warning above)");
            return false;
        }
    }
    // This comparison minds case, so a change of case alone still goes on. When the name is the
    // same already, the call succeeds and notes no edit.
    if (std::strcmp(config.ipTables[rows.front().first][rows.front().second].name, to.c_str()) == 0)
        return true;
    // The name changes in every list that has the IP, since the lists are linked by name alone.
    for (const auto& [t, i] : rows)
        CopyText(config.ipTables[t][i].name, to);
    if (edits)
        edits->renamedIps.emplace_back(from, to);
    return true;
}

bool SetIpSeries(DriverConfig& config, const std::string& name, const std::vector<std::string>& series,
                 SeriesListChange how, std::string* error)
{
    const std::vector<std::pair<int, int>> rows = IpRows(config, name);
    if (rows.empty()) {
        Fail(error, NoSuchIp(name, {}));
        return false;
    }
    // The codes as [MCU] spells them.
    std::vector<std::string> codes;
    for (const std::string& code : series) {
        const int m = FindSeries(config, code, "every IP is available on ALL, which no series list names", error);
        if (m < 0)
            return false;
        // The code is stored in the spelling of its row, and a code given twice, even in another
        // case, is taken once.
        if (!HasToken(codes, code))
            codes.emplace_back(config.mcus[m].series);
    }
    // The ALL list's row stands for them all (they should agree).
    std::pair<int, int> base = rows.front();
    // The old list is read from a single row. Without an ALL row that has the IP, the first row
    // found serves instead.
    for (const auto& row : rows) {
        if (IsAllSeries(config.mcus[row.first].series))
            base = row;
    }
    const std::vector<std::string> now = SeriesTokens(config.ipTables[base.first][base.second].seriesFilter);
    std::vector<std::string> tokens;
    // With "A;B" as the list now, Set to C gives "C", Add of B and C gives "A;B;C", and the
    // remaining case with B gives "A". Set with no codes gives an empty list.
    if (how == SeriesListChange::Set) {
        tokens = codes;
    } else if (how == SeriesListChange::Add) {
        tokens = now;
        for (const std::string& code : codes) {
            if (!HasToken(tokens, code))
                tokens.push_back(code);
        }
    } else {
        for (const std::string& token : now) {
            if (!HasToken(codes, token))
                tokens.push_back(token);
        }
    }
    const std::string list = JoinTokens(tokens);
    if (!FitsField(list, TEXT_SIZE)) {
        Fail(error, ListTooLong(name, list));
        return false;
    }
    // All rows get the same text, so lists that differed before agree afterwards.
    for (const auto& [t, i] : rows)
        CopyText(config.ipTables[t][i].seriesFilter, list);
    NormalizeConfig(config);
    return true;
}

bool AddSeries(DriverConfig& config, const std::string& series, const std::string& parts, const std::string& like,
               const std::vector<std::string>& keptLists, std::string* error)
{
    if (!IsSeriesCode(series)) {
        // An empty code is shown as a pair of quotes, so that the message does not begin with a
        // bare colon.
        Fail(error, (series.empty() ? std::string("\"\"") : Shown(series)) +
                        ": not a series code (letters, digits, '_', '-' and '.', starting with a letter or digit)");
        return false;
    }
    if (!FitsField(series, NAME_SIZE)) {
        Fail(error, Shown(series) + ": a series code has at most " + std::to_string(NAME_SIZE - 1) +
                        " characters; this one has " + LengthText(series));
        return false;
    }
    // This is the count before the new row is added, and it keeps that meaning to the end of the
    // function.
    const int rows = McuRowCount(config);
    const int existing = FindMcuBySeries(config, series.c_str());
    if (existing >= 0) {
        Fail(error, Shown(series) + (IsAllSeries(series) ? ": the list of every IP, which the configuration always has"
                                                          : ": already a series of the configuration"));
        return false;
    }
    // Availability finds a code anywhere in a series list, so no code may
    // be part of another.
    for (int m = 0; m < rows; ++m) {
        const std::string other = config.mcus[m].series;
        if (IsAllSeries(other))
            continue;
        // Both directions matter. With "AB12" present, adding "AB1" is refused because lists
        // naming AB12 would match it too; with "AB1" present, adding "AB12" is refused because
        // lists naming AB12 would match AB1.
        const bool inOther = other.find(series) != std::string::npos;
        if (inOther || series.find(other) != std::string::npos) {
            const std::string longer = inOther ? other : series;
            const std::string shorter = inOther ? series : other;
            Fail(error, Shown(series) + (inOther ? ": part of the code of series " : ": holds the code of series ") +
                            Shown(other) + ", and an IP whose series list names " + Shown(longer) +
                            " would be available on " + Shown(shorter) + " too (a code counts wherever a series "
                            "list holds it)");
            return false;
        }
    }
    for (int t = 0; t < rows; ++t) {
        for (int i = 0; i < IpRowCount(config, t); ++i) {
            // Series lists can name codes that have no row in [MCU], which the loop above does not
            // see. A token equal to the new code is accepted: that IP already names the series.
            for (const std::string& token : SeriesTokens(config.ipTables[t][i].seriesFilter)) {
                if (token != series && token.find(series) != std::string::npos) {
                    Fail(error, Shown(series) + ": part of " + Shown(token) + " in the series list of IP " +
                                    Shown(config.ipTables[t][i].name) + ", which would be available on " +
                                    Shown(series) + " too (a code counts wherever a series list holds it)");
                    return false;
                }
            }
        }
    }
    for (const std::string& kept : keptLists) {
        if (EqualNoCase(kept, series)) {
            Fail(error, Shown(series) + ": the configuration file keeps an IP list for it, [" + kIpSectionPrefix +
                            Shown(kept) + "], which no series of [MCU] owns; to take that list as it stands, add the "
                            "line " + Shown(series) + "=\"<parts>\" to [MCU] by hand, or remove the section first");
            return false;
        }
    }
    if (!CheckParts(series, parts, error))
        return false;
    // The insertion below moves rows up by one place, so one must be free. The count includes ALL.
    if (rows >= MAX_MCU_ENTRIES) {
        Fail(error, Shown(series) + ": the configuration holds " + std::to_string(rows) +
                        " series (with ALL), the most ravel_tool can hold");
        return false;
    }

    // The new table is built apart from the config, so the checks that follow can still refuse
    // without undoing anything. make_unique zeroes the array.
    auto list = std::make_unique<IpEntry[]>(MAX_IP_ENTRIES);
    int count = 0;
    std::vector<std::string> extended;  // IPs whose series lists gain the new code
    // With a series to follow, the new one gets a copy of that series' table, and the IPs
    // available there are noted so that their series lists gain the new code. Otherwise it gets
    // every IP of the catalog, and no series list changes.
    if (!like.empty()) {
        const int source = FindMcuBySeries(config, like.c_str());
        if (source < 0) {
            Fail(error, "--like: " + UnknownSeries(config, like));
            return false;
        }
        count = IpRowCount(config, source);
        for (int i = 0; i < count; ++i) {
            list[static_cast<size_t>(i)] = config.ipTables[source][i];
            if (config.ipTables[source][i].available != 0)
                extended.emplace_back(config.ipTables[source][i].name);
        }
    } else {
        const std::vector<IpEntry> ips = CatalogIps(config);
        // The lists together can hold more different IPs than one table has room for, although
        // each of them fits.
        if (ips.size() > static_cast<size_t>(MAX_IP_ENTRIES)) {
            Fail(error, Shown(series) + ": the lists hold " + std::to_string(ips.size()) + " IPs, more than the " +
                            std::to_string(MAX_IP_ENTRIES) + " a list can hold; add it --like another series");
            return false;
        }
        for (const IpEntry& ip : ips)
            list[static_cast<size_t>(count++)] = ip;
    }
    // Every row of an extended IP gains the code (a list that names it
    // already stays); checked first, for all.
    auto withCode = [&](const IpEntry& row) {
        // For a new code C, an empty list becomes "C", "A;B" becomes "A;B;C", and a list that has
        // C already is returned unchanged.
        const std::string filter = row.seriesFilter;
        if (HasToken(SeriesTokens(filter), series))
            return filter;
        return filter.empty() ? series : filter + ";" + series;
    };
    for (const std::string& name : extended) {
        // The rows of one IP may carry different lists, so the length is checked for each row and
        // not just for one.
        for (const auto& [t, i] : IpRows(config, name)) {
            const std::string longer = withCode(config.ipTables[t][i]);
            if (!FitsField(longer, TEXT_SIZE)) {
                Fail(error, ListTooLong(name, longer));
                return false;
            }
        }
    }
    for (const std::string& name : extended) {
        for (const auto& [t, i] : IpRows(config, name))
            CopyText(config.ipTables[t][i].seriesFilter, withCode(config.ipTables[t][i]));
        // The rows in list were copied before the code was added, so they need the same change, or
        // the new series' own table would lack its code.
        for (int i = 0; i < count; ++i) {
            IpEntry& row = list[static_cast<size_t>(i)];
            if (EqualNoCase(row.name, name))
                CopyText(row.seriesFilter, withCode(row));
        }
    }

    // Before the ALL row, which the load appends after the file's series.
    const int at = rows > 0 && IsAllSeries(config.mcus[rows - 1].series) ? rows - 1 : rows;
    std::memmove(&config.mcus[at + 1], &config.mcus[at], static_cast<size_t>(rows - at) * sizeof config.mcus[0]);
    std::memmove(&config.ipTables[at + 1], &config.ipTables[at],
                 static_cast<size_t>(rows - at) * sizeof config.ipTables[0]);
    // After the move, the slot still holds the old content of the ALL row. Clearing it keeps ALL's
    // IPs from remaining behind a shorter new table.
    std::memset(&config.mcus[at], 0, sizeof config.mcus[0]);
    std::memset(&config.ipTables[at], 0, sizeof config.ipTables[0]);
    CopyText(config.mcus[at].series, series);
    CopyText(config.mcus[at].parts, parts);
    for (int i = 0; i < count; ++i)
        config.ipTables[at][i] = list[static_cast<size_t>(i)];
    // Keeps the selection on the same series when its row moved up: with at 2, an index of 2
    // becomes 3, while 1 stays.
    if (config.mcuIndex >= at)
        ++config.mcuIndex;
    NormalizeConfig(config);
    return true;
}

bool RemoveSeries(DriverConfig& config, const std::string& series, CatalogFileEdits* edits, std::string* error)
{
    const int m = FindSeries(config, series, "the list of every IP, which the configuration always has", error);
    if (m < 0)
        return false;
    const int rows = McuRowCount(config);
    int others = 0;
    // Neither the series to be removed nor ALL counts, so a config of one series and ALL is
    // refused.
    for (int r = 0; r < rows; ++r)
        others += r != m && !IsAllSeries(config.mcus[r].series) ? 1 : 0;
    if (others == 0) {
        Fail(error, std::string(config.mcus[m].series) + ": the only series of the configuration, which needs one");
        return false;
    }
    // A copy is needed, because after the rows move config.mcus[m] holds the next series.
    const std::string code = config.mcus[m].series;
    // The code is taken out of every IP's list in every table, so no list goes on naming a series
    // that is gone.
    for (int t = 0; t < rows; ++t) {
        for (int i = 0; i < IpRowCount(config, t); ++i) {
            IpEntry& row = config.ipTables[t][i];
            const std::vector<std::string> tokens = SeriesTokens(row.seriesFilter);
            // A list without the code keeps its text exactly; only the others are taken apart and
            // joined again.
            if (!HasToken(tokens, code))
                continue;
            std::vector<std::string> rest;
            for (const std::string& token : tokens) {
                if (!EqualNoCase(token, code))
                    rest.push_back(token);
            }
            // The result cannot be too long, as it holds fewer codes than the text it replaces.
            CopyText(row.seriesFilter, JoinTokens(rest));
        }
    }
    // With 4 rows and m 1, rows 2 and 3 move to 1 and 2, and row 3 is cleared. The names and the
    // tables must move alike, or the series would own each other's IPs.
    std::memmove(&config.mcus[m], &config.mcus[m + 1], static_cast<size_t>(rows - m - 1) * sizeof config.mcus[0]);
    std::memmove(&config.ipTables[m], &config.ipTables[m + 1],
                 static_cast<size_t>(rows - m - 1) * sizeof config.ipTables[0]);
    std::memset(&config.mcus[rows - 1], 0, sizeof config.mcus[0]);
    std::memset(&config.ipTables[rows - 1], 0, sizeof config.ipTables[0]);
    // A file of all the series the record holds had no room for ALL, which
    // a save without its row would lose for good (and with it the room that
    // keeps [MCU] lines beyond the capacity in the file).
    bool hasAll = false;
    for (int r = 0; r < rows - 1; ++r)
        hasAll = hasAll || IsAllSeries(config.mcus[r].series);
    if (!hasAll) {
        // Gathered after the removal, so an IP that only the removed series listed is not brought
        // back. The row at rows - 1 was just freed, which leaves room for ALL.
        const std::vector<IpEntry> ips = CatalogIps(config);
        CopyText(config.mcus[rows - 1].series, "ALL");
        CopyText(config.mcus[rows - 1].parts, "ALL");
        for (size_t i = 0; i < ips.size() && i < static_cast<size_t>(MAX_IP_ENTRIES); ++i)
            config.ipTables[rows - 1][i] = ips[i];
    }
    // With row 2 removed, a selection of 3 becomes 2 and one of 1 stays. If the removed series was
    // itself selected, the first row is selected instead.
    if (config.mcuIndex == m)
        SelectMcu(config, 0);
    else if (config.mcuIndex > m)
        --config.mcuIndex;
    // Notes the spelling of the config's row rather than the one the caller typed.
    if (edits)
        edits->removedSeries.push_back(code);
    NormalizeConfig(config);
    return true;
}

bool SetSeriesParts(DriverConfig& config, const std::string& series, const std::string& parts, std::string* error)
{
    const int m = FindSeries(config, series, "its parts text is not kept in the configuration file", error);
    if (m < 0)
        return false;
    // The stored spelling of the series is passed on, so the error names it as the configuration
    // does.
    if (!CheckParts(config.mcus[m].series, parts, error))
        return false;
    // CheckParts has made sure that the text fits the field. The series' code, its place and its
    // IP list are not touched.
    CopyText(config.mcus[m].parts, parts);
    return true;
}
