#include "config/ConfigSession.h"

#include <cstring>
#include <memory>
#include <new>

#include "config/ConfigMapping.h"
#include "config/SelectionRules.h"
#include "ini/IniFile.h"
#include "platform/Platform.h"

namespace {

const char kVersion[] = "1.0";
const char kCompany[] = "Orvanta";
const char kUserConfigFile[] = "ravel_tool.ini";

std::string UserConfigFilePath()
{
    const std::string root = UserSettingsRoot();
    if (root.empty())
        return std::string();
    return CombinePath(CombinePath(root, USER_CONFIG_FOLDER), kUserConfigFile);
}

// "<file>.bak", or the first free "<file>.bak.<n>": an older backup is kept.
std::string BackupName(const std::string& file)
{
    std::string name = file + ".bak";
    for (int n = 1; PathExists(name) && n < 10000; ++n)
        name = file + ".bak." + std::to_string(n);
    return name;
}

}  // namespace

// ---- the session ------------------------------------------------------------------------

ConfigSession::ConfigSession(const std::string& executablePath)
{
    SetExecutable(executablePath);
    void* memory = AllocateZeroedMemory(2 * sizeof(DriverConfig));
    if (memory) {
        m_recordsAllocated = true;
        m_records = static_cast<DriverConfig*>(memory);
        new (&m_records[0]) DriverConfig;
        new (&m_records[1]) DriverConfig;
    } else {
        m_records = new DriverConfig[2]();
    }
    m_live = &m_records[0];
    m_saved = &m_records[1];
}

ConfigSession::~ConfigSession()
{
    if (m_recordsAllocated)
        FreeZeroedMemory(m_records, 2 * sizeof(DriverConfig));
    else
        delete[] m_records;
}

void ConfigSession::SetExecutable(const std::string& exePath)
{
    m_executable = exePath.empty() ? ExecutablePath() : exePath;
}

std::string ConfigSession::ModuleFolder() const
{
    return m_executable.empty() ? std::string() : RemoveLastComponent(m_executable);
}

std::string ConfigSession::ModuleBaseName() const
{
    return m_executable.empty() ? std::string() : FileNameWithoutExtension(m_executable);
}

std::string ConfigSession::DefaultFilePath() const
{
    const std::string folder = ModuleFolder();
    const std::string base = ModuleBaseName();
    const bool besideExecutable = !folder.empty() && !base.empty();
    // A packaged copy never writes into system folders, even run by root.
    const bool systemFolder = !folder.empty() && IsSystemProgramFolder(folder);
    if (besideExecutable && !systemFolder && m_folderWritable(folder))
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

std::string ConfigSession::FilePath() const
{
    return m_filePathOverride.empty() ? DefaultFilePath() : m_filePathOverride;
}

void ConfigSession::SetFilePath(const std::string& path)
{
    m_filePathOverride = path.empty() ? std::string() : AbsoluteFromWorkingFolder(path);
}

void ConfigSession::SetFolderWritableCheck(bool (*check)(const std::string& folder))
{
    m_folderWritable = check ? check : CanCreateFilesIn;
}

void ConfigSession::SetKeepOnSave(const std::string& file, const std::string& reason, bool keepLines)
{
    if (reason.empty())
        m_keepOnSave.erase(file);
    else
        m_keepOnSave[file] = {reason, keepLines};
}

void ConfigSession::FirstRun(DriverConfig& config) const
{
    MakeFirstRunConfig(config, m_executable);
    NormalizeConfig(config);
}

// ---- the records --------------------------------------------------------------------------

int ConfigSession::IsConfigDirty() const
{
    return ::IsConfigDirty(*m_live, *m_saved);
}

int ConfigSession::LoadConfig(std::string* error, ConfigLoadMode mode, ConfigRecords records)
{
    const bool both = records == ConfigRecords::LiveAndSaved;
    const int ok = LoadConfigFile(FilePath(), both ? *m_saved : *m_live, error, mode, &m_lastLoad);
    if (both)
        *m_live = *m_saved;
    ::SelectSavedMcu(*m_live);
    return ok;
}

std::string ConfigSession::GenerationRefusal() const
{
    const DriverConfig& config = *m_live;
    if (config.mcuIndex < 0 || config.mcuIndex >= McuRowCount(config))
        return std::string();
    const char* series = config.mcus[config.mcuIndex].series;
    std::string names;
    size_t count = 0;
    for (const ConfigNotHeld& item : m_lastLoad.notHeld) {
        if (!EqualNoCase(item.series, series))
            continue;
        names += (count++ > 0 ? ", " : "") + item.name;
    }
    if (count == 0)
        return std::string();
    return m_lastLoad.file + ": the IP list of series " + series + " holds " + std::to_string(count) +
           (count == 1 ? " IP" : " IPs") + " that ravel_tool cannot hold (" + names +
           "); the generated lists would leave " + (count == 1 ? "it" : "them") +
           " out and number the others differently, so nothing was generated";
}

int ConfigSession::SaveConfig(std::string* error, std::string* notice)
{
    if (!SaveConfigFile(FilePath(), *m_live, error, notice))
        return 0;
    *m_saved = *m_live;
    return 1;
}

// ---- loading and saving any file ------------------------------------------------------

// First run: the defaults, written (under the lock) when asked.
int ConfigSession::LoadFirstRun(const std::string& file, DriverConfig& config, std::string* error,
                                ConfigLoadMode mode, ConfigLoadReport& out)
{
    FirstRun(config);
    SetKeepOnSave(file, std::string());
    if (mode == ConfigLoadMode::ReadOnly) {
        m_stamps[file] = FileStamp();
        return 1;
    }
    ConfigFileLock lock(*this);
    if (lock.Acquire(file, &out.error)) {
        // Another process may have written it while this one waited.
        if (PathExists(file))
            return LoadConfigFile(file, config, error, ConfigLoadMode::ReadOnly, &out);
        if (SaveConfigFile(file, config, &out.error))
            return 1;
    }
    if (error)
        *error = out.error;
    return 0;
}

int ConfigSession::LoadConfigFile(const std::string& path, DriverConfig& config, std::string* error,
                                  ConfigLoadMode mode, ConfigLoadReport* report)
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

    if (!PathExists(file))
        return LoadFirstRun(file, config, error, mode, out);
    // What could be parsed is read even when the file was not read whole.
    IniLoadInfo info;
    ConfigReadReport read;
    {
        const auto doc = std::make_unique<CIniFile>();
        doc->Load(file, nullptr, &info);
        ReadConfig(*doc, file, config, read);
    }
    NormalizeConfig(config);
    m_stamps[file] = info.stamp;
    out.existed = true;
    out.problem = info.problem;
    if (out.problem.empty() && !read.hasConfigSection)
        out.problem = "no [Config] section found";
    out.understood = out.problem.empty();
    out.convertedFrom = info.convertedFrom;
    out.warnings = std::move(read.warnings);
    if (info.notUtf8Line > 0) {
        out.warnings.insert(out.warnings.begin(),
                            file + ":" + std::to_string(info.notUtf8Line) +
                                ": warning: not UTF-8 (from this line on, the text is probably in the ANSI code page "
                                "of a Windows system, which is not known here); its bytes are read as they stand");
    }
    out.notHeld = std::move(read.notHeld);
    out.error = read.problem;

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

int ConfigSession::SaveConfigFile(const std::string& path, const DriverConfig& config, std::string* error,
                                  std::string* notice)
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

    ConfigFileLock lock(*this);
    if (!lock.Acquire(file, error))
        return 0;

    // What the file holds beyond the record is kept: the record's values go
    // into the file's own document. A file that was not understood (at its
    // load, or now) is written anew, the original kept aside.
    std::string reason;
    bool keepLines = true;
    auto keep = m_keepOnSave.find(file);
    if (keep != m_keepOnSave.end()) {
        reason = keep->second.reason;
        keepLines = keep->second.keepLines;
    }
    auto doc = std::make_unique<CIniFile>();
    const bool exists = PathExists(file);
    if (exists && keepLines) {
        IniLoadInfo info;
        if (!doc->Load(file, nullptr, &info)) {
            // A file this process wrote itself is no one else's to keep.
            const auto stamp = m_stamps.find(file);
            const bool ownWrite = stamp != m_stamps.end() && stamp->second == info.stamp;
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
        m_keepOnSave.erase(file);
    }

    WriteConfig(*doc, config, file, {kVersion, ModuleBaseName(), kCompany});
    RemoveDroppedKeys(*doc, config);

    FileStamp written;
    std::vector<std::string> unkept;
    if (!doc->Save(file, error, &written, &unkept)) {
        // What the user had goes back where it was.
        if (!keptAs.empty())
            MoveFile(keptAs, file, nullptr);
        return 0;
    }
    m_stamps[file] = written;
    if (!keptAs.empty()) {
        SetKeepOnSave(file, std::string());
        if (notice)
            *notice = file + ": " + reason + "; saved anew, the original kept as " + keptAs;
    }
    if (notice) {
        for (const std::string& fact : unkept)
            *notice += (notice->empty() ? "" : "\n") + fact;
    }
    return 1;
}

// ---- the stamp --------------------------------------------------------------------------

int ConfigSession::ConfigFileChangedOnDisk(const std::string& path) const
{
    const std::string file = AbsoluteFromWorkingFolder(path);
    const auto known = m_stamps.find(file);
    if (known == m_stamps.end())
        return -1;
    return StampFile(file) != known->second ? 1 : 0;
}
