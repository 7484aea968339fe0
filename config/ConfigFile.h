// What loading the configuration file reports, and how it may load. The
// file's place and the records are a ConfigSession's (config/ConfigSession.h),
// its lock config/ConfigFileLock.h; the mapping onto its sections is
// config/ConfigMapping.h.
#pragma once

#include <string>
#include <vector>

#include "config/DriverConfig.h"

// The folder an installed copy keeps its configuration file in, under the
// user's configuration folder.
constexpr char USER_CONFIG_FOLDER[] = "ravel_tool";

// Where a session keeps its configuration when no file is named: beside the
// executable, or the per-user file (USER_CONFIG_FOLDER under the user's
// configuration folder). Decided by ConfigSession::Place alone; loads,
// saves, the listing, the help and the window all ask it.
struct ConfigPlace {
    // The file loads read (ConfigSession::FilePath()). Empty when there is
    // no place: NoConfigFilePlaceText says why.
    std::string file;
    // The file the next save writes: `file`, or the per-user file when
    // `file` is the existing file beside the executable and a save cannot
    // write there. That save makes the per-user file from `file` (not from
    // the first-run values), and from then on loads read the per-user file.
    std::string saveFile;
    // The file beside the executable when it exists but a save cannot write
    // it, with why ("read-only folder", "read-only file", "system folder");
    // both empty otherwise, and for a file named with --config.
    std::string beside;
    std::string besideProblem;
};

// What a user is told beside the file's name about where it is kept, in one
// line without the file's own name: why the file beside the executable is
// not the one in use, or that a save will write elsewhere. Empty when the
// file in use is simply the one beside the executable, the one named, or
// the per-user file of an installed copy.
std::string ConfigPlaceNote(const ConfigPlace& place);

// What the save that moves the configuration says, once: "<beside> cannot
// be written (<why>); the configuration is now kept in <saveFile>".
std::string ConfigMovedText(const ConfigPlace& place);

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
    // The series of the [IP_list_<series>] sections that [MCU] does not
    // name: lists the file keeps as they stand, no series' own.
    std::vector<std::string> keptLists;
    // "<file>: <cause>" when a value could not be taken (a Path that does
    // not fit, or names two folders), the first-run file could not be
    // written, or the file is a symbolic link that leads nowhere
    // ("<link>: dangling symbolic link to <target>"); empty otherwise.
    std::string error;
    // Whether that error is the Path's alone (the record's folder is empty):
    // a new folder takes its place.
    bool folderUnread = false;
    // The line of the file that holds each row of each IP list, by table and
    // row of the record as loaded (0 for a row the file does not hold).
    std::vector<std::vector<int>> ipKeyLines;
};

// What a load may write.
enum class ConfigLoadMode {
    // Nothing: a missing file gives the first-run values in memory only
    // (list, generate --check, the window taking the file's values again).
    ReadOnly,
    // A missing file is written with the first-run values, under the file's
    // lock (the window at start-up, generate).
    WriteFirstRun,
};

// Which of a session's records a load fills.
enum class ConfigRecords {
    // The saved record, and the live one as its copy: for a run that may save.
    LiveAndSaved,
    // The live record alone, for a run that never saves (a generation): a
    // megabyte less to fill and copy. The saved record is left as it was.
    LiveOnly,
};
