// The configuration file: where it lives, and the mapping of DriverConfig onto
// its sections and keys in both directions.
#pragma once

#include <string>
#include <vector>

#include "config/DriverConfig.h"

// Folder of the running executable, without a trailing separator; empty when
// the executable's path cannot be had.
std::string GetModuleFolder();
// The executable's file name without folder and extension.
std::string GetModuleBaseName();

// The configuration file in use: the one named by SetConfigFilePath when set,
// otherwise the executable's folder, its base name and ".ini" (always added,
// also to a base name holding a dot). When the executable's folder is not
// writable, or is a system folder (a packaged copy under /usr or /usr/local),
// it is ravel_tool.ini in the folder ravel_tool under $XDG_CONFIG_HOME, or
// ~/.config when that is unset or empty. Empty when none of these can be had
// (an installed copy with neither variable set): NoConfigFilePlaceText says
// why, and loading or saving an empty path fails with that text.
std::string GetConfigFilePath();
std::string NoConfigFilePlaceText();
// Names another configuration file (the command line's --config); a relative
// path is taken against the working folder now. An empty text goes back to
// the default.
void SetConfigFilePath(const std::string& path);

// Makes the module functions, the default configuration file and the first
// run act as if the executable were at exePath; an empty text goes back to
// the running executable.
void SetModulePath(const std::string& exePath);
// Replaces the test of whether the executable's folder is writable (null
// restores the default, the rule the safe file replacement applies).
void SetFolderWritableCheck(bool (*check)(const std::string& folder));

// What a load of the configuration file found, for the user.
struct ConfigLoadReport {
    std::string file;      // the file, as an absolute path
    bool existed = false;  // false: there was none, and the first run's configuration was made
    // False when the file exists but was not understood whole: no [Config]
    // section, bytes that are not text, an encoding the reader cannot take,
    // or a read that stopped early. The record then holds what could be
    // read, and the next save first keeps the file as <file>.bak (or
    // .bak.<n>) and says so in its notice.
    bool understood = true;
    std::string problem;  // why not, without the file name: "no [Config] section found"
    // The encoding the file was converted from ("UTF-16LE", "UTF-16BE", or on
    // Windows "ANSI code page <n>" for bytes that are not UTF-8); the
    // next save writes the usual format and keeps the original as a backup.
    std::string convertedFrom;
    // Lines of the file that were read all the same but are probably not
    // what the user meant, or that were left out because they do not fit
    // (those stay in the file), each "<file>:<line>: warning: <text>".
    std::vector<std::string> warnings;
    // What was left out because it does not fit: a series beyond the 16 or
    // with a name or parts too long, an IP beyond the 256 of its series or
    // with a name or series list too long. Each has its warning above too.
    std::vector<ConfigNotHeld> notHeld;
    // "<file>: <cause>" when a value could not be taken (a Path that does
    // not fit) or the first-run file could not be written; empty otherwise.
    std::string error;
};

// Fills the record from the file, or makes the first-run configuration and
// writes the file when there is none. Relative Path texts are resolved
// against the configuration file's folder. Returns 1 when the file was
// understood and every value taken (or the file was created); 0 with the
// reasons in *error otherwise: "<file>: not understood (<cause>)" and the
// report's error. The record is usable either way. With writeFirstRun 0 a
// missing file gives the first-run configuration in memory only (generate
// --check writes nothing at all). *report, when not null, tells the outcome.
int LoadConfigFile(const std::string& path, DriverConfig& config, std::string* error, int writeFirstRun = 1,
                   ConfigLoadReport* report = nullptr);

// Why a generation for the current series of the record would be wrong:
// the file lists IPs of that series that the record could not hold, so the
// generated lists would leave them out and number the others differently.
// Empty when there are none; otherwise "<file>: ..." naming each of them.
std::string GenerationRefusal(const ConfigLoadReport& report, const DriverConfig& config);

// Writes the record to the file through a safe replacement, holding the
// file's ConfigFileLock. What the file holds that the record does not own
// (other sections and keys, lines that are no key, what did not fit) stays
// as it stands and in its place; the lines of changed values are rewritten
// where they are. A missing file, or one that was not understood, is
// written anew. Returns 1 on success; 0 with the reason (path and cause) in
// *error, the file unchanged. *notice, when not null, receives
// "<file>: <text>" when the save did something beyond writing: keeping a
// file that was not understood, or was converted, as .bak.
int SaveConfigFile(const std::string& path, const DriverConfig& config, std::string* error,
                   std::string* notice = nullptr);

// Start-up: fills the saved snapshot from GetConfigFilePath() (or the first-run
// defaults), copies it into the live configuration and makes the saved series
// current. Returns as LoadConfigFile; the records are usable either way.
int LoadConfig(std::string* error, int writeFirstRun = 1, ConfigLoadReport* report = nullptr);

// Writes the live configuration to GetConfigFilePath(); only after the write
// succeeded does it become the saved snapshot. Returns 0 with a reason on
// failure, leaving the configuration counted as changed.
int SaveConfig(std::string* error, std::string* notice = nullptr);

// How long a lock on the configuration file is waited for by default.
constexpr int CONFIG_LOCK_WAIT_MS = 10000;

// Keeps other ravel_tool processes from changing the configuration file
// while held: `set` holds it from its load to its save, SaveConfigFile and a
// first-run write hold it while they write. Within one process it is shared,
// so taking it again while it is held does not wait. Nothing is created on
// disk. Where the file system has no locks it is not held and nothing waits.
class ConfigFileLock {
public:
    ConfigFileLock() = default;
    ConfigFileLock(const ConfigFileLock&) = delete;
    ConfigFileLock& operator=(const ConfigFileLock&) = delete;
    ~ConfigFileLock() { Release(); }

    // Waits up to timeoutMs for other processes to let go. 1 when held, or
    // when it cannot be had on this file system; 0 with "<file>: in use by
    // another ravel_tool (waited <time>)" when another process kept it.
    int Acquire(const std::string& path, std::string* error, int timeoutMs = CONFIG_LOCK_WAIT_MS);
    bool Held() const { return !m_folder.empty(); }
    void Release();

private:
    std::string m_folder;
};

// Whether the file on disk is still what this process last loaded or saved
// there (compared by size and content hash): 1 when it changed, appeared or
// vanished since, 0 when not, -1 when this process never loaded or saved it.
int ConfigFileChangedOnDisk(const std::string& path);
