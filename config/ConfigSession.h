// One configuration session: the live and saved records, the configuration
// file they come from and go to, and what this process knows about that file
// (its last load, its stamps on disk, its lock, whether the next save keeps
// the old file as a backup). The command line and both windows are thin
// front-ends over one session each; tests and benchmarks make their own.
//
// Contract in brief:
//  - Nothing is read or written on construction; Load/Save touch the file,
//    the queries never do (except the stamp comparison, which reads it).
//  - Live() is what the window edits and the commands change; Saved() equals
//    the file as of the last Load or successful Save. Both are well over a
//    megabyte and live as long as the session.
//  - Calls on one session come from one thread, except the file lock, which
//    threads of the session may share.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "config/CatalogChange.h"
#include "config/ConfigFile.h"
#include "config/ConfigFileLock.h"
#include "config/DriverConfig.h"
#include "platform/Files.h"
#include "platform/Lock.h"

class ConfigSession {
public:
    // A session for the executable at executablePath: the default
    // configuration file and the first-run folder derive from it. An empty
    // path stands for the running executable.
    explicit ConfigSession(const std::string& executablePath = std::string());
    ~ConfigSession();
    ConfigSession(const ConfigSession&) = delete;
    ConfigSession& operator=(const ConfigSession&) = delete;

    // ---- where the file lives ----------------------------------------------------

    // The executable the session acts for (never empty unless the running
    // executable's path cannot be had).
    const std::string& Executable() const { return m_executable; }
    // Makes the module queries, the default file and the first run act as if
    // the executable were at exePath; empty goes back to the running one.
    void SetExecutable(const std::string& exePath);
    // The executable's folder without a trailing separator, and its file name
    // without folder and extension; empty when the path cannot be had.
    std::string ModuleFolder() const;
    std::string ModuleBaseName() const;

    // Where the configuration is kept, decided here and nowhere else. A file
    // named by SetFilePath is used as it is. Otherwise it is the file beside
    // the executable (its folder, its base name and ".ini", always added,
    // also to a base name holding a dot) when a save can write it there.
    // When it cannot (the folder cannot be written, the file is read-only,
    // or the folder is a system folder: a packaged copy under /usr or
    // /usr/local), the per-user file is used: ravel_tool.ini in the folder
    // ravel_tool under the user's settings folder (UserSettingsRoot), except
    // that an existing file beside the executable is read as long as there
    // is no per-user file, and the first save makes the per-user file from
    // it. Without a per-user folder, the file beside the executable (never
    // in a system folder). Asks the file system each time.
    ConfigPlace Place() const;
    // The configuration file loads read: Place().file. Empty when none can
    // be had: NoConfigFilePlaceText says why, and loading or saving an empty
    // path fails with that text.
    std::string FilePath() const;
    // Whether SetFilePath named the file (the command line's --config).
    bool FileNamed() const { return !m_filePathOverride.empty(); }
    // The folder a relative folder text of FilePath() starts from: the
    // folder of the file the system opens for it (links resolved), as its
    // Path value is read.
    std::string RelativeFolderBase() const;
    // Names another configuration file (the command line's --config); a
    // relative path is taken against the working folder now. An empty text
    // goes back to the default.
    void SetFilePath(const std::string& path);
    // Replaces the test of whether the executable's folder is writable (null
    // restores the default, the rule the safe file replacement applies).
    void SetFolderWritableCheck(bool (*check)(const std::string& folder));

    // ---- the records ----------------------------------------------------------------

    DriverConfig& Live() { return *m_live; }
    const DriverConfig& Live() const { return *m_live; }
    const DriverConfig& Saved() const { return *m_saved; }
    // 1 when the live record differs from the saved one in what the file keeps.
    int IsConfigDirty() const;

    // Fills the records (see ConfigRecords) from FilePath(), or the first-run
    // values when there is none (written there in WriteFirstRun mode), and
    // makes the saved series current in the live record. Returns as
    // LoadConfigFile; the records are usable either way, and
    // LastLoadReport() tells the outcome.
    int LoadConfig(std::string* error, ConfigLoadMode mode = ConfigLoadMode::WriteFirstRun,
                   ConfigRecords records = ConfigRecords::LiveAndSaved);
    // Writes the live record to Place().saveFile; only after the write
    // succeeded does it become the saved one. 0 with a reason on failure,
    // leaving the configuration counted as changed. *notice as at
    // SaveConfigFile, or ConfigMovedText when this save moved the
    // configuration from the file beside the executable to the per-user one.
    // *edits, when not null, is carried out on the file's document first
    // (the catalog commands' renames and removals, config/CatalogChange.h).
    int SaveConfig(std::string* error, std::string* notice = nullptr, const CatalogFileEdits* edits = nullptr);
    // What the last LoadConfig found (an empty report before the first).
    const ConfigLoadReport& LastLoadReport() const { return m_lastLoad; }
    // Why a generation for the live record's current series would be wrong:
    // the last load's file lists IPs of that series that the record could
    // not hold, so the generated lists would leave them out and number the
    // others differently. Empty when there are none; otherwise "<file>: ..."
    // naming each of them.
    std::string GenerationRefusal() const;

    // ---- any configuration file ------------------------------------------------

    // Fills the record from the file, or makes the first-run configuration and
    // writes the file when there is none. Relative Path texts are resolved
    // against the configuration file's folder. Returns 1 when the file was
    // understood and every value taken (or the file was created); 0 with the
    // reasons in *error otherwise: "<file>: not understood (<cause>)" and the
    // report's error. The record is usable either way. A
    // missing file gives the first-run configuration in memory only in
    // ReadOnly mode; in WriteFirstRun mode it is written, under the file's
    // lock. *report, when not null, tells the outcome. Records the file's stamp, and for a file not understood or
    // converted that the next save keeps the old file as <file>.bak.
    int LoadConfigFile(const std::string& path, DriverConfig& config, std::string* error,
                       ConfigLoadMode mode = ConfigLoadMode::WriteFirstRun, ConfigLoadReport* report = nullptr);
    // Writes the record to the file through a safe replacement, holding the
    // file's ConfigFileLock. What the file holds that the record does not own
    // (other sections and keys, lines that are no key, what did not fit) stays
    // as it stands and in its place; the lines of changed values are rewritten
    // where they are. A missing file, or one that was not understood, is
    // written anew. Returns 1 on success; 0 with the reason (path and cause) in
    // *error, the file unchanged. *notice, when not null, receives
    // "<file>: <text>" when the save did something beyond writing: keeping a
    // file that was not understood, or was converted, as .bak; and a line
    // "<file>: <fact> could not be kept: <cause>" for each fact of the old
    // file (owner, mode, extended attribute, ACL) that the new one lacks.
    int SaveConfigFile(const std::string& path, const DriverConfig& config, std::string* error,
                       std::string* notice = nullptr);
    // Whether the file on disk is still what this session last loaded or
    // saved there (compared by size and content hash): 1 when it changed,
    // appeared or vanished since, 0 when not, -1 when this session never
    // loaded or saved it.
    int ConfigFileChangedOnDisk(const std::string& path) const;

private:
    friend class ConfigFileLock;
    // The first-run configuration for this session's executable.
    void FirstRun(DriverConfig& config) const;
    int LoadFirstRun(const std::string& file, DriverConfig& config, std::string* error, ConfigLoadMode mode,
                     ConfigLoadReport& out);
    // Writes the record to `path`, keeping what `source` holds beyond it:
    // source is path itself, or the file a moved configuration comes from
    // (left as it is, so nothing is kept aside as a backup).
    int SaveConfigFileFrom(const std::string& source, const std::string& path, const DriverConfig& config,
                           std::string* error, std::string* notice, const CatalogFileEdits* edits = nullptr);
    void SetKeepOnSave(const std::string& file, const std::string& reason, bool keepLines = false);

    std::string m_executable;
    std::string m_filePathOverride;
    bool (*m_folderWritable)(const std::string&) = CanCreateFilesIn;

    // Both records in one stretch of memory that can be backed by large pages.
    // Filling a record touches rows all over its megabyte, and with small
    // pages every first touch of 4 KB is a page fault of its own: dozens per
    // load, each of them slow on a virtual machine.
    DriverConfig* m_records = nullptr;
    bool m_recordsAllocated = false;
    DriverConfig* m_live = nullptr;
    DriverConfig* m_saved = nullptr;
    ConfigLoadReport m_lastLoad;

    // Files whose last load did not take them as they stand (not understood,
    // or converted), with the reason; the first save over one keeps it aside.
    // A converted file was understood, so the new one still keeps its lines.
    struct KeepOnSave {
        std::string reason;
        bool keepLines = false;
    };
    std::map<std::string, KeepOnSave> m_keepOnSave;
    // What each file held when this session last loaded or saved it.
    std::map<std::string, FileStamp> m_stamps;

    // The configuration locks this session holds, one per locked folder, with
    // the number of ConfigFileLock objects sharing each.
    struct SharedFolderLock {
        std::string folder;
        int holders = 0;
        FolderLock lock;
    };
    std::mutex m_locksMutex;
    std::vector<std::unique_ptr<SharedFolderLock>> m_locks;
};
