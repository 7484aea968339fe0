// Standard output that cannot be written is an error on Windows too; a
// reader that leaves early (a pipe closed, as `| more` quit) is not.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <string>

#include "support/TestSupport.h"

namespace {

// Runs ravel_tool.com with this standard output and standard error to a
// file; the exit status and what it said.
ProcessResult RunWithOutput(HANDLE out, const std::string& config)
{
    const std::filesystem::path errPath = std::filesystem::temp_directory_path() / L"ravel_output_err.txt";
    // The child can use only handles marked inheritable, and CreateProcessW below passes them on
    // because its inherit argument is TRUE.
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    // Delete-on-close removes the file with its last handle, so the text has to be read back
    // through this handle before it is closed.
    HANDLE err = CreateFileW(errPath.c_str(), GENERIC_READ | GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    EXPECT_NE(err, INVALID_HANDLE_VALUE);
    // Both paths are quoted in case they hold spaces. The string is not const because
    // CreateProcessW may write into its command line.
    std::wstring line = L"\"" + FsPath(RAVEL_TOOL_COM).wstring() + L"\" --config \"" +
                        FsPath(config).wstring() + L"\" list";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = INVALID_HANDLE_VALUE;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process = {};
    ProcessResult result;
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                        &process)) {
        // ADD_FAILURE is used because the ASSERT macros return void and cannot stand in a function
        // with a result; the caller gets a default result.
        ADD_FAILURE() << "cannot start ravel_tool.com: error " << GetLastError();
        CloseHandle(err);
        return result;
    }
    // Before the process has ended, GetExitCodeProcess would give STILL_ACTIVE and the error text
    // could be incomplete.
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    result.exitCode = static_cast<int>(code);
    // The child writes through an inherited handle to the same file object, so the shared file
    // pointer stands after its last byte. Without the rewind nothing would be read.
    SetFilePointer(err, 0, nullptr, FILE_BEGIN);
    char buf[4096];
    DWORD n = 0;
    while (ReadFile(err, buf, sizeof buf, &n, nullptr) && n > 0)
        result.err.append(buf, n);
    CloseHandle(err);
    return result;
}

TEST(StandardOutputWin32, AWriteThatFailsIsStatusTwoAndAReaderLeavingIsNone)
{
    ScratchDir dir;
    const std::string config = dir / "ravel_tool.ini";
    WriteFileOrDie(config, TestData("first_run.ini"));
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};

    {
        SCOPED_TRACE("a pipe whose reader is gone");
        HANDLE read = nullptr;
        HANDLE write = nullptr;
        ASSERT_TRUE(CreatePipe(&read, &write, &inherit, 0));
        // This has to come before the child starts: the read end is inheritable too, and a copy in
        // the child would keep the pipe open for writing.
        CloseHandle(read);
        const ProcessResult r = RunWithOutput(write, config);
        CloseHandle(write);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.err, "");
    }
    {
        SCOPED_TRACE("no standard output");
        const ProcessResult r = RunWithOutput(INVALID_HANDLE_VALUE, config);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.err, "ravel_tool: standard output: Bad file descriptor\n");
    }
    {
        SCOPED_TRACE("a file it may not write");
        const std::string path = dir / "read-only.txt";
        WriteFileOrDie(path, "");
        // The handle is valid but carries read access only, so the failure comes at the write and
        // not when the process starts.
        HANDLE file = CreateFileW(FsPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  &inherit, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        const ProcessResult r = RunWithOutput(file, config);
        CloseHandle(file);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.err, "ravel_tool: standard output: Permission denied\n");
        EXPECT_EQ(ReadFileOrDie(path), "");
    }
}

}  // namespace
