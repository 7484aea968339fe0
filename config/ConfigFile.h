// What loading and saving the configuration file report, and its lock. The
// file's place and the records are a ConfigSession's (config/ConfigSession.h);
// the mapping onto its sections is config/ConfigMapping.h.
#pragma once

#include <string>
#include <vector>

#include "config/DriverConfig.h"

class ConfigSession;

// Why there is no configuration file to load or save: an installed copy
// with neither $XDG_CONFIG_HOME nor $HOME set.
std::string NoConfigFilePlaceText();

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

// Why a generation for the current series of the record would be wrong:
// the file lists IPs of that series that the record could not hold, so the
// generated lists would leave them out and number the others differently.
// Empty when there are none; otherwise "<file>: ..." naming each of them.
std::string GenerationRefusal(const ConfigLoadReport& report, const DriverConfig& config);

// How long a lock on the configuration file is waited for by default.
constexpr int CONFIG_LOCK_WAIT_MS = 10000;

// Keeps other ravel_tool processes from changing the configuration file
// while held: `set` holds it from its load to its save, SaveConfigFile and a
// first-run write hold it while they write. Within one session it is shared,
// so taking it again while it is held does not wait. Nothing is created on
// disk. Where the file system has no locks it is not held and nothing waits.
class ConfigFileLock {
public:
    explicit ConfigFileLock(ConfigSession& session) : m_session(session) {}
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
    ConfigSession& m_session;
    std::string m_folder;
};
