#include "config/ConfigFile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "config/SelectionRules.h"
#include "config/ConfigMapping.h"
#include "ini/IniFile.h"
#include "platform/Platform.h"

namespace {

const char kVersion[] = "1.0";
const char kCompany[] = "Orvanta";
const char kIpSectionPrefix[] = "IP_list";
const char kUserConfigFolder[] = "ravel_tool";
const char kUserConfigFile[] = "ravel_tool.ini";
constexpr uint32_t kBoolType = IniType(INI_BOOL, 0, 4);

std::string g_modulePathOverride;
std::string g_configPathOverride;
// Files whose last load did not take them as they stand (not understood, or
// converted), with the reason; the first save over one keeps it aside. A
// converted file was understood, so the new one still keeps its lines.
struct KeepOnSave {
    std::string reason;
    bool keepLines = false;
};
std::map<std::string, KeepOnSave> g_keepOnSave;
// What each file held when this process last loaded or saved it.
std::map<std::string, IniFileStamp> g_stamps;

// The configuration locks this process holds, one per locked folder, with
// the number of ConfigFileLock objects sharing each.
struct SharedFolderLock {
    std::string folder;
    int holders = 0;
    FolderLock lock;
};
std::mutex g_locksMutex;
std::vector<std::unique_ptr<SharedFolderLock>> g_locks;

// Whether the configuration file could be created in the folder.
bool (*g_folderWritable)(const std::string&) = CanCreateFilesIn;

std::string ModulePath()
{
    return g_modulePathOverride.empty() ? ExecutablePath() : g_modulePathOverride;
}

std::string UserConfigFilePath()
{
    const std::string root = UserSettingsRoot();
    if (root.empty())
        return std::string();
    return CombinePath(CombinePath(root, kUserConfigFolder), kUserConfigFile);
}

std::string DefaultConfigFilePath()
{
    const std::string folder = GetModuleFolder();
    const std::string base = GetModuleBaseName();
    const bool besideExecutable = !folder.empty() && !base.empty();
    // A packaged copy never writes into system folders, even run by root.
    const bool systemFolder = !folder.empty() && IsSystemProgramFolder(folder);
    if (besideExecutable && !systemFolder && g_folderWritable(folder))
        return CombinePath(folder, base + ".ini");
    // An installed copy sits where its users cannot write.
    const std::string user = UserConfigFilePath();
    if (!user.empty())
        return user;
    if (besideExecutable && !systemFolder)
        return CombinePath(folder, base + ".ini");
    // Not the working folder: a file would turn up wherever the tool ran.
    return std::string();
}

void SetKeepOnSave(const std::string& file, const std::string& reason, bool keepLines = false)
{
    if (reason.empty())
        g_keepOnSave.erase(file);
    else
        g_keepOnSave[file] = {reason, keepLines};
}

bool IsBooleanWord(std::string_view text)
{
    for (const char* word : {"true", "false", "t", "f"}) {
        if (EqualNoCase(text, word))
            return true;
    }
    return false;
}

void Warn(ConfigHeader& header, const CIniKey* key, const std::string& text)
{
    const std::string where =
        key && key->m_line > 0 ? header.configPath + ":" + std::to_string(key->m_line) : header.configPath;
    header.warnings.push_back(where + ": warning: " + text);
}

// Why a text cannot go into a field as it stands (one that fits is never
// asked about). The limit is in bytes; for ASCII that is characters.
std::string WhyNotHeld(const std::string& what, const std::string& text, size_t fieldSize)
{
    if (text.find('\0') != std::string::npos)
        return "has a zero byte in its " + what;
    const std::string most = std::to_string(fieldSize - 1);
    const bool ascii = Utf8Length(text) == text.size();
    return "has a " + what + " of " + LengthText(text) + ", longer than the " + most +
           (ascii ? " characters" : " bytes of UTF-8") + " a " + what + " can have";
}

// A series or IP line left out because the record cannot hold it as it stands.
void NotHeld(ConfigHeader& header, const CIniKey* key, const std::string& series, const std::string& name,
             const std::string& text)
{
    Warn(header, key, text + "; it is left out, and kept in the file as it stands");
    header.notHeld.push_back({series, name, header.warnings.back()});
}

// An IP line that is read all the same but is probably not what was meant.
void CheckIpLine(ConfigHeader& header, const std::string& section, const std::string& name, const CIniKey* key)
{
    if (!IsCIdentifier(name)) {
        const bool commentLike = name[0] == ';' || name[0] == '#';
        Warn(header, key,
             "\"" + name + "\" in [" + section + "] is not a C identifier, yet is read as an IP" +
                 (commentLike ? " (the file format has no comment lines)" : ""));
    }
    const std::string value = key && !key->m_values.empty() ? key->m_values[0] : std::string();
    if (!IsBooleanWord(value))
        Warn(header, key, "\"" + name + "\" in [" + section + "]: \"" + value + "\" is not true or false; read as false");
}

// "<file>.bak", or the first free "<file>.bak.<n>": an older backup is kept.
std::string BackupName(const std::string& file)
{
    std::string name = file + ".bak";
    for (int n = 1; PathExists(name) && n < 10000; ++n)
        name = file + ".bak." + std::to_string(n);
    return name;
}

std::string IpSectionName(const char* series)
{
    return std::string(kIpSectionPrefix) + "_" + series;
}

void FirstRun(DriverConfig& config)
{
    MakeFirstRunConfig(config, ModulePath());
    NormalizeConfig(config);
}

std::string WaitText(int timeoutMs)
{
    return timeoutMs % 1000 == 0 ? std::to_string(timeoutMs / 1000) + " s" : std::to_string(timeoutMs) + " ms";
}

ConfigHeader FileHeader(const std::string& file, DriverConfig* config)
{
    ConfigHeader header;
    InitConfigHeader(header, kVersion, kCompany);
    header.configPath = file;
    header.config = config;
    return header;
}

}  // namespace

// ---- where the file lives ---------------------------------------------------------

std::string GetModuleFolder()
{
    const std::string path = ModulePath();
    return path.empty() ? std::string() : RemoveLastComponent(path);
}

std::string GetModuleBaseName()
{
    const std::string path = ModulePath();
    return path.empty() ? std::string() : FileNameWithoutExtension(path);
}

std::string GetConfigFilePath()
{
    return g_configPathOverride.empty() ? DefaultConfigFilePath() : g_configPathOverride;
}

std::string NoConfigFilePlaceText()
{
    return std::string("no place for the configuration file: an installed ravel_tool keeps it in "
                       "$XDG_CONFIG_HOME/") +
           kUserConfigFolder + " or $HOME/.config/" + kUserConfigFolder +
           ", and neither XDG_CONFIG_HOME nor HOME is set (set HOME, or name a file with --config FILE)";
}

void SetConfigFilePath(const std::string& path)
{
    g_configPathOverride = path.empty() ? std::string() : AbsoluteFromWorkingFolder(path);
}

void SetModulePath(const std::string& exePath)
{
    g_modulePathOverride = exePath;
}

void SetFolderWritableCheck(bool (*check)(const std::string& folder))
{
    g_folderWritable = check ? check : CanCreateFilesIn;
}

// ---- the mapping ----------------------------------------------------------------------

void InitConfigHeader(ConfigHeader& header, std::string_view version, std::string_view company)
{
    header.version.assign(version);
    header.execution = GetModuleBaseName();
    header.company.assign(company);
}

int ReadInformation(const CIniFile& doc, void* user, const IniReadOps& ops)
{
    ConfigHeader& header = *static_cast<ConfigHeader*>(user);
    return header.readMapping ? header.readMapping(doc, user, ops) : 1;
}

int ReadConfigSections(const CIniFile& doc, void* user, const IniReadOps& ops)
{
    ConfigHeader& header = *static_cast<ConfigHeader*>(user);
    DriverConfig& config = *header.config;
    ClearConfig(config);
    std::string text;
    std::string name;

    doc.GetQuotedString("Config", "Path", 0, text);
    if (!text.empty()) {
        // A file written on Windows holds ".\driver".
        const std::string path = IsAbsolutePath(text) ? text : ToHostSeparators(text);
        const std::string folder = CombinePath(RemoveLastComponent(header.configPath), path);
        std::string why;
        if (!SetConfigFolder(config, folder, &why)) {
            // The reason starts with the folder, which repeats a long path once more.
            if (why.compare(0, folder.size() + 2, folder + ": ") == 0)
                why.erase(0, folder.size() + 2);
            header.problem = header.configPath + ": Path \"" + text + "\" cannot be used: " + why;
        }
    }

    doc.GetQuotedString("Config", "MCU", 0, text);
    if (FitsField(text, sizeof config.mcuName)) {
        CopyText(config.mcuName, text);
    } else {
        const CIniSection* section = doc.Section(doc.FindSection("Config"));
        Warn(header, section ? section->Key(section->FindKey("MCU")) : nullptr,
             "MCU \"" + text + "\" in [Config] " + WhyNotHeld("name", text, NAME_SIZE) +
                 ", so it names no series; the first series is made current");
    }

    // Rows are taken as they stand or not at all: a cut name would be
    // another series or IP (and two cut alike would become one).
    const CIniSection* mcuKeys = doc.Section(doc.FindSection("MCU"));
    int rows = 0;
    for (int k = 0; ops.getKeyName(doc, "MCU", k, name); ++k) {
        const CIniKey* key = mcuKeys->Key(k);
        doc.GetQuotedString("MCU", name, 0, text);
        std::string why;
        if (rows >= MAX_MCU_ENTRIES)
            why = "is beyond the " + std::to_string(MAX_MCU_ENTRIES) + " series ravel_tool can hold";
        else if (!FitsField(name, NAME_SIZE))
            why = WhyNotHeld("name", name, NAME_SIZE);
        else if (!FitsField(text, TEXT_SIZE))
            why = WhyNotHeld("parts text", text, TEXT_SIZE);
        if (!why.empty()) {
            NotHeld(header, key, name, name, "series \"" + name + "\" in [MCU] " + why);
            continue;
        }
        McuEntry& row = config.mcus[rows++];
        CopyText(row.series, name);
        CopyText(row.parts, text);
    }
    if (rows < MAX_MCU_ENTRIES) {
        CopyText(config.mcus[rows].series, "ALL");
        CopyText(config.mcus[rows].parts, "ALL");
    }

    header.hasConfigSection = doc.FindSection("Config") >= 0;
    std::vector<int> checkedSections;
    const int mcuRows = McuRowCount(config);
    for (int t = 0; t < mcuRows; ++t) {
        const std::string section = IpSectionName(config.mcus[t].series);
        // Two rows can name one section ("ALL" appended and an [MCU] key all): its lines are checked once.
        const int sectionIndex = doc.FindSection(section);
        const bool check = std::find(checkedSections.begin(), checkedSections.end(), sectionIndex) == checkedSections.end();
        checkedSections.push_back(sectionIndex);
        const CIniSection* keys = doc.Section(sectionIndex);
        const std::string where = keys ? doc.m_sectionNames[static_cast<size_t>(sectionIndex)] : section;
        int used = 0;
        for (int k = 0; ops.getKeyName(doc, section, k, name); ++k) {
            const CIniKey* key = keys->Key(k);
            doc.GetQuotedString(section, name, 1, text);
            std::string why;
            if (used >= MAX_IP_ENTRIES)
                why = "is beyond the " + std::to_string(MAX_IP_ENTRIES) + " IPs a series can hold";
            else if (!FitsField(name, NAME_SIZE))
                why = WhyNotHeld("name", name, NAME_SIZE);
            else if (!FitsField(text, TEXT_SIZE))
                why = WhyNotHeld("series list", text, TEXT_SIZE);
            if (!why.empty()) {
                if (check)
                    NotHeld(header, key, config.mcus[t].series, name, "IP \"" + name + "\" in [" + where + "] " + why);
                continue;
            }
            IpEntry& row = config.ipTables[t][used++];
            CopyText(row.name, name);
            ops.getValue(doc, section, name, 0, &row.checked, sizeof row.checked, kBoolType);
            CopyText(row.seriesFilter, text);
            if (check)
                CheckIpLine(header, where, name, key);
        }
    }
    return 1;
}

int WriteInformation(CIniFile& doc, void* user, const IniWriteOps& ops)
{
    ConfigHeader& header = *static_cast<ConfigHeader*>(user);
    CIniSection& information = *doc.Section(doc.FindOrAddSection("Information"));
    information.SetValue("Version", 0, header.version.data(), header.version.size(), INI_STRING);
    doc.SetQuotedString("Information", "Execution", 0, header.execution);
    doc.SetQuotedString("Information", "Company", 0, header.company);
    return header.writeMapping ? header.writeMapping(doc, user, ops) : 1;
}

int WriteConfigSections(CIniFile& doc, void* user, const IniWriteOps& ops)
{
    ConfigHeader& header = *static_cast<ConfigHeader*>(user);
    const DriverConfig& config = *header.config;

    std::string folderText = RelativePath(RemoveLastComponent(header.configPath), config.folder);
    if (folderText.empty())
        folderText = config.folder;
    if (EndsWithSeparator(folderText))
        folderText.pop_back();
    doc.SetQuotedString("Config", "Path", 0, folderText);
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
        for (int i = 0; i < rows; ++i) {
            const IpEntry& row = config.ipTables[t][i];
            ops.setValue(doc, section, row.name, 0, &row.checked, sizeof row.checked, kBoolType);
            doc.SetQuotedString(section, row.name, 1, row.seriesFilter);
        }
    }
    return 1;
}

void RemoveDroppedKeys(CIniFile& doc, const DriverConfig& config)
{
    std::string text;
    // A key the record has no row for was dropped only if the record could
    // have held it; what did not fit stays.
    auto removeDropped = [&](const std::string& sectionName, bool full, int valueIndex, size_t valueSize,
                             const std::function<bool(const std::string&)>& held) {
        CIniSection* section = doc.Section(doc.FindSection(sectionName));
        if (!section || full)
            return;
        for (int k = section->KeyCount() - 1; k >= 0; --k) {
            const std::string& name = section->m_keyNames[static_cast<size_t>(k)];
            doc.GetQuotedString(sectionName, name, valueIndex, text);
            if (!held(name) && FitsField(name, NAME_SIZE) && FitsField(text, valueSize))
                section->RemoveKey(k);
        }
    };
    const int mcuRows = McuRowCount(config);
    removeDropped("MCU", mcuRows >= MAX_MCU_ENTRIES, 0, TEXT_SIZE, [&](const std::string& name) {
        for (int t = 0; t < mcuRows; ++t) {
            if (EqualNoCase(config.mcus[t].series, name))
                return true;
        }
        return false;
    });
    for (int t = 0; t < mcuRows; ++t) {
        const int rows = IpRowCount(config, t);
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

std::string GenerationRefusal(const ConfigLoadReport& report, const DriverConfig& config)
{
    if (config.mcuIndex < 0 || config.mcuIndex >= McuRowCount(config))
        return std::string();
    const char* series = config.mcus[config.mcuIndex].series;
    std::string names;
    size_t count = 0;
    for (const ConfigNotHeld& item : report.notHeld) {
        if (!EqualNoCase(item.series, series))
            continue;
        names += (count++ > 0 ? ", " : "") + item.name;
    }
    if (count == 0)
        return std::string();
    return report.file + ": the IP list of series " + series + " holds " + std::to_string(count) +
           (count == 1 ? " IP" : " IPs") + " that ravel_tool cannot hold (" + names +
           "); the generated lists would leave " + (count == 1 ? "it" : "them") +
           " out and number the others differently, so nothing was generated";
}

// ---- loading and saving ----------------------------------------------------------------

namespace {

// First run: the defaults, written (under the lock) when asked.
int LoadFirstRun(const std::string& file, DriverConfig& config, std::string* error, int writeFirstRun,
                 ConfigLoadReport& out)
{
    FirstRun(config);
    SetKeepOnSave(file, std::string());
    if (!writeFirstRun) {
        g_stamps[file] = IniFileStamp();
        return 1;
    }
    ConfigFileLock lock;
    if (lock.Acquire(file, &out.error)) {
        // Another process may have written it while this one waited.
        if (PathExists(file))
            return LoadConfigFile(file, config, error, 0, &out);
        if (SaveConfigFile(file, config, &out.error))
            return 1;
    }
    if (error)
        *error = out.error;
    return 0;
}

}  // namespace

int LoadConfigFile(const std::string& path, DriverConfig& config, std::string* error, int writeFirstRun,
                   ConfigLoadReport* report)
{
    ConfigLoadReport local;
    ConfigLoadReport& out = report ? *report : local;
    out = ConfigLoadReport();
    if (error)
        error->clear();
    if (path.empty()) {
        // The first-run values, but nothing to load from or save to.
        FirstRun(config);
        out.error = NoConfigFilePlaceText();
        if (error)
            *error = out.error;
        return 0;
    }
    const std::string file = AbsoluteFromWorkingFolder(path);
    out.file = file;

    ConfigHeader header = FileHeader(file, &config);
    header.readMapping = ReadConfigSections;

    IniLoadInfo info;
    if (!PathExists(file) || LoadIniFile(file, ReadInformation, &header, nullptr, &info) == 0)
        return LoadFirstRun(file, config, error, writeFirstRun, out);
    NormalizeConfig(config);
    g_stamps[file] = info.stamp;
    out.existed = true;
    out.problem = info.problem;
    if (out.problem.empty() && !header.hasConfigSection)
        out.problem = "no [Config] section found";
    out.understood = out.problem.empty();
    out.convertedFrom = info.convertedFrom;
    out.warnings = std::move(header.warnings);
    if (info.notUtf8Line > 0) {
        out.warnings.insert(out.warnings.begin(),
                            file + ":" + std::to_string(info.notUtf8Line) +
                                ": warning: not UTF-8 (from this line on, the text is probably in the ANSI code page "
                                "of a Windows system, which is not known here); its bytes are read as they stand");
    }
    out.notHeld = std::move(header.notHeld);
    out.error = header.problem;

    // Kept as it is now; the next save keeps the old file aside.
    if (!out.understood)
        SetKeepOnSave(file, "was not understood when it was loaded (" + out.problem + ")");
    else if (!out.convertedFrom.empty())
        SetKeepOnSave(file, "was " + out.convertedFrom + " text and is now written as UTF-8", true);
    else if (info.notUtf8Line > 0 && !PathExists(file + ".bak"))
        // Saving cannot make such a file UTF-8 here, so it stays so: one backup, not one per save.
        SetKeepOnSave(file, "was not UTF-8 text (line " + std::to_string(info.notUtf8Line) + ")", true);
    else
        SetKeepOnSave(file, std::string());

    std::string problems = out.understood ? std::string() : file + ": not understood (" + out.problem + ")";
    if (!out.error.empty())
        problems += (problems.empty() ? "" : "; ") + out.error;
    if (problems.empty())
        return 1;
    if (error)
        *error = problems;
    return 0;
}

int SaveConfigFile(const std::string& path, const DriverConfig& config, std::string* error, std::string* notice)
{
    if (path.empty()) {
        if (error)
            *error = NoConfigFilePlaceText();
        return 0;
    }
    const std::string file = AbsoluteFromWorkingFolder(path);
    if (error)
        error->clear();
    if (notice)
        notice->clear();

    ConfigFileLock lock;
    if (!lock.Acquire(file, error))
        return 0;

    // What the file holds beyond the record is kept: the record's values go
    // into the file's own document. A file that was not understood (at its
    // load, or now) is written anew, the original kept aside.
    std::string reason;
    bool keepLines = true;
    auto keep = g_keepOnSave.find(file);
    if (keep != g_keepOnSave.end()) {
        reason = keep->second.reason;
        keepLines = keep->second.keepLines;
    }
    auto doc = std::make_unique<CIniFile>();
    const bool exists = PathExists(file);
    if (exists && keepLines) {
        IniLoadInfo info;
        if (!doc->Load(file, nullptr, &info)) {
            // A file this process wrote itself is no one else's to keep.
            const auto stamp = g_stamps.find(file);
            const bool ownWrite = stamp != g_stamps.end() && stamp->second == info.stamp;
            if (reason.empty() && !ownWrite)
                reason = "was not understood when it was saved over (" + info.problem + ")";
            doc = std::make_unique<CIniFile>();
        }
    }
    std::string keptAs;
    if (!reason.empty() && exists) {
        const std::string backup = BackupName(file);
        std::string why;
        if (!MoveFile(file, backup, &why)) {
            if (error)
                *error = why + " (keeping the file that " + reason + " as " + backup + ")";
            return 0;
        }
        keptAs = backup;
    } else if (!exists) {
        g_keepOnSave.erase(file);
    }

    ConfigHeader header = FileHeader(file, const_cast<DriverConfig*>(&config));  // the write steps only read it
    header.writeMapping = WriteConfigSections;
    WriteInformation(*doc, &header, g_iniWriteOps);
    RemoveDroppedKeys(*doc, config);

    IniFileStamp written;
    if (!doc->Save(file, error, &written)) {
        // What the user had goes back where it was.
        if (!keptAs.empty())
            MoveFile(keptAs, file, nullptr);
        return 0;
    }
    g_stamps[file] = written;
    if (!keptAs.empty()) {
        SetKeepOnSave(file, std::string());
        if (notice)
            *notice = file + ": " + reason + "; saved anew, the original kept as " + keptAs;
    }
    return 1;
}

int LoadConfig(std::string* error, int writeFirstRun, ConfigLoadReport* report)
{
    const int ok = LoadConfigFile(GetConfigFilePath(), g_savedConfig, error, writeFirstRun, report);
    g_liveConfig = g_savedConfig;
    SelectSavedMcu(g_liveConfig);
    return ok;
}

int SaveConfig(std::string* error, std::string* notice)
{
    if (!SaveConfigFile(GetConfigFilePath(), g_liveConfig, error, notice))
        return 0;
    g_savedConfig = g_liveConfig;
    return 1;
}

// ---- the lock and the stamp ------------------------------------------------------------

int ConfigFileLock::Acquire(const std::string& path, std::string* error, int timeoutMs)
{
    Release();
    const std::string file = AbsoluteFromWorkingFolder(path);
    const std::string folder = LockFolderFor(file);
    std::lock_guard<std::mutex> guard(g_locksMutex);
    for (const auto& held : g_locks) {
        if (held->folder == folder) {
            ++held->holders;
            m_folder = folder;
            return 1;
        }
    }
    auto shared = std::make_unique<SharedFolderLock>();
    switch (shared->lock.AcquireWithin(folder, timeoutMs, nullptr)) {
    case LockWait::Locked:
        shared->folder = folder;
        shared->holders = 1;
        g_locks.push_back(std::move(shared));
        m_folder = folder;
        return 1;
    case LockWait::Busy:
        if (error)
            *error = file + ": in use by another ravel_tool (waited " + WaitText(timeoutMs) + ")";
        return 0;
    case LockWait::Failed:
        break;
    }
    // Advisory only: where the folder cannot be locked, go on as without it.
    return 1;
}

void ConfigFileLock::Release()
{
    if (m_folder.empty())
        return;
    std::lock_guard<std::mutex> guard(g_locksMutex);
    for (auto it = g_locks.begin(); it != g_locks.end(); ++it) {
        if ((*it)->folder == m_folder) {
            if (--(*it)->holders == 0)
                g_locks.erase(it);
            break;
        }
    }
    m_folder.clear();
}

int ConfigFileChangedOnDisk(const std::string& path)
{
    const std::string file = AbsoluteFromWorkingFolder(path);
    const auto known = g_stamps.find(file);
    if (known == g_stamps.end())
        return -1;
    return IniStampFile(file) != known->second ? 1 : 0;
}
