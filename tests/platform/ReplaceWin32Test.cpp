// Safe replacement against what only Windows has: the read-only attribute,
// files held open without sharing, attributes and creation times.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include <aclapi.h>
#include <sddl.h>

#include "platform/ChildWin32.h"
#include "platform/Platform.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// Each test puts a file in a scratch folder, brings it into a state special to Windows, runs the
// replacement calls on it, and then checks the result, the error text and what is left on disk.
// Replacement goes either in one step through ReplaceFile, or in two through PrepareReplaceFile
// and Commit on a PendingReplacement. Listing is the check for leftovers: its names are sorted
// because directory order is unspecified, so a temporary file or backup left behind makes two
// listings differ. Handles opened without sharing must be closed before the file is read back.
std::vector<std::string> Listing(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(FsPath(folder)))
        names.push_back(Utf8Of(entry.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
}

// A failed query gives INVALID_FILE_ATTRIBUTES, which has every bit set, so testing one bit with &
// means something only for a file known to exist. The tests read the file's text first.
DWORD AttributesOf(const std::string& path)
{
    return GetFileAttributesW(WidePath(path).c_str());
}

TEST(Win32Replace, TheReadOnlyAttributeIsRefusedAndKept)
{
    ScratchDir dir;
    const std::string path = dir / "drv.h";
    WriteFileOrDie(path, "keep me\r\n");
    ASSERT_TRUE(SetFileAttributesW(WidePath(path).c_str(), FILE_ATTRIBUTE_READONLY));
    // Taken after the file is made, so the comparison at the end finds any file the three refused
    // calls add.
    const auto listing = Listing(dir.Path());

    std::string error;
    EXPECT_FALSE(CanReplaceFile(path, &error));
    EXPECT_EQ(error, path + ": file is read-only");
    // Emptied so that the next comparison can't pass on the message left by the call before.
    error.clear();
    EXPECT_FALSE(ReplaceFile(path, "changed\r\n", &error));
    EXPECT_EQ(error, path + ": file is read-only");
    PendingReplacement pending;
    // The two-step way must refuse at its first step and leave nothing pending, so that there is
    // nothing to commit later.
    EXPECT_FALSE(PrepareReplaceFile(path, "changed\r\n", pending, &error));
    EXPECT_FALSE(pending.Pending());

    EXPECT_EQ(ReadFileOrDie(path), "keep me\r\n");
    EXPECT_TRUE(AttributesOf(path) & FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(Listing(dir.Path()), listing);
}

TEST(Win32Replace, AFileHeldWithoutSharingIsInUseAndUntouched)
{
    ScratchDir dir;
    const std::string path = dir / "drv.c";
    WriteFileOrDie(path, "old\r\n");
    // Recorded before the handle below is opened, since its share mode also keeps out readers.
    const FileState before = StateOf(path);
    const auto listing = Listing(dir.Path());
    // Share mode 0 makes later opens for reading, writing or deleting fail with a sharing
    // violation until this handle is closed, even those from the same process.
    HANDLE held = CreateFileW(WidePath(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE) << GetLastError();

    std::string error;
    // The steady clock can't be set back or forward, so a change of the system time during the
    // wait doesn't falsify the measured span.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(ReplaceFile(path, "new\r\n", &error));
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(error, path + ": in use by another program");
    // It gave the holder time to let go before refusing.
    EXPECT_GE(waited, std::chrono::milliseconds(500));
    error.clear();
    EXPECT_FALSE(CanReplaceFile(path, &error));
    EXPECT_EQ(error, path + ": in use by another program");
    // Has to come before StateOf, which could not read the file while it is held.
    CloseHandle(held);

    EXPECT_TRUE(StateOf(path) == before);
    EXPECT_EQ(Listing(dir.Path()), listing);
}

TEST(Win32Replace, AFileHeldByAnotherProcessIsInUse)
{
    ScratchDir dir;
    const std::string path = dir / "drv.c";
    WriteFileOrDie(path, "old\r\n");
    const FileState before = StateOf(path);
    ChildProcess holder;
    std::string why;
    // The child gets the scratch folder as well as the path. The listing is taken only once it has
    // started, so that whatever it has put there by then counts as present before the replacement.
    ASSERT_TRUE(holder.Start(kTaskHoldFile, path, dir.Path(), &why)) << why;
    const auto listing = Listing(dir.Path());

    std::string error;
    EXPECT_FALSE(ReplaceFile(path, "new\r\n", &error));
    EXPECT_EQ(error, path + ": in use by another program");
    EXPECT_EQ(Listing(dir.Path()), listing);

    // Gone with its holder; the file as it was (it could not be read while held).
    holder.Kill();
    EXPECT_TRUE(StateOf(path) == before);
    // The same call that was refused now succeeds, which shows that the child's handle was the
    // only obstacle.
    ASSERT_TRUE(ReplaceFile(path, "new\r\n", &error)) << error;
    EXPECT_EQ(ReadFileOrDie(path), "new\r\n");
}

// The holder lets go after 300 ms, while a refusal comes no sooner than 500 ms, as the test of a
// lasting hold checks. The first tries therefore meet the hold and a later one gets through.
TEST(Win32Replace, AHolderThatLetsGoWithinTheRetriesIsWaitedFor)
{
    ScratchDir dir;
    const std::string path = dir / "drv.c";
    WriteFileOrDie(path, "old\r\n");
    HANDLE held = CreateFileW(WidePath(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE) << GetLastError();
    // The handle is copied into the thread, which alone closes it; the test must not close it
    // again.
    std::thread letGo([held] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        CloseHandle(held);
    });
    std::string error;
    // An EXPECT and not an ASSERT: returning here would destroy a thread that was not joined, and
    // that ends the whole test program.
    EXPECT_TRUE(ReplaceFile(path, "new\r\n", &error)) << error;
    letGo.join();
    EXPECT_EQ(ReadFileOrDie(path), "new\r\n");
    EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"drv.c"});
}

TEST(Win32Replace, ACommitRefusedAsInUseLeavesNoFileBehind)
{
    // Prepared while free; held without sharing when the new text is put in
    // place: neither the temporary file nor the old text's backup stays.
    ScratchDir dir;
    const std::string path = dir / "drv.c";
    WriteFileOrDie(path, "old\r\n");
    std::string error;
    PendingReplacement pending;
    ASSERT_TRUE(PrepareReplaceFile(path, "new\r\n", pending, &error)) << error;
    // Opened only after the preparation has succeeded, so that Commit is the step that meets the
    // hold.
    HANDLE held = CreateFileW(WidePath(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE) << GetLastError();
    // Not fatal on failure, so the handle below is closed either way and the file can be read
    // again.
    EXPECT_FALSE(pending.Commit(&error));
    CloseHandle(held);
    EXPECT_EQ(error, path + ": in use by another program");
    // A refused commit also ends the replacement: it is no longer pending, so another try has to
    // start with PrepareReplaceFile.
    EXPECT_FALSE(pending.Pending());
    EXPECT_EQ(ReadFileOrDie(path), "old\r\n");
    EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"drv.c"});
}

TEST(Win32Replace, ADroppedOrKilledReplacementLeavesNoFileBehind)
{
    ScratchDir dir;
    const std::string path = dir / "drv.c";
    WriteFileOrDie(path, "old\r\n");
    std::string error;
    {
        // The inner block ends without a Commit, so the destructor alone has to remove the
        // prepared text. Flush is called first to cover a drop at that later stage too.
        PendingReplacement dropped;
        ASSERT_TRUE(PrepareReplaceFile(path, "dropped\r\n", dropped, &error)) << error;
        ASSERT_TRUE(dropped.Flush(&error)) << error;
    }
    EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"drv.c"});

    // A process killed while its new text waits: the temporary file was
    // marked to go with its last handle.
    ChildProcess child;
    std::string why;
    ASSERT_TRUE(child.Start(kTaskPrepare, path, dir.Path(), &why)) << why;
    child.Kill();
    // Removing the child's marker file returns true only if it existed, which proves that the
    // child had got that far before it was killed. It also has to go for the listing to hold drv.c
    // alone.
    ASSERT_TRUE(fs::remove(FsPath(dir / "child-ready-prepare")));
    EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"drv.c"});
    EXPECT_EQ(ReadFileOrDie(path), "old\r\n");
}

// Wine's ntdll exports wine_get_version and the one of Windows does not. GetModuleHandleW takes no
// reference to the module, so there is nothing to release.
bool RunningUnderWine()
{
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

// FILE_READ_ATTRIBUTES is enough to ask for the times. The check is an EXPECT because ASSERT can't
// be used in a function that returns a value; if the open fails, the test is marked failed and the
// zeroed time is returned.
FILETIME CreationTimeOf(const std::string& path)
{
    FILETIME created = {};
    HANDLE h = CreateFileW(WidePath(path).c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE) << path;
    GetFileTime(h, &created, nullptr, nullptr);
    CloseHandle(h);
    return created;
}

TEST(Win32Replace, TheOldFilesAttributesAndCreationTimeStay)
{
    ScratchDir dir;
    const std::string path = dir / "drv.c";
    WriteFileOrDie(path, "old\r\n");
    ASSERT_TRUE(SetFileAttributesW(WidePath(path).c_str(), FILE_ATTRIBUTE_HIDDEN));
    // A creation time long past, 2001-01-01.
    const FILETIME longAgo = {0x6F2A8000u, 0x01C07385u};
    {
        // FILE_WRITE_ATTRIBUTES is the access SetFileTime needs. The handle shares reading only,
        // so it must be closed before ReplaceFile runs or it would itself count as a holder.
        HANDLE h = CreateFileW(WidePath(path).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                               OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        // The two null arguments leave the times of last access and last write as they are.
        ASSERT_TRUE(SetFileTime(h, &longAgo, nullptr, nullptr));
        CloseHandle(h);
    }

    std::string error;
    std::vector<std::string> warnings;
    ASSERT_TRUE(ReplaceFile(path, "new\r\n", &error, &warnings)) << error;
    EXPECT_EQ(ReadFileOrDie(path), "new\r\n");
    EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"drv.c"});
    // Compared with an empty list instead of asking empty(), so a failure prints the warnings
    // themselves.
    EXPECT_EQ(warnings, std::vector<std::string>{});
    // Still hidden. (The archive mark is the system's to set on a changed file.)
    EXPECT_TRUE(AttributesOf(path) & FILE_ATTRIBUTE_HIDDEN);
    // Wine keeps no creation time of its own: the file system's is the one it shows.
    if (RunningUnderWine())
        GTEST_SKIP() << "creation times are kept only where the system keeps them";
    // The skip above returns from the test only after text, listing, warnings and the hidden
    // attribute are checked, so under Wine just the creation time goes unchecked.
    const FILETIME created = CreationTimeOf(path);
    EXPECT_EQ(created.dwHighDateTime, longAgo.dwHighDateTime);
    EXPECT_EQ(created.dwLowDateTime, longAgo.dwLowDateTime);
}

// The access control list, in the system's own text form (SDDL).
std::string DaclText(const std::string& path)
{
    // GetNamedSecurityInfoW allocates the descriptor and the conversion allocates the text; each
    // is released with LocalFree, the text after it has been copied into the result.
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(WidePath(path).c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                              nullptr, nullptr, &descriptor) != ERROR_SUCCESS)
        return "(unreadable)";
    LPWSTR text = nullptr;
    std::string shown = "(no text)";
    if (ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION,
                                                             &text, nullptr)) {
        shown = Utf8(std::wstring(text));
        LocalFree(text);
    }
    LocalFree(descriptor);
    return shown;
}

TEST(Win32Replace, TheOldFilesAccessControlListStays)
{
    ScratchDir dir;
    const std::string path = dir / "drv.c";
    WriteFileOrDie(path, "old\r\n");
    // Protected (nothing inherited): everyone may read, the owner all, and
    // the built-in users group may write.
    const wchar_t* const kSddl = L"D:P(A;;FA;;;OW)(A;;FR;;;WD)(A;;FRFW;;;BU)";
    PSECURITY_DESCRIPTOR wanted = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(kSddl, SDDL_REVISION_1, &wanted, nullptr));
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    // This will point into the descriptor `wanted` and is no copy, so `wanted` may be freed only
    // after the list has been set on the file.
    PACL dacl = nullptr;
    ASSERT_TRUE(GetSecurityDescriptorDacl(wanted, &present, &dacl, &defaulted));
    // The PROTECTED flag keeps the folder's inheritable entries from being merged in. The cast is
    // needed because the function takes a non-const name.
    ASSERT_EQ(SetNamedSecurityInfoW(const_cast<wchar_t*>(WidePath(path).c_str()), SE_FILE_OBJECT,
                                    DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                    dacl, nullptr),
              static_cast<DWORD>(ERROR_SUCCESS));
    LocalFree(wanted);
    // Read back from the file and not taken from kSddl, since the system may spell the same list
    // differently.
    const std::string before = DaclText(path);
    // Wine keeps no list of its own: it shows one made from the POSIX mode.
    if (!RunningUnderWine()) {
        // With 0 as the start position, rfind matches at the very beginning or not at all, so this
        // is a test for the prefix.
        ASSERT_EQ(before.rfind("D:P", 0), 0u) << before;
    }

    std::string error;
    std::vector<std::string> warnings;
    ASSERT_TRUE(ReplaceFile(path, "new\r\n", &error, &warnings)) << error;
    EXPECT_EQ(ReadFileOrDie(path), "new\r\n");
    EXPECT_EQ(DaclText(path), before);
    EXPECT_EQ(warnings, std::vector<std::string>{});
}

// Another program opening the file at any moment finds it: the old text is
// never moved away before the new one takes its name.
TEST(Win32Replace, TheFileIsThereAtEveryMomentOfAReplacement)
{
    ScratchDir dir;
    const std::string path = dir / "drv.c";
    WriteFileOrDie(path, "round 0\r\n");
    std::atomic<bool> done{false};
    std::atomic<int> opened{0};
    std::atomic<int> missing{0};
    std::thread reader([&] {
        const std::wstring wide = WidePath(path);
        while (!done.load()) {
            // Sharing reading, writing and deleting keeps this reader from blocking the
            // replacement it watches. Failures other than a missing name are not counted, as they
            // don't say the file was gone.
            HANDLE h = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, 0, nullptr);
            if (h != INVALID_HANDLE_VALUE) {
                CloseHandle(h);
                ++opened;
            } else if (GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND) {
                ++missing;
            }
            // A second probe that asks by name without the test opening a handle. One gap may be
            // counted by both probes, which does no harm because the only accepted count is zero.
            if (GetFileAttributesW(wide.c_str()) == INVALID_FILE_ATTRIBUTES &&
                (GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND))
                ++missing;
        }
    });
    int replaced = 0;
    std::string error;
    // A failed round is recorded without leaving the test, since the reader thread still has to be
    // stopped and joined.
    for (int round = 1; round <= 300; ++round) {
        if (ReplaceFile(path, "round " + std::to_string(round) + "\r\n", &error))
            ++replaced;
        else
            ADD_FAILURE() << error;
    }
    done = true;
    reader.join();
    EXPECT_EQ(replaced, 300);
    EXPECT_EQ(missing.load(), 0) << "of " << opened.load() << " opens";
    // Without one successful open, a count of zero missing files would prove nothing.
    EXPECT_GT(opened.load(), 0);
    EXPECT_EQ(ReadFileOrDie(path), "round 300\r\n");
    EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"drv.c"});
}

}  // namespace
