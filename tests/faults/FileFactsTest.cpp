// What `generate` and `set` keep of the files they replace, run by the
// files' owner's team mate as well as by root: mode, group, extended
// attributes and ACL entries stay; an owner that cannot stay is one warning
// line per file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "FaultSupport.h"

namespace {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;
constexpr gid_t kUsers = 100;

std::string Attribute(const std::string& path, const char* name)
{
    char value[256];
    const ssize_t n = getxattr(path.c_str(), name, value, sizeof value);
    return n < 0 ? "(none)" : std::string(value, static_cast<size_t>(n));
}

bool HaveSetfacl()
{
    return std::system("setfacl --version >/dev/null 2>&1") == 0;
}

std::string Getfacl(const std::string& path)
{
    std::string text;
    if (FILE* pipe = popen(("getfacl --omit-header --absolute-names '" + path + "'").c_str(), "r")) {
        char buf[1024];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, pipe)) > 0)
            text.append(buf, n);
        pclose(pipe);
    }
    return text;
}

// The team's files: owned by `owner`, group users and group-writable, in
// set-group-ID folders of that group, each with a user attribute and (where
// setfacl is) ACL entries.
void GiveTeamFacts(const std::vector<std::string>& folders, const std::vector<std::string>& files, uid_t owner,
                   bool acl)
{
    for (const std::string& folder : folders) {
        ASSERT_EQ(chown(folder.c_str(), owner, kUsers), 0) << folder;
        ASSERT_EQ(chmod(folder.c_str(), 02775), 0) << folder;
    }
    for (const std::string& file : files) {
        ASSERT_EQ(chown(file.c_str(), owner, kUsers), 0) << file;
        ASSERT_EQ(chmod(file.c_str(), 0664), 0) << file;
        ASSERT_EQ(setxattr(file.c_str(), "user.origin", "vendor-1.2", 10, 0), 0) << file;
        if (acl) {
            ASSERT_EQ(std::system(("setfacl -m group:users:rw-,user:nobody:rw- '" + file + "'").c_str()), 0);
        }
    }
}

struct Runner {
    const char* name;
    uid_t owner;  // of the files before the run
    bool asNobody;
};

TEST(FileFacts, GenerateAndSetKeepTheFilesFactsOrNameTheOneTheyCannot)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to run the tool as another user";
    const bool acl = HaveSetfacl();
    const Runner runners[] = {
        {"root replacing the team mate's files", kNobody, false},
        {"a team mate replacing root's files", 0, true},
    };
    for (const Runner& runner : runners) {
        SCOPED_TRACE(runner.name);
        ScratchDir dir;
        ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
        const std::string lib = dir / "lib";
        const std::string cfgFolder = dir / "cfg";
        const std::string config = cfgFolder + "/ravel_tool.ini";
        CopyTree(std::string(RAVEL_SOURCE_DIR) + "/examples/driver", lib);
        ASSERT_EQ(mkdir(cfgFolder.c_str(), 0755), 0);
        WriteFileOrDie(config, TestData("first_run.ini"));
        // So that the run below changes both files.
        LimitedResult first = RunLimited({"--config", config, "generate", "--folder", lib, "--mcu", "ZR5C1"}, {});
        ASSERT_EQ(first.exitCode, 0) << first.err;
        const std::string source = lib + "/drv.c";
        const std::string header = lib + "/inc/drv.h";
        ASSERT_NO_FATAL_FAILURE(
            GiveTeamFacts({lib, lib + "/inc", cfgFolder}, {source, header, config}, runner.owner, acl));
        const std::string aclBefore = acl ? Getfacl(source) : std::string();

        Limits limits;
        if (runner.asNobody) {
            limits.userId = kNobody;
            limits.groupId = kNogroup;
            limits.groups = {kUsers};
        }
        // Warned about once per file, on stderr, in the tool's own form.
        auto ownerWarning = [&runner](const std::string& file) {
            return runner.asNobody ? file + ": owner (uid 0) could not be kept: Operation not permitted; "
                                            "the file now belongs to uid 65534"
                                   : std::string();
        };
        LimitedResult r = RunLimited({"--config", config, "generate", "--folder", lib, "--mcu", "ZR7A1"}, limits);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, "changed: " + source + "\nchanged: " + header + "\n");
        EXPECT_EQ(r.err, runner.asNobody ? "ravel_tool: warning: " + ownerWarning(source) + "\nravel_tool: warning: " +
                                               ownerWarning(header) + "\n"
                                         : "");

        LimitedResult s = RunLimited({"--config", config, "set", "--none"}, limits);
        EXPECT_EQ(s.exitCode, 0) << s.err;
        EXPECT_NE(ReadFileOrDie(config), TestData("first_run.ini")) << "set saved nothing";
        // set's warnings about its file name it first, as its others do.
        EXPECT_EQ(s.err, runner.asNobody ? config + ": warning: owner (uid 0) could not be kept: Operation not "
                                                    "permitted; the file now belongs to uid 65534\n"
                                         : "");

        for (const std::string& file : {source, header, config}) {
            SCOPED_TRACE(file);
            struct stat st;
            ASSERT_EQ(stat(file.c_str(), &st), 0);
            EXPECT_EQ(st.st_uid, runner.asNobody ? kNobody : runner.owner);
            EXPECT_EQ(st.st_gid, kUsers);
            EXPECT_EQ(st.st_mode & 07777, 0664u);
            EXPECT_EQ(Attribute(file, "user.origin"), "vendor-1.2");
            if (acl) {
                EXPECT_EQ(Getfacl(file), aclBefore);
            }
        }
    }
}

}  // namespace
