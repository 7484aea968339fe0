// Facts of the running process: where it is, its working folder, its
// environment and arguments, memory, modules and error texts.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Full path of the running executable; empty when it cannot be had.
std::string ExecutablePath();

// A path typed by the user, made absolute against the working folder, its
// "." and ".." steps taken as the system takes them (ResolveDotSteps).
std::string AbsoluteFromWorkingFolder(std::string_view path);

// An environment variable's value in UTF-8; empty when unset.
std::string EnvironmentValue(const char* name);

// The folder for a user's own settings: $XDG_CONFIG_HOME, else ~/.config on
// POSIX; %APPDATA% on Windows. Empty when none is known.
std::string UserSettingsRoot();

// Whether a program in this folder was installed by the system's packages
// (POSIX: under /usr, /usr/local included), whose folders are not the
// place for a user's settings even when the user could write there. Never
// on Windows, where an installed copy keeps its settings beside itself.
bool IsSystemProgramFolder(const std::string& folder);

// Whether this folder, or one above it, is where programs are installed
// (POSIX: as IsSystemProgramFolder; Windows: %LOCALAPPDATA%\Programs and
// the Program Files folders), which holds no driver library of the user's.
bool IsInstalledProgramFolder(const std::string& folder);

// The program's arguments in UTF-8, the program's name first. On Windows
// they are taken from the UTF-16 command line, whatever the code page;
// elsewhere they are argv as given.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// Makes the standard streams carry the program's UTF-8 bytes as they are
// (on Windows: no "\n" to "\r\n" translation, and a console that shows
// UTF-8), and a write to a pipe whose reader is gone fail instead of ending
// the process (POSIX: SIGPIPE ignored), so that FlushStandardOutput can tell.
void PrepareStandardStreams();

// Flushes what the program wrote to standard output (std::cout and stdout).
// True when all of it was written, or when the reader went away (a pipe
// closed early, as `| head -1` does, is no error); false with the cause in
// *cause when a write failed otherwise (a full disk, a closed stream).
bool FlushStandardOutput(std::string* cause);

// Makes a write past the process's file-size limit fail with an error that
// the program reports, instead of ending the process mid-way (POSIX:
// SIGXFSZ ignored). Windows has no such limit.
void ReportFileSizeLimitAsErrors();

// Sets `size` bytes at `data` (memory this process allocated and owns) to
// zero. Large page-aligned stretches are handed back to the system where it
// gives zero pages when they are next touched, instead of being written.
void ZeroFillMemory(void* data, size_t size);

// Zero-filled memory for whole files: null when there is none. Large
// stretches are asked of the system directly, where it can back them with
// large pages (fewer page faults, each one costly, on the way in).
void* AllocateZeroedMemory(size_t size);
// Gives back what AllocateZeroedMemory handed out, with the same size.
void FreeZeroedMemory(void* data, size_t size);

// Runs `program` in place of this process with `arguments` (the program's
// name first) and the same environment. Returns only when that cannot be
// done, with "<program>: <cause>" in *error. On Windows, where a process
// cannot be replaced, it always returns so.
bool RunInPlaceOfThisProcess(const std::string& program, const std::vector<std::string>& arguments,
                             std::string* error);

// The C library's text for an errno value.
std::string SystemErrorText(int errorNumber);

// The system's own words for a name that names no file, as its calls give
// them ("No such file or directory"; on Windows, the text of
// ERROR_FILE_NOT_FOUND).
std::string NoSuchFileText();
