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
    // With .bak and .bak.1 present, the loop stops at .bak.2.
    for (int n = 1; PathExists(name) && n < 10000; ++n)
        name = file + ".bak." + std::to_string(n);
    return name;
}

}  // namespace

// ---- the session ------------------------------------------------------------------------

ConfigSession::ConfigSession(const std::string& executablePath)
{
    SetExecutable(executablePath);
    // Both records share one block. m_recordsAllocated notes where it came from, because the
    // destructor must give it back the same way.
    void* memory = AllocateZeroedMemory(2 * sizeof(DriverConfig));
    if (memory) {
        m_recordsAllocated = true;
        m_records = static_cast<DriverConfig*>(memory);
        // Written without parentheses, since the memory is zeroed already; the fallback's () asks
        // for initialised records on the ordinary heap.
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

ConfigPlace ConfigSession::Place() const
{
    ConfigPlace place;
    if (!m_filePathOverride.empty()) {
        place.file = place.saveFile = m_filePathOverride;
        return place;
    }
    const std::string user = UserConfigFilePath();
    const std::string folder = ModuleFolder();
    const std::string base = ModuleBaseName();
    if (folder.empty() || base.empty()) {
        place.file = place.saveFile = user;
        return place;
    }
    const std::string beside = CombinePath(folder, base + ".ini");
    // A packaged copy never writes into system folders, even run by root.
    const bool systemFolder = IsSystemProgramFolder(folder);
    std::string problem;
    if (systemFolder)
        problem = "system folder";
    else if (!m_folderWritable(folder))
        problem = "read-only folder";
    else if (IsReadOnlyFile(beside))
        problem = "read-only file";
    if (problem.empty()) {
        place.file = place.saveFile = beside;
        return place;
    }
    // An existing file is the user's configuration wherever it is: read
    // until a save has made the per-user file from it.
    const bool besideExists = PathExists(beside);
    if (besideExists) {
        place.beside = beside;
        place.besideProblem = problem;
    }
    if (!user.empty() && (!besideExists || PathExists(user))) {
        place.file = place.saveFile = user;
    } else if (besideExists) {
        place.file = beside;
        // With no per-user folder known, a save there fails with its reason.
        place.saveFile = user.empty() && !systemFolder ? beside : user;
    } else if (user.empty() && !systemFolder) {
        // Not the working folder: a file would turn up wherever the tool ran.
        place.file = place.saveFile = beside;
    }
    return place;
}

std::string ConfigSession::FilePath() const
{
    return Place().file;
}

std::string ConfigSession::RelativeFolderBase() const
{
    return PathBaseFolder(FilePath());
}

void ConfigSession::SetFilePath(const std::string& path)
{
    // Made absolute at once, so a later change of the working folder does not move the file. An
    // empty path goes back to the default place.
    m_filePathOverride = path.empty() ? std::string() : AbsoluteFromWorkingFolder(path);
}

void ConfigSession::SetFolderWritableCheck(bool (*check)(const std::string& folder))
{
    // A null check puts the built-in one back.
    m_folderWritable = check ? check : CanCreateFilesIn;
}

void ConfigSession::SetKeepOnSave(const std::string& file, const std::string& reason, bool keepLines)
{
    // `file` must be the absolute path, since SaveConfigFile looks the entry up by it. keepLines
    // tells that save whether to start from the file's own lines or from an empty document.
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
    // Without the leading :: the member would hide the free function of the same name; the
    // selection calls further down need it too.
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

int ConfigSession::SaveConfig(std::string* error, std::string* notice, const CatalogFileEdits* edits)
{
    const ConfigPlace place = Place();
    const bool moving = !place.beside.empty() && place.file == place.beside && !place.saveFile.empty() &&
                        place.saveFile != place.file;
    if (!moving) {
        if (!SaveConfigFileFrom(place.saveFile, place.saveFile, *m_live, error, notice, edits))
            return 0;
    } else {
        std::string kept;
        if (!SaveConfigFileFrom(place.file, place.saveFile, *m_live, error, &kept, edits)) {
            if (error)
                *error += " (" + place.file + " cannot be written: " + place.besideProblem + ")";
            return 0;
        }
        if (notice)
            *notice = ConfigMovedText(place) + kept;
    }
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

    if (!PathExists(file)) {
        // A link to a file that is not there is no missing file: the
        // first-run values would stand in for the file it was meant to reach.
        const std::string broken = BrokenLinkText(file);
        if (!broken.empty()) {
            FirstRun(config);
            out.error = broken;
            if (error)
                *error = broken;
            return 0;
        }
        return LoadFirstRun(file, config, error, mode, out);
    }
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
    out.keptLists = std::move(read.keptLists);
    out.ipKeyLines = std::move(read.ipKeyLines);
    out.error = read.problem;
    out.folderUnread = read.folderUnread;

    // Kept as it is now; the next save keeps the old file aside.
    if (!out.understood)
        SetKeepOnSave(file, "was not understood when it was loaded (" + out.problem + ")");
    else if (!out.convertedFrom.empty() && info.codePage == 0)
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
    return SaveConfigFileFrom(path, path, config, error, notice);
}

int ConfigSession::SaveConfigFileFrom(const std::string& sourcePath, const std::string& path,
                                      const DriverConfig& config, std::string* error, std::string* notice,
                                      const CatalogFileEdits* edits)
{
    if (path.empty()) {
        if (error)
            *error = NoConfigFilePlaceText();
        return 0;
    }
    const std::string file = AbsoluteFromWorkingFolder(path);
    const std::string source = sourcePath.empty() ? file : AbsoluteFromWorkingFolder(sourcePath);
    const bool moving = source != file;
    if (error)
        error->clear();
    if (notice)
        notice->clear();

    // A folder whose Path text would name another folder when read back.
    if (!PathTextReadsBack(file, config.folder, error))
        return 0;
    // Nor is a file created where a dangling link points.
    const std::string broken = BrokenLinkText(file);
    if (!broken.empty()) {
        if (error)
            *error = broken;
        return 0;
    }

    ConfigFileLock lock(*this);
    if (!lock.Acquire(file, error))
        return 0;
    if (moving && PathExists(file)) {
        // Another ravel_tool moved it first: its file is not to be overwritten with this one.
        if (error)
            *error = file + ": made by another ravel_tool meanwhile; nothing was saved (load it and save again)";
        return 0;
    }

    // What the file holds beyond the record is kept: the record's values go
    // into the file's own document. A file that was not understood (at its
    // load, or now) is written anew, the original kept aside.
    std::string reason;
    bool keepLines = true;
    auto keep = m_keepOnSave.find(source);
    if (keep != m_keepOnSave.end()) {
        reason = keep->second.reason;
        keepLines = keep->second.keepLines;
    }
    auto doc = std::make_unique<CIniFile>();
    const bool exists = PathExists(source);
    bool whole = !exists || !keepLines;
    if (exists && keepLines) {
        IniLoadInfo info;
        if (!doc->Load(source, nullptr, &info)) {
            // A file this process wrote itself is no one else's to keep.
            const auto stamp = m_stamps.find(source);
            const bool ownWrite = stamp != m_stamps.end() && stamp->second == info.stamp;
            if (reason.empty() && !ownWrite)
                reason = "was not understood when it was saved over (" + info.problem + ")";
            doc = std::make_unique<CIniFile>();
            whole = true;
        }
    }
    // A document written anew holds nothing the edits would change.
    if (edits && !whole)
        ApplyCatalogFileEdits(*doc, config, *edits);
    WriteConfig(*doc, config, file, {kVersion, ModuleBaseName(), kCompany});
    RemoveDroppedKeys(*doc, config);
    // A file in an ANSI code page is written back in it; a text it cannot
    // hold makes the file UTF-8, the original kept aside.
    std::string bytes;
    if (doc->m_codePage != 0 && !doc->ToFileBytes(bytes)) {
        if (reason.empty())
            reason = "was ANSI code page " + std::to_string(doc->m_codePage) +
                     " text, which cannot hold all of the new text, and is now written as UTF-8";
        doc->m_codePage = 0;
    }

    std::string keptAs;
    if (moving) {
        // The source stays as it is: nothing is kept aside, only said.
        if (notice && !reason.empty())
            *notice = "; " + source + " " + reason + (whole ? ", so the new file was written anew" : "");
        m_keepOnSave.erase(file);
    } else if (!reason.empty() && exists) {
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
