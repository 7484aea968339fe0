/*
 * Carries the configuration between an ini document and the DriverConfig record. ReadConfig fills
 * the record and reports what it had to leave out, WriteConfig sets the record's values in a
 * document that may hold other content, and RemoveDroppedKeys deletes the keys the record no
 * longer has. A line too long for the record's fixed fields is skipped whole on reading, and the
 * same size tests keep RemoveDroppedKeys from deleting it. The path functions turn the Path text
 * into a folder and back, counting from the folder of the configuration file.
 */
#include "config/ConfigMapping.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "config/SelectionRules.h"
#include "platform/Platform.h"

namespace {

const char kIpSectionPrefix[] = "IP_list";
// Shared by ReadConfig and WriteConfig, so that the check mark is read in the form it is written
// in.
constexpr uint32_t kBoolType = IniType(INI_BOOL, 0, 4);

// Takes whole words in any letter case; "1" or "yes" is not among them and gets a warning from
// CheckIpLine.
bool IsBooleanWord(std::string_view text)
{
    for (const char* word : {"true", "false", "t", "f"}) {
        if (EqualNoCase(text, word))
            return true;
    }
    return false;
}

void Warn(ConfigReadReport& report, const std::string& file, const CIniKey* key, const std::string& text)
{
    // Without a key, or with a key that has no line number, the warning names the file alone.
    const std::string where = key && key->m_line > 0 ? file + ":" + std::to_string(key->m_line) : file;
    report.warnings.push_back(where + ": warning: " + text);
}

// Why a text cannot go into a field as it stands (one that fits is never
// asked about). The limit is in bytes; for ASCII that is characters.
std::string WhyNotHeld(const std::string& what, const std::string& text, size_t fieldSize)
{
    // Comes first because a text with a zero byte may well be short enough, and a message about
    // its length would then be untrue.
    if (text.find('\0') != std::string::npos)
        return "has a zero byte in its " + what;
    const std::string most = std::to_string(fieldSize - 1);
    // As many characters as bytes means that each character takes one byte, so the limit can be
    // given in characters.
    const bool ascii = Utf8Length(text) == text.size();
    return "has a " + what + " of " + LengthText(text) + ", longer than the " + most +
           (ascii ? " characters" : " bytes of UTF-8") + " a " + what + " can have";
}

// A series or IP line left out because the record cannot hold it as it stands.
void NotHeld(ConfigReadReport& report, const std::string& file, const CIniKey* key, const std::string& series,
             const std::string& name, const std::string& text)
{
    Warn(report, file, key, text + "; it is left out, and kept in the file as it stands");
    // Relies on Warn having just added its line: back() is that warning, with the file and line
    // number in front.
    report.notHeld.push_back({series, name, report.warnings.back()});
}

// An IP line that is read all the same but is probably not what was meant.
void CheckIpLine(ConfigReadReport& report, const std::string& file, const std::string& section, const std::string& name,
                 const CIniKey* key)
{
    if (!IsCIdentifier(name)) {
        const bool commentLike = name[0] == ';' || name[0] == '#';
        Warn(report, file, key,
             "\"" + ShownText(name) + "\" in [" + ShownText(section) + "] is not a C identifier, yet is read as an IP" +
                 (commentLike ? " (the file format has no comment lines)" : ""));
    }
    // A key without values is treated as having an empty one, which is no boolean word and so is
    // warned about.
    const std::string value = key && !key->m_values.empty() ? key->m_values[0] : std::string();
    if (!IsBooleanWord(value))
        Warn(report, file, key,
             "\"" + ShownText(name) + "\" in [" + ShownText(section) + "]: \"" + ShownText(value) +
                 "\" is not true or false; read as false");
}

std::string IpSectionName(const char* series)
{
    // An empty series gives the bare prefix "IP_list_", which ReadConfig uses to recognize such
    // sections.
    return std::string(kIpSectionPrefix) + "_" + series;
}

// Whether a Path text has its separators as a POSIX system writes them
// ("./lib", "../lib", "/opt/lib"), rather than as Windows does (.\lib).
bool WrittenWithSlashes(std::string_view text)
{
    // A bare "lib" gives false as well: only a leading dot step or slash tells that the text is in
    // POSIX style.
    return text == "." || text == ".." || text.rfind("./", 0) == 0 || text.rfind("../", 0) == 0 ||
           text.rfind('/', 0) == 0;
}

bool SameFolderText(const std::string& a, const std::string& b)
{
    std::string x = NormalizePath(a);
    std::string y = NormalizePath(b);
    // Stops at one character, so that the root "/" is not trimmed to nothing.
    while (x.size() > 1 && EndsWithSeparator(x))
        x.pop_back();
    while (y.size() > 1 && EndsWithSeparator(y))
        y.pop_back();
    return x == y;
}

std::string FolderOfReading(const std::string& base, const std::string& text)
{
    // An absolute text does not depend on the base folder.
    return IsAbsolutePath(text) ? ResolveDotSteps(text) : ResolvePath(base, text);
}

}  // namespace

std::string PathBaseFolder(const std::string& file)
{
    // The folder as given while the file the system opens is in it (the
    // file itself, or a link to one beside it): the text the user knows.
    const std::string final = FinalPath(file);
    const std::string given = RemoveLastComponent(file);
    const std::string real = RemoveLastComponent(final);
    // For /a/x.ini linking to /b/x.ini the base is /b; linking to /a/y.ini, it stays /a.
    return final == file || SamePlace(given, real) ? given : real;
}

// A backslash can be read in two ways where the system does not treat it as a separator, so both
// readings are made and the folders on disk decide between them. When it returns false, `folder`
// is left unassigned.
bool FolderOfPathText(const std::string& file, const std::string& text, std::string& folder, std::string* why)
{
    const std::string base = PathBaseFolder(file);
    const std::string asWritten = FolderOfReading(base, text);
    // Only one reading exists here, so the disk is not asked and the folder need not exist.
    if (IsPathSeparator('\\') || text.find('\\') == std::string::npos) {
        folder = asWritten;
        return true;
    }
    std::string slashes = text;
    std::replace(slashes.begin(), slashes.end(), '\\', '/');
    const std::string asWindows = FolderOfReading(base, slashes);
    const bool writtenThere = IsDirectory(asWritten);
    const bool windowsThere = IsDirectory(asWindows);
    // Two existing folders are a conflict only if they are different places; when one is a link to
    // the other, either reading will do.
    if (writtenThere && windowsThere && !SamePlace(asWritten, asWindows)) {
        if (why) {
            *why = "names two folders: " + asWritten + " (with the backslash a letter of the name) and " + asWindows +
                   " (with the backslash a separator, as Windows writes it); rename one of them, or set another "
                   "folder";
        }
        return false;
    }
    // With neither folder on disk, the style of the text decides: "./a\b" keeps the backslash as
    // part of the name, while "..\lib" is read as "../lib".
    if (writtenThere)
        folder = asWritten;
    else if (windowsThere)
        folder = asWindows;
    else
        folder = WrittenWithSlashes(text) ? asWritten : asWindows;
    return true;
}

std::string PathTextOfFolder(const std::string& file, const std::string& folder)
{
    const std::string base = PathBaseFolder(file);
    std::string text = RelativePath(base, folder);
    // A ".." from a folder reached through a link leads up from the link's
    // target: then the steps are counted from there.
    if (!text.empty() && !SameFolderText(ResolvePath(base, text), folder))
        text = RelativePath(FinalPath(base), folder);
    // Without a relative text, the folder is written as it was given.
    if (text.empty())
        text = folder;
    if (EndsWithSeparator(text))
        text.pop_back();
    return text;
}

// Tries out a save and the load after it without touching the document: the folder is turned into
// its Path text, and that text is read again by the rules of FolderOfPathText.
bool PathTextReadsBack(const std::string& file, const std::string& folder, std::string* why)
{
    const std::string text = PathTextOfFolder(file, folder);
    // Without a backslash to interpret, the text has a single reading and there is nothing to
    // compare.
    if (IsPathSeparator('\\') || text.find('\\') == std::string::npos)
        return true;
    std::string readBack;
    std::string cause;
    // Both readings of the text exist as different folders, so a later load would refuse this
    // Path.
    if (!FolderOfPathText(file, text, readBack, &cause)) {
        if (why)
            *why = file + ": the folder would be saved as Path \"" + text + "\", which " + cause;
        return false;
    }
    // Agreement by place or by text is enough. The case that fails is a text like "a\b" that is
    // read back as "a/b", another folder.
    if (SamePlace(readBack, folder) || SameFolderText(readBack, folder))
        return true;
    if (why) {
        *why = file + ": the folder " + folder + " would be saved as Path \"" + text + "\", which is read back as " +
               readBack + " (with the backslash a separator, as Windows writes it)";
    }
    return false;
}

// The order of the steps matters. The [MCU] rows and the ALL row come before the IP lists, because
// a row's index selects its IP table, and the search for lists without a series comes last,
// because it looks each name up in the finished rows.
void ReadConfig(const CIniFile& doc, const std::string& file, DriverConfig& config, ConfigReadReport& report)
{
    // Both outputs start out cleared, so nothing of an earlier load remains when a value is
    // missing or refused.
    report = ConfigReadReport();
    ClearConfig(config);
    std::string text;
    std::string name;

    doc.GetQuotedString("Config", "Path", 0, text);
    // An empty or missing Path is not reported as a problem; the folder stays as ClearConfig left
    // it.
    if (!text.empty()) {
        std::string folder;
        std::string why;
        if (!FolderOfPathText(file, text, folder, &why)) {
            report.problem = file + ": Path \"" + text + "\" " + why;
            report.folderUnread = true;
        } else if (!SetConfigFolder(config, folder, &why)) {
            // The reason starts with the folder, which repeats a long path once more.
            if (why.compare(0, folder.size() + 2, folder + ": ") == 0)
                why.erase(0, folder.size() + 2);
            report.problem = file + ": Path \"" + ShownText(text) + "\" cannot be used: " + why;
            report.folderUnread = true;
        }
    }

    doc.GetQuotedString("Config", "MCU", 0, text);
    // A name that does not fit is not cut, as the shortened text could match another series;
    // mcuName keeps its cleared value.
    if (FitsField(text, sizeof config.mcuName)) {
        CopyText(config.mcuName, text);
    } else {
        const CIniSection* section = doc.Section(doc.FindSection("Config"));
        Warn(report, file, section ? section->Key(section->FindKey("MCU")) : nullptr,
             "MCU \"" + ShownText(text) + "\" in [Config] " + WhyNotHeld("name", text, NAME_SIZE) +
                 ", so it names no series; the first series is made current");
    }

    // Rows are taken as they stand or not at all: a cut name would be
    // another series or IP (and two cut alike would become one).
    const CIniSection* mcuKeys = doc.Section(doc.FindSection("MCU"));
    // Counts the rows taken, while k counts the keys of the section, so a line left out makes no
    // gap in the table.
    int rows = 0;
    for (int k = 0; mcuKeys && mcuKeys->GetKeyName(k, name); ++k) {
        const CIniKey* key = mcuKeys->Key(k);
        doc.GetQuotedString("MCU", name, 0, text);
        std::string why;
        // The limit applies to rows taken, not to lines seen: with room for 16, a file of 17
        // series of which one has too long a name still gets the other 16 in.
        if (rows >= MAX_MCU_ENTRIES)
            why = "is beyond the " + std::to_string(MAX_MCU_ENTRIES) + " series ravel_tool can hold";
        else if (!FitsField(name, NAME_SIZE))
            why = WhyNotHeld("name", name, NAME_SIZE);
        else if (!FitsField(text, TEXT_SIZE))
            why = WhyNotHeld("parts text", text, TEXT_SIZE);
        if (!why.empty()) {
            NotHeld(report, file, key, name, name, "series \"" + ShownText(name) + "\" in [MCU] " + why);
            continue;
        }
        McuEntry& row = config.mcus[rows++];
        CopyText(row.series, name);
        CopyText(row.parts, text);
    }
    // The ALL row takes a slot like any series, so when the keys of [MCU] fill the table there is
    // none.
    if (rows < MAX_MCU_ENTRIES) {
        CopyText(config.mcus[rows].series, "ALL");
        CopyText(config.mcus[rows].parts, "ALL");
    }

    report.hasConfigSection = doc.FindSection("Config") >= 0;
    std::vector<int> checkedSections;
    // Counted after ALL was appended, so that its IP list is read by the same loop.
    const int mcuRows = McuRowCount(config);
    for (int t = 0; t < mcuRows; ++t) {
        const std::string section = IpSectionName(config.mcus[t].series);
        // Two rows can name one section ("ALL" appended and an [MCU] key all): its lines are checked once.
        const int sectionIndex = doc.FindSection(section);
        const bool check = std::find(checkedSections.begin(), checkedSections.end(), sectionIndex) == checkedSections.end();
        checkedSections.push_back(sectionIndex);
        const CIniSection* keys = doc.Section(sectionIndex);
        // Warnings show the section's name as the file spells it, which may differ from the series
        // in letter case.
        const std::string where = keys ? doc.m_sectionNames[static_cast<size_t>(sectionIndex)] : section;
        int used = 0;
        for (int k = 0; keys && keys->GetKeyName(k, name); ++k) {
            const CIniKey* key = keys->Key(k);
            // In an IP line value 0 is the check mark and value 1 the series list.
            doc.GetQuotedString(section, name, 1, text);
            std::string why;
            if (used >= MAX_IP_ENTRIES)
                why = "is beyond the " + std::to_string(MAX_IP_ENTRIES) + " IPs a series can hold";
            else if (!FitsField(name, NAME_SIZE))
                why = WhyNotHeld("name", name, NAME_SIZE);
            else if (!FitsField(text, TEXT_SIZE))
                why = WhyNotHeld("series list", text, TEXT_SIZE);
            // On a second pass over the same section the line is skipped again, but not reported
            // again, so notHeld has it once.
            if (!why.empty()) {
                if (check)
                    NotHeld(report, file, key, config.mcus[t].series, name,
                            "IP \"" + ShownText(name) + "\" in [" + ShownText(where) + "] " + why);
                continue;
            }
            // Grows only when a table gets a row. Tables without rows before it become empty
            // entries, and those after the last one with rows have no entry at all, so the size
            // must be checked before indexing by table.
            report.ipKeyLines.resize(static_cast<size_t>(t) + 1);
            // Added together with used++ below, which keeps the entry's position equal to the
            // row's index.
            report.ipKeyLines[static_cast<size_t>(t)].push_back(key ? key->m_line : 0);
            IpEntry& row = config.ipTables[t][used++];
            CopyText(row.name, name);
            doc.GetValue(section, name, 0, &row.checked, sizeof row.checked, kBoolType);
            CopyText(row.seriesFilter, text);
            if (check)
                CheckIpLine(report, file, where, name, key);
        }
    }
    const std::string prefix = IpSectionName("");
    for (const std::string& section : doc.m_sectionNames) {
        // The name must be longer than the prefix, so a section called just "IP_list_" is passed
        // over. "IP_list_X1" gives the series "X1".
        if (section.size() <= prefix.size() || !EqualNoCase(std::string_view(section).substr(0, prefix.size()), prefix))
            continue;
        const std::string series = section.substr(prefix.size());
        if (FindMcuBySeries(config, series.c_str()) < 0)
            report.keptLists.push_back(series);
    }
}

// Sets and adds values but deletes nothing, so other sections and keys of the document stay. Keys
// whose rows have left the record are the business of RemoveDroppedKeys.
void WriteConfig(CIniFile& doc, const DriverConfig& config, const std::string& file,
                 const ConfigInformation& information)
{
    CIniSection& section = *doc.Section(doc.FindOrAddSection("Information"));
    section.SetValue("Version", 0, information.version.data(), information.version.size(), INI_STRING);
    doc.SetQuotedString("Information", "Execution", 0, information.execution);
    doc.SetQuotedString("Information", "Company", 0, information.company);


    // Written relative to the folder of `file`, so the same record can give a different Path text
    // for another file.
    doc.SetQuotedString("Config", "Path", 0, PathTextOfFolder(file, config.folder));
    doc.SetQuotedString("Config", "MCU", 0, config.mcuName);

    const int mcuRows = McuRowCount(config);
    for (int t = 0; t < mcuRows; ++t) {
        // The appended "ALL" row is never written; only this test is case-sensitive.
        if (std::strcmp(config.mcus[t].series, "ALL") != 0)
            doc.SetQuotedString("MCU", config.mcus[t].series, 0, config.mcus[t].parts);
    }

    for (int t = 0; t < mcuRows; ++t) {
        const std::string section = IpSectionName(config.mcus[t].series);
        const int rows = IpRowCount(config, t);
        // Has to run from the first row down: a missing key is inserted after the key of the row
        // before it, which is there because the previous pass made sure of it. With rows A, B, C
        // and a file holding A and C, B goes in at index 1.
        for (int i = 0; i < rows; ++i) {
            const IpEntry& row = config.ipTables[t][i];
            // Found or added inside the loop, so a series without IPs does not gain an empty
            // section.
            CIniSection& keys = *doc.Section(doc.FindOrAddSection(section));
            // A row the file lacks goes where the record has it: after the
            // key of the row before it.
            if (keys.FindKey(row.name) < 0)
                keys.InsertKey(i == 0 ? 0 : keys.FindKey(config.ipTables[t][i - 1].name) + 1, row.name);
            // Stored as value 0, with the series list as value 1 below, which is the layout
            // ReadConfig expects.
            keys.SetValue(row.name, 0, &row.checked, sizeof row.checked, kBoolType);
            doc.SetQuotedString(section, row.name, 1, row.seriesFilter);
        }
    }
}

// Looks only at [MCU] and at the IP sections of series in the record; the section of a series that
// is no longer there is left alone.
void RemoveDroppedKeys(CIniFile& doc, const DriverConfig& config)
{
    std::string text;
    // A key the record has no row for was dropped only if the record could
    // have held it; what did not fit stays.
    auto removeDropped = [&](const std::string& sectionName, bool full, int valueIndex, size_t valueSize,
                             const std::function<bool(const std::string&)>& held) {
        CIniSection* section = doc.Section(doc.FindSection(sectionName));
        // A full table may have turned lines away for lack of room, and these cannot be told from
        // dropped ones, so nothing is removed then.
        if (!section || full)
            return;
        // Goes backwards because RemoveKey moves the later keys up; the indexes still to be
        // visited stay valid.
        for (int k = section->KeyCount() - 1; k >= 0; --k) {
            const std::string& name = section->m_keyNames[static_cast<size_t>(k)];
            doc.GetQuotedString(sectionName, name, valueIndex, text);
            // All three must hold. A key without a row whose name or text is too long was never in
            // the record, so its absence there does not mean that it was dropped.
            if (!held(name) && FitsField(name, NAME_SIZE) && FitsField(text, valueSize))
                section->RemoveKey(k);
        }
    };
    const int mcuRows = McuRowCount(config);
    removeDropped("MCU", mcuRows >= MAX_MCU_ENTRIES, 0, TEXT_SIZE, [&](const std::string& name) {
        for (int t = 0; t < mcuRows; ++t) {
            // Ignores letter case, so a key that differs from its series only in case is kept.
            if (EqualNoCase(config.mcus[t].series, name))
                return true;
        }
        return false;
    });
    for (int t = 0; t < mcuRows; ++t) {
        const int rows = IpRowCount(config, t);
        // The size test is made on value 1, the series list, as that is the text ReadConfig
        // measures for an IP line.
        removeDropped(IpSectionName(config.mcus[t].series), rows >= MAX_IP_ENTRIES, 1, TEXT_SIZE,
                      [&](const std::string& name) {
                          for (int i = 0; i < rows; ++i) {
                              if (EqualNoCase(config.ipTables[t][i].name, name))
                                  return true;
                          }
                          return false;
                      });
    }
}
