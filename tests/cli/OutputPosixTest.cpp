// Standard output that cannot be written is an error; a reader that leaves
// early is not.
#include <gtest/gtest.h>

#include "support/TestSupport.h"

namespace {

TEST(StandardOutput, AWriteThatFailsIsStatusTwoAndAReaderLeavingIsNone)
{
    ScratchDir dir;
    const std::string config = dir / "ravel_tool.ini";
    WriteFileOrDie(config, ReadFileOrDie(std::string(RAVEL_TEST_DATA_DIR) + "/first_run.ini"));
    // /dev/full opens normally and fails each write with ENOSPC, while >&- starts the tool with
    // descriptor 1 closed, which gives EBADF. The expected texts end in the system's words for
    // those errors.
    const struct {
        const char* what;
        std::string shell;
        int status;
        std::string error;
    } cases[] = {
        {"a full disk", "\"$0\" --config \"$1\" list --json > /dev/full", 2,
         "ravel_tool: standard output: No space left on device\n"},
        {"a closed stream", "\"$0\" --config \"$1\" list >&-", 2, "ravel_tool: standard output: Bad file descriptor\n"},
        {"--version to a full disk", "\"$0\" --version > /dev/full", 2,
         "ravel_tool: standard output: No space left on device\n"},
        // The reader is gone before the first write.
        {"a reader that left", "(sleep 0.3; \"$0\" --config \"$1\" list; echo \"status $?\" >&2) | true", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // With sh -c, the first argument after the script becomes $0 and the next $1, so the paths
        // need no escaping inside the script.
        const ProcessResult r = RunProcess("/bin/sh", {"-c", c.shell, RAVEL_TOOL_EXE, config});
        if (c.status == 0) {
            // The pipeline's own status is that of true, so the tool's status is echoed to
            // standard error. The exact match also shows that the tool printed no message.
            EXPECT_EQ(r.err, "status 0\n");
        } else {
            EXPECT_EQ(r.exitCode, c.status);
            EXPECT_EQ(r.err, c.error);
        }
    }
}

}  // namespace
