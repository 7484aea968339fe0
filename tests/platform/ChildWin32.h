// Another process for the Windows tests: this test program run again with
// only Win32Child.DISABLED_Helper (ChildWin32Test.cpp), which does one task
// on one path, says it is ready and waits to be killed.
#pragma once

#include <string>

#include "platform/win32/Win32Support.h"

// Tasks the helper knows.
constexpr const char kTaskHoldLock[] = "lock";         // holds the folder's FolderLock
constexpr const char kTaskHoldFile[] = "hold";         // holds the file open without sharing
constexpr const char kTaskPrepare[] = "prepare";       // prepares a replacement of the file, never commits
constexpr const char kTaskExecutable[] = "executable"; // writes ExecutablePath() into the file and ends

class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess() { Kill(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts the helper on `path` and waits until it has done its task.
    // False with the reason when it could not be started or gave up.
    bool Start(const std::string& task, const std::string& path, const std::string& scratch, std::string* why);
    // Ends it the hard way, as the task manager would.
    void Kill();

private:
    PROCESS_INFORMATION m_process = {};
    bool m_running = false;
};

// Runs the helper from the given copy of the test program and waits for it.
// Its exit code.
int RunHelper(const std::string& program, const std::string& task, const std::string& path);
