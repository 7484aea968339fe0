// The helper that the Windows tests run in another process (ChildWin32.h).
// Disabled, so that only a parent test that asks for it runs it.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/Platform.h"
#include "platform/ChildWin32.h"
#include "support/TestSupport.h"

namespace {

// Parent and helper talk through these names alone: Start() sets all three, RunHelper() the first
// two, and the helper reads them back.
constexpr char kTaskVariable[] = "RAVEL_TEST_CHILD_TASK";
constexpr char kPathVariable[] = "RAVEL_TEST_CHILD_PATH";
constexpr char kReadyVariable[] = "RAVEL_TEST_CHILD_READY";

// The quotes keep a program path with spaces in one argument. Both flags are needed, since gtest
// skips a DISABLED_ test even when the filter names it.
std::wstring CommandLineFor(const std::string& program)
{
    return L"\"" + Wide(program) + L"\" --gtest_also_run_disabled_tests --gtest_filter=Win32Child.DISABLED_Helper";
}

TEST(Win32Child, DISABLED_Helper)
{
    const std::string task = EnvironmentValue(kTaskVariable);
    const std::string path = EnvironmentValue(kPathVariable);
    const std::string ready = EnvironmentValue(kReadyVariable);
    // The ready path is not checked, because RunHelper() sets none.
    ASSERT_FALSE(task.empty() || path.empty());
    std::string error;
    // Declared outside the branches, so that what a task holds is still held during the sleep at
    // the end.
    FolderLock lock;
    HANDLE held = INVALID_HANDLE_VALUE;
    PendingReplacement pending;
    if (task == kTaskHoldLock) {
        ASSERT_TRUE(lock.Acquire(path, &error)) << error;
    } else if (task == kTaskHoldFile) {
        // Share mode 0 makes other opens of the file fail while this handle is open.
        held = CreateFileW(WidePath(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE) << GetLastError();
    } else if (task == kTaskPrepare) {
        ASSERT_TRUE(PrepareReplaceFile(path, "never committed\r\n", pending, &error)) << error;
        // The parent's TerminateProcess() runs no destructors, so the prepared replacement is
        // neither committed nor dropped in the normal way.
        ASSERT_TRUE(pending.Flush(&error)) << error;
    } else if (task == kTaskExecutable) {
        ASSERT_TRUE(ReplaceFile(path, ExecutablePath(), &error)) << error;
        // Ends without a ready file: the parent waits for the exit code instead.
        return;
    } else {
        FAIL() << "unknown task " << task;
    }
    // Reached only when the task succeeded. A failed ASSERT returns earlier, and Start() then sees
    // the process end.
    ASSERT_TRUE(ReplaceFile(ready, "ready", &error)) << error;
    // The parent kills it long before this ends.
    std::this_thread::sleep_for(std::chrono::seconds(60));
}

}  // namespace

bool ChildProcess::Start(const std::string& task, const std::string& path, const std::string& scratch,
                         std::string* why)
{
    const std::string ready = JoinPath(scratch, "child-ready-" + task);
    // A ready file left by an earlier helper would end the wait below too soon.
    DeleteFileW(WidePath(ready).c_str());
    // CreateProcessW() gets no environment block below, so the child inherits these from this
    // process. They must be set before the call.
    ScopedEnv taskVariable(kTaskVariable, task.c_str());
    ScopedEnv pathVariable(kPathVariable, path.c_str());
    ScopedEnv readyVariable(kReadyVariable, ready.c_str());
    std::wstring line = CommandLineFor(ExecutablePath());
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    // The command line is passed as a writable buffer because CreateProcessW() may change it.
    if (!CreateProcessW(Wide(ExecutablePath()).c_str(), line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                        nullptr, nullptr, &startup, &m_process)) {
        *why = "cannot start the helper: " + WindowsErrorText(GetLastError());
        return false;
    }
    // From here Kill() has handles to close, also when the wait below fails.
    m_running = true;
    // Starting a process under wine takes a second or two.
    for (int waited = 0; waited < 600; ++waited) {
        if (PathExists(ready))
            return true;
        // This wait is also the pause between looks at the ready file: 600 rounds of 50 ms give
        // the 30 s.
        if (WaitForSingleObject(m_process.hProcess, 50) == WAIT_OBJECT_0) {
            DWORD code = 0;
            GetExitCodeProcess(m_process.hProcess, &code);
            *why = "the helper ended with " + std::to_string(code) + " before it was ready";
            return false;
        }
    }
    *why = "the helper was not ready within 30 s";
    return false;
}

void ChildProcess::Kill()
{
    if (!m_running)
        return;
    TerminateProcess(m_process.hProcess, 9);
    // TerminateProcess() only starts the ending. After this wait the helper's locks and open files
    // no longer stand in a test's way.
    WaitForSingleObject(m_process.hProcess, INFINITE);
    CloseHandle(m_process.hThread);
    CloseHandle(m_process.hProcess);
    m_running = false;
}

int RunHelper(const std::string& program, const std::string& task, const std::string& path)
{
    const ProcessResult result =
        RunProcess(program, {"--gtest_also_run_disabled_tests", "--gtest_filter=Win32Child.DISABLED_Helper"},
                   std::string(), {std::string(kTaskVariable) + "=" + task, std::string(kPathVariable) + "=" + path});
    return result.exitCode;
}
