#include "config/ConfigFile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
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
// Files whose last load could not read them whole; the first save over one
// keeps the old file aside.
std::vector<std::string> g_partlyReadFiles;

// Whether the configuration file could be created in the folder, by the same
// rule the safe replacement applies (a name that does not exist there stands
// for the new file).
bool DefaultFolderWritable(const std::string& folder)
{
    return CanReplaceFile(CombinePath(folder, ".ravel_tool-write-check"), nullptr);
}

bool (*g_folderWritable)(const std::string&) = DefaultFolderWritable;

std::string ModulePath()
{
    return g_modulePathOverride.empty() ? ExecutablePath() : g_modulePathOverride;
}

std::string UserConfigFilePath()
{
    std::string root;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    if (xdg && *xdg && IsAbsolutePath(xdg))
        root = xdg;
    else if (home && *home)
        root = CombinePath(home, ".config");
    if (root.empty())
        return std::string();
    return CombinePath(CombinePath(root, kUserConfigFolder), kUserConfigFile);
}

std::string DefaultConfigFilePath()
{
    const std::string folder = GetModuleFolder();
    const std::string base = GetModuleBaseName();
    const bool besideExecutable = !folder.empty() && !base.empty();
    if (besideExecutable && g_folderWritable(folder))
        return CombinePath(folder, base + ".ini");
    // An installed copy sits where its users cannot write.
    const std::string user = UserConfigFilePath();
    if (!user.empty())
        return user;
    if (besideExecutable)
        return CombinePath(folder, base + ".ini");
    return AbsoluteFromWorkingFolder(kUserConfigFile);
}

bool IsPartlyRead(const std::string& file)
{
    return std::find(g_partlyReadFiles.begin(), g_partlyReadFiles.end(), file) != g_partlyReadFiles.end();
}

void SetPartlyRead(const std::string& file, bool partly)
{
    auto it = std::find(g_partlyReadFiles.begin(), g_partlyReadFiles.end(), file);
    if (partly && it == g_partlyReadFiles.end())
        g_partlyReadFiles.push_back(file);
    else if (!partly && it != g_partlyReadFiles.end())
        g_partlyReadFiles.erase(it);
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
    g_folderWritable = check ? check : DefaultFolderWritable;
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
    CopyText(config.mcuName, text);

    // A key name that starts with a zero byte would be an empty field, which
    // ends its table and would strand the rows after it: such keys are skipped.
    int rows = 0;
    for (int k = 0; rows < MAX_MCU_ENTRIES && ops.getKeyName(doc, "MCU", k, name); ++k) {
        if (name[0] == '\0')
            continue;
        McuEntry& row = config.mcus[rows++];
        CopyText(row.series, name);
        doc.GetQuotedString("MCU", name, 0, text);
        CopyText(row.parts, text);
    }
    if (rows < MAX_MCU_ENTRIES) {
        CopyText(config.mcus[rows].series, "ALL");
        CopyText(config.mcus[rows].parts, "ALL");
    }

    const int mcuRows = McuRowCount(config);
    for (int t = 0; t < mcuRows; ++t) {
        const std::string section = IpSectionName(config.mcus[t].series);
        int used = 0;
        for (int k = 0; used < MAX_IP_ENTRIES && ops.getKeyName(doc, section, k, name); ++k) {
            if (name[0] == '\0')
                continue;
            IpEntry& row = config.ipTables[t][used++];
            CopyText(row.name, name);
            ops.getValue(doc, section, name, 0, &row.checked, sizeof row.checked, kBoolType);
            doc.GetQuotedString(section, name, 1, text);
            CopyText(row.seriesFilter, text);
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

// ---- loading and saving ----------------------------------------------------------------

int LoadConfigFile(const std::string& path, DriverConfig& config, std::string* error, int writeFirstRun)
{
    const std::string file = AbsoluteFromWorkingFolder(path);
    if (error)
        error->clear();

    ConfigHeader header = FileHeader(file, &config);
    header.readMapping = ReadConfigSections;

    std::string readError;
    if (!PathExists(file) || LoadIniFile(file, ReadInformation, &header, &readError) == 0) {
        FirstRun(config);
        SetPartlyRead(file, false);
        return writeFirstRun ? SaveConfigFile(file, config, error) : 1;
    }
    NormalizeConfig(config);

    // Kept as parsed and not rewritten now; the next save keeps the old file aside.
    SetPartlyRead(file, !readError.empty());
    std::string problems = readError;
    if (!header.problem.empty())
        problems += (problems.empty() ? "" : "; ") + header.problem;
    if (problems.empty())
        return 1;
    if (error)
        *error = problems;
    return 0;
}

int SaveConfigFile(const std::string& path, const DriverConfig& config, std::string* error, std::string* notice)
{
    const std::string file = AbsoluteFromWorkingFolder(path);
    if (error)
        error->clear();
    if (notice)
        notice->clear();

    std::string keptAs;
    if (IsPartlyRead(file)) {
        if (PathExists(file)) {
            const std::string backup = BackupName(file);
            std::string why;
            if (!MoveFile(file, backup, &why)) {
                if (error)
                    *error = why + " (keeping the file that could not be read whole as " + backup + ")";
                return 0;
            }
            keptAs = backup;
        } else {
            SetPartlyRead(file, false);
        }
    }

    ConfigHeader header = FileHeader(file, const_cast<DriverConfig*>(&config));  // the write steps only read it
    header.writeMapping = WriteConfigSections;

    if (!SaveIniFile(file, 0, WriteInformation, &header, error)) {
        // What the user had goes back where it was.
        if (!keptAs.empty())
            MoveFile(keptAs, file, nullptr);
        return 0;
    }
    if (!keptAs.empty()) {
        SetPartlyRead(file, false);
        if (notice)
            *notice = file + ": could not be read whole when it was loaded; the old file was kept as " + keptAs;
    }
    return 1;
}

int LoadConfig(std::string* error, int writeFirstRun)
{
    const int ok = LoadConfigFile(GetConfigFilePath(), g_savedConfig, error, writeFirstRun);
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
