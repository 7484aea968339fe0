// Real file work in folders Windows programs often trip over: paths longer
// than MAX_PATH, "\\?\" spellings, and names outside ASCII.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/ChildWin32.h"
#include "platform/Platform.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// The names in a folder, by the system's own calls (std::filesystem here
// cannot list a folder over MAX_PATH).
std::vector<std::string> NamesIn(const std::string& folder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileW(WidePath(CombinePath(folder, "*")).c_str(), &found);
    if (h == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..")
            names.push_back(Utf8(name));
    } while (FindNextFileW(h, &found));
    FindClose(h);
    return names;
}

// Removes a tree by the system's own calls, for the same reason.
void RemoveTree(const std::string& folder)
{
    for (const std::string& name : NamesIn(folder)) {
        const std::string path = CombinePath(folder, name);
        if (IsDirectory(path))
            RemoveTree(path);
        else
            EXPECT_TRUE(DeleteFileW(WidePath(path).c_str())) << path;
    }
    EXPECT_TRUE(RemoveDirectoryW(WidePath(folder).c_str())) << folder << " " << GetLastError();
}

// Everything a generation does in a folder: make it, replace a file there
// whole and in two steps, read it back, lock the folder.
void WorkIn(const std::string& folder)
{
    std::string error;
    ASSERT_TRUE(CreateDirectories(folder, &error)) << error;
    EXPECT_TRUE(IsDirectory(folder));
    const std::string file = CombinePath(folder, "drv.c");
    ASSERT_TRUE(ReplaceFile(file, "first\r\n", &error)) << error;
    std::string contents;
    ASSERT_TRUE(ReadWholeFile(file, contents, &error)) << error;
    EXPECT_EQ(contents, "first\r\n");

    PendingReplacement pending;
    ASSERT_TRUE(PrepareReplaceFile(file, "second\r\n", pending, &error)) << error;
    ASSERT_TRUE(pending.Commit(&error)) << error;
    ASSERT_TRUE(ReadWholeFile(file, contents, &error)) << error;
    EXPECT_EQ(contents, "second\r\n");
    EXPECT_TRUE(CanReplaceFile(file, &error)) << error;

    FolderLock lock;
    ASSERT_TRUE(lock.Acquire(folder, &error)) << error;
    FolderLock other;
    EXPECT_EQ(other.AcquireWithin(folder, 0, &error), LockWait::Busy);
    EXPECT_EQ(LockFolderFor(file), folder);

    // Nothing else was left in the folder.
    EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"drv.c"});
}

TEST(Win32Folders, PathsLongerThanMaxPath)
{
    ScratchDir dir;
    const std::string top = dir / "a_folder_name_of_forty_characters_long_0";
    std::string folder = top;
    while (folder.size() <= MAX_PATH + 20)
        folder = CombinePath(folder, "a_folder_name_of_forty_characters_long_" + std::to_string(folder.size() % 10));
    ASSERT_GT(folder.size(), size_t{MAX_PATH});
    WorkIn(folder);
    // Really there, under the name given.
    EXPECT_NE(GetFileAttributesW((L"\\\\?\\" + Wide(folder)).c_str()), INVALID_FILE_ATTRIBUTES);
    // Removed here: the scratch folder's own clean-up cannot reach so deep.
    RemoveTree(top);
}

TEST(Win32Folders, TheLongFormOfAShortPath)
{
    ScratchDir dir;
    WorkIn("\\\\?\\" + (dir / "long form"));
    EXPECT_EQ(ReadFileOrDie(dir / "long form/drv.c"), "second\r\n");
}

TEST(Win32Folders, NamesOutsideAscii)
{
    ScratchDir dir;
    const std::string folder = dir / "Prüfung_驱动_ß";
    WorkIn(folder);
    EXPECT_EQ(ReadFileOrDie(JoinPath(folder, "drv.c")), "second\r\n");
    EXPECT_EQ(FileNameOf(folder), "Prüfung_驱动_ß");
    EXPECT_EQ(RelativePath(dir.Path(), JoinPath(folder, "Ünter")), ".\\Prüfung_驱动_ß\\Ünter");
}

TEST(Win32Folders, ExecutablePathOfAProgramWithANameOutsideAscii)
{
    ScratchDir dir;
    const std::string folder = dir / "Prüfung_驱动_ß";
    std::string error;
    ASSERT_TRUE(CreateDirectories(folder, &error)) << error;
    const std::string program = JoinPath(folder, "prüfung_工具.exe");
    ASSERT_TRUE(CopyFileW(Wide(ExecutablePath()).c_str(), Wide(program).c_str(), TRUE)) << GetLastError();
    const std::string answer = dir / "answer.txt";
    EXPECT_EQ(RunHelper(program, kTaskExecutable, answer), 0);
    const std::string reported = ReadFileOrDie(answer);
    EXPECT_EQ(reported, program);
    EXPECT_EQ(FileNameOf(reported), "prüfung_工具.exe");
    EXPECT_EQ(FileNameWithoutExtension(reported), "prüfung_工具");
    EXPECT_EQ(RemoveLastComponent(reported), folder);
}

}  // namespace
