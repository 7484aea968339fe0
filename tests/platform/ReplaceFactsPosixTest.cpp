// A replacement keeps the facts of the file it replaces: mode, owner and
// group, extended attributes and the ACLs Linux keeps among them; a fact the
// new file cannot take is named in a warning.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "FileTestSupport.h"
#include "platform/Platform.h"
#include "support/TestSupport.h"

namespace {

// The expected warnings below spell this number out as "uid 65534", so they must change with it.
constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;
constexpr gid_t kUsers = 100;

// A snapshot taken before and after a replacement and compared as a whole. The contents are
// checked apart, since they are meant to change.
struct Facts {
    mode_t mode = 0;
    uid_t uid = 0;
    gid_t gid = 0;
    std::map<std::string, std::string> attributes;  // every extended attribute this process may list

    bool operator==(const Facts& other) const
    {
        return mode == other.mode && uid == other.uid && gid == other.gid && attributes == other.attributes;
    }
};

// GoogleTest prints the facts with this when a comparison fails. Values appear only as sizes,
// since they may be binary; two values of equal length therefore look alike in the message.
std::ostream& operator<<(std::ostream& out, const Facts& facts)
{
    out << "mode " << std::oct << facts.mode << std::dec << ", uid " << facts.uid << ", gid " << facts.gid;
    for (const auto& [name, value] : facts.attributes)
        out << ", " << name << " (" << value.size() << " bytes)";
    return out;
}

Facts FactsOf(const std::string& path)
{
    Facts facts;
    struct stat st;
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    // The mask keeps the permission, set-ID and sticky bits and drops the file type.
    facts.mode = st.st_mode & 07777;
    facts.uid = st.st_uid;
    facts.gid = st.st_gid;
    char names[4096];
    const ssize_t size = listxattr(path.c_str(), names, sizeof names);
    // listxattr returns the names back to back, each ended by a NUL. For "user.a" and "user.bc"
    // the size is 15: the first step moves to 7, the second to 15, and the loop ends.
    for (ssize_t at = 0; at < size;) {
        const std::string name(names + at);
        at += static_cast<ssize_t>(name.size()) + 1;
        char value[4096];
        const ssize_t n = getxattr(path.c_str(), name.c_str(), value, sizeof value);
        EXPECT_GE(n, 0) << name;
        // The length is passed because a value may hold NUL bytes. An empty attribute still gets
        // an entry, so losing it shows as a difference.
        facts.attributes[name] = std::string(value, n < 0 ? 0 : static_cast<size_t>(n));
    }
    return facts;
}

// ASSERT_EQ returns from this function only; a caller that must stop as well has to check for the
// fatal failure.
void SetAttribute(const std::string& path, const std::string& name, const std::string& value)
{
    ASSERT_EQ(setxattr(path.c_str(), name.c_str(), value.data(), value.size(), 0), 0)
        << path << ": " << name << ": " << SystemErrorText(errno);
}

bool HaveSetfacl()
{
    // The shell's status is 0 only if the program was found and ran; its output is thrown away to
    // keep the test log readable.
    return std::system("setfacl --version >/dev/null 2>&1") == 0;
}

void Setfacl(const std::string& arguments, const std::string& path)
{
    // The path is quoted so that a space in it does not split it, while the arguments are left for
    // the shell to split into words.
    ASSERT_EQ(std::system(("setfacl " + arguments + " '" + path + "'").c_str()), 0) << arguments << " " << path;
}

// Returns the ACL as text, to be compared before and after. The header is left out because it
// holds the file's name and owner, not ACL entries.
std::string Getfacl(const std::string& path)
{
    std::string text;
    FILE* pipe = popen(("getfacl --omit-header --absolute-names '" + path + "'").c_str(), "r");
    if (!pipe) {
        ADD_FAILURE() << "getfacl could not be started";
        return text;
    }
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0)
        text.append(buf, n);
    // pclose waits for getfacl and gives its status, so it comes after all output has been read.
    EXPECT_EQ(pclose(pipe), 0) << "getfacl " << path;
    return text;
}

// Whether user.* attributes can be given to files in the folder.
bool UserAttributesWork(const std::string& folder)
{
    const std::string probe = folder + "/probe";
    WriteFileOrDie(probe, "");
    const bool works = setxattr(probe.c_str(), "user.probe", "x", 1, 0) == 0;
    // The probe must go, or the later check for left-over files would find it.
    unlink(probe.c_str());
    return works;
}

enum class Needs { Nothing, Setfacl, Root };

// One way of giving the original its facts, and what it takes to do so. The test calls give after
// drv.c is written and before its facts are recorded.
struct FactCase {
    const char* name;
    Needs needs;
    // Gives the original (in `folder`) its facts.
    std::function<void(const std::string& folder, const std::string& file)> give;
};

const FactCase kFactCases[] = {
    {"mode 0640", Needs::Nothing, [](const std::string&, const std::string& f) { GivePosixMode(f, 0640); }},
    {"mode 0604 with the sticky bit", Needs::Nothing,
     [](const std::string&, const std::string& f) { GivePosixMode(f, 01604); }},
    {"set-group-ID bit of the process's own group", Needs::Nothing,
     [](const std::string&, const std::string& f) { GivePosixMode(f, 02664); }},
    {"user attributes, one binary, one empty", Needs::Nothing,
     [](const std::string&, const std::string& f) {
         SetAttribute(f, "user.origin", "vendor-1.2");
         // The length is given because the value begins with a NUL; built from the bare literal,
         // the string would be empty.
         SetAttribute(f, "user.digest", std::string("\0\x01\xff\n", 4));
         SetAttribute(f, "user.empty", "");
     }},
    {"ACL entries group:users:rw- user:nobody:rw-", Needs::Setfacl,
     [](const std::string&, const std::string& f) { Setfacl("-m group:users:rw-,user:nobody:rw-", f); }},
    {"ACL entries with a narrower mask, and a user attribute", Needs::Setfacl,
     [](const std::string&, const std::string& f) {
         // The mask limits both named entries to reading, whatever they grant. Linux shows the
         // mask as the group bits of the mode, so entries and mode have to be kept together.
         Setfacl("-m group:users:rwx,user:nobody:rw-,mask::r--", f);
         SetAttribute(f, "user.origin", "vendor-1.2");
     }},
    // The new file would get the folder's default ACL, which the original
    // does not have.
    {"no ACL in a folder with a default ACL", Needs::Setfacl,
     [](const std::string& folder, const std::string& f) {
         // The file exists by now, so the folder's default ACL reaches only files made later, such
         // as the replacement. The -b then strips any entries the file itself has.
         Setfacl("-d -m group:users:rwx", folder);
         Setfacl("-b", f);
         GivePosixMode(f, 0644);
     }},
    {"owner and group of another user", Needs::Root,
     [](const std::string&, const std::string& f) { ASSERT_EQ(chown(f.c_str(), kNobody, kUsers), 0); }},
    {"set-user-ID and set-group-ID bits of another user", Needs::Root,
     [](const std::string&, const std::string& f) {
         // The owner is changed first because chown may clear the set-ID bits that the mode then
         // sets.
         ASSERT_EQ(chown(f.c_str(), kNobody, kUsers), 0);
         GivePosixMode(f, 06750);
     }},
    {"security and trusted attributes", Needs::Root,
     [](const std::string&, const std::string& f) {
         SetAttribute(f, "security.team", "firmware");
         SetAttribute(f, "trusted.reviewed", "yes");
     }},
};

// Each case runs in a fresh folder: give the facts, record them, replace the file, and expect the
// same facts, no warning and nothing left beside it.
TEST(ReplaceFileFacts, TheNewFileHasTheOriginalsFacts)
{
    const bool root = geteuid() == 0;
    const bool setfacl = HaveSetfacl();
    for (const FactCase& c : kFactCases) {
        SCOPED_TRACE(c.name);
        if ((c.needs == Needs::Root && !root) || (c.needs == Needs::Setfacl && !setfacl)) {
            // Printed rather than reported with GTEST_SKIP, which would return from the test and
            // drop the remaining cases.
            std::printf("[  SKIPPED ] %s: %s\n", c.name, c.needs == Needs::Root ? "needs root" : "needs setfacl");
            continue;
        }
        ScratchDir dir;
        if (!UserAttributesWork(dir.Path()))
            GTEST_SKIP() << dir.Path() << ": this file system keeps no user attributes";
        const std::string path = dir / "drv.c";
        WriteFileOrDie(path, "old\n");
        // A failed ASSERT inside give leaves only the lambda; this wrapper ends the test too, so
        // that no replacement is judged on facts that were never set.
        ASSERT_NO_FATAL_FAILURE(c.give(dir.Path(), path));
        const Facts before = FactsOf(path);
        const std::string acl = setfacl ? Getfacl(path) : std::string();

        std::string error;
        std::vector<std::string> warnings;
        ASSERT_TRUE(ReplaceFile(path, "new\r\n", &error, &warnings)) << error;
        EXPECT_EQ(ReadFileOrDie(path), "new\r\n");
        EXPECT_EQ(FactsOf(path), before);
        if (setfacl) {
            EXPECT_EQ(Getfacl(path), acl);
        }
        // The message is streamed only when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(warnings.empty()) << warnings.front();
        EXPECT_TRUE(Leftovers(dir.Path(), {"drv.c"}).empty());
    }
}

// What a replacement by another user reports: ok, error, then one warning a line.
std::string ReplaceAs(uid_t uid, gid_t gid, const std::vector<gid_t>& groups, const std::string& path)
{
    int out[2];
    if (pipe(out) != 0)
        return "pipe failed";
    const pid_t pid = fork();
    if (pid == 0) {
        close(out[0]);
        // The user ID goes last: without root the process could no longer set its groups. Real,
        // effective and saved IDs are all changed, so nothing of root remains.
        if (setgroups(groups.size(), groups.data()) != 0 || setresgid(gid, gid, gid) != 0 ||
            setresuid(uid, uid, uid) != 0)
            _exit(3);
        std::string error;
        std::vector<std::string> warnings;
        const bool ok = ReplaceFile(path, "theirs\n", &error, &warnings);
        std::string report = (ok ? "ok\n" : "failed\n") + error + "\n";
        for (const std::string& warning : warnings)
            report += warning + "\n";
        const ssize_t written = write(out[1], report.data(), report.size());
        // _exit skips the exit handlers and buffered output the child copied from the test
        // program. Status 4 means the report was not written whole, and 3 above that the IDs could
        // not be changed.
        _exit(written == static_cast<ssize_t>(report.size()) ? 0 : 4);
    }
    // The parent's copy of the write end must be closed, or read would never see the end of the
    // report.
    close(out[1]);
    std::string report;
    char buf[4096];
    ssize_t n;
    // Reading comes before waitpid, because a child with a report larger than the pipe holds would
    // block until someone reads.
    while ((n = read(out[0], buf, sizeof buf)) > 0)
        report.append(buf, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "the child ended with status " + std::to_string(status);
    return report;
}

// The folder and the file share one gid, while uid is the file's owner alone. Each entry of
// notKept becomes one expected warning, in the order listed.
struct OtherUserCase {
    const char* name;
    mode_t folderMode;
    uid_t uid;
    gid_t gid;
    mode_t mode;
    bool securityAttribute;
    // The facts the other user cannot keep, each "<fact> could not be kept: <cause>".
    std::vector<std::string> notKept;
    // A set-group-ID folder passes its own group on to the new file. In the second case the folder
    // has no such bit and the user may not give the file to group 0, so it keeps the user's
    // primary group.
    gid_t groupAfter;
    mode_t modeAfter;
};

TEST(ReplaceFileFacts, AnotherUserKeepsWhatTheyMayAndNamesTheRest)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to replace files as another user";
    const bool setfacl = HaveSetfacl();
    const OtherUserCase cases[] = {
        // The team's group-writable file in a set-group-ID folder: the group
        // stays, the owner cannot.
        {"group-writable file in a set-group-ID folder", 02775, 0, kUsers, 0664, false,
         {"owner (uid 0) could not be kept: Operation not permitted; the file now belongs to uid 65534"}, kUsers,
         0664},
        {"a group they are not in, with a security attribute", 0777, 0, 0, 0666, true,
         {"owner (uid 0) could not be kept: Operation not permitted; the file now belongs to uid 65534",
          "group (gid 0) could not be kept: Operation not permitted",
          "extended attribute security.team could not be kept: Operation not permitted"},
         kNogroup, 0666},
        // The folder gives the new file the group; the system drops the
        // set-group-ID bit of a group one is not in.
        {"set-group-ID bit of a group they are not in", 02777, 0, 0, 02666, false,
         {"owner (uid 0) could not be kept: Operation not permitted; the file now belongs to uid 65534",
          "mode 2666 could not be kept: the system gave the new file 0666"},
         0, 0666},
    };
    for (const OtherUserCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        if (!UserAttributesWork(dir.Path()))
            GTEST_SKIP() << dir.Path() << ": this file system keeps no user attributes";
        const std::string folder = dir / "lib";
        std::string error;
        ASSERT_TRUE(CreateDirectories(folder, &error)) << error;
        // The other user has to pass through the scratch folder to reach lib.
        ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
        ASSERT_EQ(chown(folder.c_str(), 0, c.gid), 0);
        ASSERT_EQ(chmod(folder.c_str(), c.folderMode), 0);
        const std::string path = folder + "/drv.c";
        WriteFileOrDie(path, "old\n");
        ASSERT_EQ(chown(path.c_str(), c.uid, c.gid), 0);
        ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
        SetAttribute(path, "user.origin", "vendor-1.2");
        if (c.securityAttribute)
            SetAttribute(path, "security.team", "firmware");
        // The mask is worked out from the group entries, here rw- for both, so the group bits of
        // the mode stay as they were set.
        if (setfacl)
            Setfacl("-m group:users:rw-", path);
        const Facts before = FactsOf(path);

        // The first line is the outcome and the second the error, empty on success; the warnings
        // follow, each beginning with the path.
        std::string expected = "ok\n\n";
        for (const std::string& fact : c.notKept)
            expected += path + ": " + fact + "\n";
        // The user is in users besides their primary group, which is why the first case can keep
        // its group and the others cannot set group 0 themselves.
        EXPECT_EQ(ReplaceAs(kNobody, kNogroup, {kUsers}, path), expected);
        EXPECT_EQ(ReadFileOrDie(path), "theirs\n");
        const Facts after = FactsOf(path);
        EXPECT_EQ(after.uid, kNobody);
        EXPECT_EQ(after.gid, c.groupAfter);
        EXPECT_EQ(after.mode, c.modeAfter);
        // What they may set is kept: the user attribute and the ACL entries.
        Facts kept = before;
        // Only attributes are compared here, as the owner always differs. Where security.team was
        // never set, erase does nothing.
        kept.attributes.erase("security.team");
        EXPECT_EQ(after.attributes, kept.attributes);
        if (setfacl) {
            const std::string acl = Getfacl(path);
            EXPECT_NE(acl.find("group:users:rw-"), std::string::npos) << acl;
        }
    }
}

}  // namespace
