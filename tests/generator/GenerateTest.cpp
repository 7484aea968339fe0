// Folder resolution, and generations against real files that cannot be
// carried over or replaced: afterwards both files are exactly as they were.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <memory>

#include <sys/stat.h>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "config/DriverConfig.h"
#include "generator/Generate.h"
#include "platform/Platform.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

const std::string kInput = std::string(RAVEL_TEST_DATA_DIR) + "/generate/four_ip_example/input";
const std::string kExpected = std::string(RAVEL_TEST_DATA_DIR) + "/generate/four_ip_example/expected";

GenerationOptions Checking()
{
    GenerationOptions options;
    options.mode = GenerationMode::Check;
    return options;
}

// KEYBOARD and ADC selected, DISPLAY and AES not.
std::unique_ptr<DriverConfig> FourRowConfig(const std::string& folder)
{
    auto config = std::make_unique<DriverConfig>();
    ClearConfig(*config);
    CopyText(config->folder, folder);
    CopyText(config->mcus[0].series, "TEST");
    CopyText(config->mcuName, "TEST");
    const char* names[] = {"KEYBOARD", "DISPLAY", "ADC", "AES"};
    for (int i = 0; i < 4; ++i) {
        IpEntry& row = config->ipTables[0][i];
        CopyText(row.name, names[i]);
        row.checked = i % 2 == 0;
        row.available = 1;
    }
    return config;
}

// Names of the files in a folder tree, to catch left-over temporary files.
std::vector<std::string> TreeListing(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        names.push_back(fs::relative(entry.path(), folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

class Library : public ::testing::Test {
protected:
    void SetUp() override
    {
        CopyTree(kInput, m_dir.Path());
        m_source = m_dir / "drv.c";
        m_header = m_dir / "inc/drv.h";
        m_config = FourRowConfig(m_dir.Path());
    }
    // Runs a generation that must fail, and checks that it touched nothing.
    std::string GenerateExpectingFailure()
    {
        const FileState source = StateOf(m_source);
        const FileState header = StateOf(m_header);
        const auto listing = TreeListing(m_dir.Path());
        const GenerationResult report = GenerateDriver(GenerationInputFrom(*m_config));
        EXPECT_EQ(report.done, 0);
        EXPECT_TRUE(report.changedFiles.empty());
        EXPECT_TRUE(StateOf(m_source) == source);
        EXPECT_TRUE(StateOf(m_header) == header);
        EXPECT_EQ(TreeListing(m_dir.Path()), listing);
        return report.error;
    }

    ScratchDir m_dir;
    std::string m_source;
    std::string m_header;
    std::unique_ptr<DriverConfig> m_config;
};

TEST(ResolveDriverFolder, TriesTheFolderThenItsDriverSubFolder)
{
    ScratchDir dir;
    const std::string both = dir / "both";
    const std::string sub = dir / "sub";
    const std::string onlySource = dir / "onlySource";
    const std::string subLacksHeader = dir / "subLacksHeader";
    CopyTree(kInput, both);
    CopyTree(kInput, JoinPath(sub, "driver"));
    CopyTree(kInput, JoinPath(onlySource, "driver"));
    WriteFileOrDie(JoinPath(onlySource, "drv.c"), "");
    WriteFileOrDie(JoinPath(subLacksHeader, "driver/drv.c"), "");

    EXPECT_EQ(ResolveDriverFolder(both), both);
    EXPECT_EQ(ResolveDriverFolder(sub), JoinPath(sub, "driver"));
    EXPECT_EQ(ResolveDriverFolder(onlySource), JoinPath(onlySource, "driver"));
    EXPECT_EQ(ResolveDriverFolder(subLacksHeader), "");
    EXPECT_EQ(DriverHeaderPath(both), JoinPath(both, "inc/drv.h"));

    auto config = FourRowConfig(both);
    EXPECT_EQ(CanGenerate(ConfigFolder(*config)), 1);
    CopyText(config->folder, sub);
    EXPECT_EQ(CanGenerate(ConfigFolder(*config)), 1);
    for (const std::string& folder : {std::string(), subLacksHeader, dir / "missing"}) {
        CopyText(config->folder, folder);
        EXPECT_EQ(CanGenerate(ConfigFolder(*config)), 0) << folder;
    }
}

TEST_F(Library, NoLibraryNoFolderAreErrors)
{
    CopyText(m_config->folder, "");
    EXPECT_EQ(GenerateExpectingFailure(), "driver folder: none is set");
    CopyText(m_config->folder, m_dir / "inc");
    EXPECT_EQ(GenerateExpectingFailure(), (m_dir / "inc") +
                                              ": no driver library here (neither this folder nor its \"driver\" "
                                              "sub-folder holds both drv.c and " +
                                              HostPath("inc/drv.h") + ")");
    CopyText(m_config->folder, m_dir / "gone");
    EXPECT_EQ(GenerateExpectingFailure(), (m_dir / "gone") + ": folder does not exist");
}

TEST_F(Library, ReadOnlyHeaderLeavesBothFilesAlone)
{
    ASSERT_EQ(chmod(m_header.c_str(), 0444), 0);
    EXPECT_EQ(GenerateExpectingFailure(), m_header + ": file is read-only");
}

TEST_F(Library, ReadOnlyFilesMatterOnlyWhenSomethingIsWritten)
{
    // The header is up to date, but drv.c changes: the pair is refused as one.
    WriteFileOrDie(m_header, ReadFileOrDie(kExpected + "/inc/drv.h"));
    ASSERT_EQ(chmod(m_header.c_str(), 0444), 0);
    EXPECT_EQ(GenerateExpectingFailure(), m_header + ": file is read-only");

    // Both up to date: nothing to write, nothing refused.
    WriteFileOrDie(m_source, ReadFileOrDie(kExpected + "/drv.c"));
    ASSERT_EQ(chmod(m_source.c_str(), 0444), 0);
    const FileState source = StateOf(m_source);
    const FileState header = StateOf(m_header);
    const GenerationResult report = GenerateDriver(GenerationInputFrom(*m_config));
    ASSERT_EQ(report.done, 1) << report.error;
    EXPECT_EQ(report.error, "");
    EXPECT_TRUE(report.changedFiles.empty());
    EXPECT_TRUE(StateOf(m_source) == source);
    EXPECT_TRUE(StateOf(m_header) == header);
}

TEST_F(Library, FilesThatCannotBeCarriedOverAreRefused)
{
    // A zero byte would cut the file short on rewrite.
    WriteFileOrDie(m_header, ReadFileOrDie(m_header) + std::string("/* \0 */\r\n", 9));
    EXPECT_EQ(GenerateExpectingFailure(),
              m_header + ": holds a zero byte (at offset " + std::to_string(ReadFileOrDie(m_header).size() - 6) +
                  "); it is not a text file that can be carried over, so it is left alone");
    WriteFileOrDie(m_header, ReadFileOrDie(kInput + "/inc/drv.h"));

    // Neither a folder nor a FIFO is read (a FIFO would block the read).
    fs::rename(m_source, m_dir / "drv.c.saved");
    fs::create_directory(m_source);
    EXPECT_EQ(GenerateExpectingFailure(), m_source + ": is a directory, not a file");
    fs::remove(m_source);
#ifndef _WIN32
    ASSERT_EQ(mkfifo(m_source.c_str(), 0644), 0);
    EXPECT_EQ(GenerateExpectingFailure(), m_source + ": not a regular file");
    fs::remove(m_source);
#endif
    fs::rename(m_dir / "drv.c.saved", m_source);

    // A line break in an IP name would split a generated line.
    CopyText(m_config->ipTables[0][1].name, "DIS\nPLAY");
    EXPECT_EQ(GenerateExpectingFailure(),
              "IP \"DIS\\nPLAY\": the name holds a line break and cannot be written into a source line");
}

TEST_F(Library, SelectedIpWhoseNameIsNotAnIdentifierIsRefused)
{
    // Selected, its lines would be live code that cannot compile.
    CopyText(m_config->ipTables[0][0].name, "my-ip");
    EXPECT_EQ(GenerateExpectingFailure(),
              "IP \"my-ip\": not a C identifier; the generated \"emIP_MY-IP\" and \"MY-IP_CreateFile\" cannot "
              "compile, so nothing was written (rename the IP or leave it unselected)");
    CopyText(m_config->ipTables[0][0].name, "3des");
    EXPECT_EQ(GenerateExpectingFailure(),
              "IP \"3des\": not a C identifier; the generated \"3DES_CreateFile\" cannot compile, so nothing was "
              "written (rename the IP or leave it unselected)");

    // Unselected, or ticked where it is not available: commented out, with a
    // warning (forced: the library's lines of the renamed IP are not the
    // tool's for this table).
    for (int available : {1, 0}) {
        SCOPED_TRACE(available);
        m_config->ipTables[0][0].checked = available ? 0 : 1;
        m_config->ipTables[0][0].available = available;
        GenerationOptions forced;
        forced.force = true;
        const GenerationResult report = GenerateDriver(GenerationInputFrom(*m_config), forced);
        ASSERT_EQ(report.done, 1) << report.error;
        ASSERT_EQ(report.plan.warnings.size(), 1u);
        const std::string warning = WarningText(report.plan.warnings[0]);
        EXPECT_EQ(warning.rfind("IP \"3des\": not a C identifier", 0), 0u) << warning;
        EXPECT_NE(ReadFileOrDie(m_header).find("//void 3DES_CreateFile(HANDLE handle);\r\n"), std::string::npos);
    }
}

TEST_F(Library, OverlongLinesAreCarriedOverWhole)
{
    const std::string longComment = "/* " + std::string(6000, 'c') + " */";
    // 4095 blanks and then text: not an empty line, so it ends the prototype run.
    const std::string blanksThenText = std::string(4095, ' ') + "int tail;";
    std::string header = ReadFileOrDie(m_header);
    const std::string run = "void AES_CreateFile(HANDLE handle);\r\n";
    header.replace(header.find(run), run.size(), run + blanksThenText + "\r\n");
    WriteFileOrDie(m_header, longComment + "  \r\n" + header);

    const GenerationResult report = GenerateDriver(GenerationInputFrom(*m_config));
    ASSERT_EQ(report.done, 1) << report.error;
    const std::string written = ReadFileOrDie(m_header);
    EXPECT_EQ(written.rfind(longComment + "\r\n", 0), 0u);
    const std::string prototypes = "//void AES_CreateFile(HANDLE handle);\r\n\r\n\r\n";
    EXPECT_NE(written.find(prototypes + blanksThenText + "\r\n\r\n\r\n/// @}\r\n"), std::string::npos);
}

#ifndef _WIN32
// A file-size limit is POSIX's; on Windows a full disk cannot be had this way.

// Runs a generation in a child process whose files may grow to `limit` bytes
// at most, so that a write fails part-way as on a full disk.
std::string GenerateUnderFileSizeLimit(const DriverConfig& config, rlim_t limit)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return "pipe failed";
    const pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit rl = {limit, limit};
        setrlimit(RLIMIT_FSIZE, &rl);
        const GenerationResult report = GenerateDriver(GenerationInputFrom(config));
        const int ok = report.done;
        const std::string message = ok ? std::string("succeeded") : report.error;
        ssize_t written = write(pipeFds[1], message.data(), message.size());
        (void)written;
        _exit(0);
    }
    close(pipeFds[1]);
    std::string message;
    char buf[512];
    for (ssize_t n; (n = read(pipeFds[0], buf, sizeof buf)) > 0;)
        message.append(buf, static_cast<size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return message;
}

TEST_F(Library, WriteThatFailsPartWayLeavesBothFilesAsTheyWere)
{
    // A header far larger than drv.c: a limit between the two lets drv.c's
    // new text be written and fails the header's, so drv.c must not be
    // touched at all (not even put back: its timestamps stay).
    std::string filler;
    for (int i = 0; i < 4000; ++i)
        filler += "/* register map line " + std::to_string(i) + " */\r\n";
    WriteFileOrDie(m_header, filler + ReadFileOrDie(m_header));
    ASSERT_GT(ReadFileOrDie(m_header).size(), 100000u);
    ASSERT_LT(ReadFileOrDie(m_source).size(), 2000u);

    const struct {
        rlim_t limit;
        std::string error;
    } cases[] = {
        {100, m_source + ": File too large"},
        {50000, m_header + ": File too large"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        const FileState source = StateOf(m_source);
        const FileState header = StateOf(m_header);
        const auto listing = TreeListing(m_dir.Path());
        EXPECT_EQ(GenerateUnderFileSizeLimit(*m_config, c.limit), c.error);
        EXPECT_TRUE(StateOf(m_source) == source);
        EXPECT_TRUE(StateOf(m_header) == header);
        EXPECT_EQ(TreeListing(m_dir.Path()), listing);
    }
    EXPECT_EQ(GenerateUnderFileSizeLimit(*m_config, RLIM_INFINITY), "succeeded");
}
#endif

// Saved in an editor between the plan and the write.
std::string g_editedHeader;
void EditHeaderOncePlanned(CommitStep step)
{
    if (step == CommitStep::Planned)
        WriteFileOrDie(g_editedHeader, ReadFileOrDie(g_editedHeader) + "/* saved in an editor meanwhile */\r\n");
}

TEST_F(Library, AStalePlanWritesNothing)
{
    g_editedHeader = m_header;
    SetCommitStepHook(EditHeaderOncePlanned);
    const GenerationResult report = GenerateDriver(GenerationInputFrom(*m_config));
    SetCommitStepHook(nullptr);
    EXPECT_EQ(report.done, 0);
    EXPECT_EQ(report.error, m_header + ": changed on disk since it was read; nothing was written, run again");
    EXPECT_EQ(ReadFileOrDie(m_source), ReadFileOrDie(kInput + "/drv.c"));
    EXPECT_EQ(ReadFileOrDie(m_header), ReadFileOrDie(kInput + "/inc/drv.h") + "/* saved in an editor meanwhile */\r\n");
}

TEST_F(Library, SuccessReportsTheFilesWritten)
{
    const GenerationResult report = GenerateDriver(GenerationInputFrom(*m_config));
    ASSERT_EQ(report.done, 1) << report.error;
    EXPECT_EQ(report.error, "");
    EXPECT_TRUE(report.plan.warnings.empty());
    EXPECT_EQ(report.changedFiles, (std::vector<std::string>{m_source, m_header}));
}

TEST_F(Library, LargeFilesArePlannedAndWrittenSideBySideWithTheSameResult)
{
    // Lines after the regions, enough for both new texts to be written out
    // on two threads: carried over as they are, after the expected text.
    std::string tail;
    for (int i = 0; tail.size() < (5u << 20); ++i)
        tail += "/* line " + std::to_string(i) + " after the regions */\r\n";
    WriteFileOrDie(m_source, ReadFileOrDie(m_source) + tail);
    WriteFileOrDie(m_header, ReadFileOrDie(m_header) + tail);
    const GenerationResult checked = GenerateDriver(GenerationInputFrom(*m_config), Checking());
    ASSERT_EQ(checked.done, 1) << checked.error;
    const GenerationPlan& plan = checked.plan;
    EXPECT_EQ(plan.newSource, ReadFileOrDie(kExpected + "/drv.c") + tail);
    EXPECT_EQ(plan.newHeader, ReadFileOrDie(kExpected + "/inc/drv.h") + tail);
    EXPECT_TRUE(plan.warnings.empty());

    const GenerationResult written = GenerateDriver(GenerationInputFrom(*m_config));
    ASSERT_EQ(written.done, 1) << written.error;
    EXPECT_EQ(written.changedFiles, (std::vector<std::string>{m_source, m_header}));
    EXPECT_EQ(ReadFileOrDie(m_source), ReadFileOrDie(kExpected + "/drv.c") + tail);
    EXPECT_EQ(ReadFileOrDie(m_header), ReadFileOrDie(kExpected + "/inc/drv.h") + tail);
}

TEST_F(Library, PlanningTouchesNothing)
{
    const FileState source = StateOf(m_source);
    const FileState header = StateOf(m_header);
    const GenerationResult checked = GenerateDriver(GenerationInputFrom(*m_config), Checking());
    ASSERT_EQ(checked.done, 1) << checked.error;
    const GenerationPlan& plan = checked.plan;
    EXPECT_EQ(plan.sourcePath, m_source);
    EXPECT_EQ(plan.oldHeader, header.bytes);
    EXPECT_EQ(plan.newSource, ReadFileOrDie(kExpected + "/drv.c"));
    EXPECT_EQ(plan.newHeader, ReadFileOrDie(kExpected + "/inc/drv.h"));
    EXPECT_TRUE(plan.sourceChanges && plan.headerChanges);
    EXPECT_TRUE(StateOf(m_source) == source);
    EXPECT_TRUE(StateOf(m_header) == header);
}

}  // namespace

namespace {

// Another generation's lock on the library, kept longer than the wait, ends
// each mode alike: lockBusy with the holder named, nothing read or written;
// the waiter is told what it waits for and can stop; a lock let go during
// the wait is had.
TEST_F(Library, ALockKeptLongerThanTheWaitEndsEveryMode)
{
    FolderLock other;
    std::string error;
    ASSERT_TRUE(other.Acquire(m_dir.Path(), &error)) << error;
    const FileState source = StateOf(m_source);
    const FileState header = StateOf(m_header);
    const auto listing = TreeListing(m_dir.Path());
    const std::string inUse = m_dir.Path() + ": in use by " + ThisProcessAsHolder();
    struct Case {
        GenerationMode mode;
        int waitMs;
        bool stop;
        std::string error;
    };
    const Case cases[] = {
        {GenerationMode::Write, 100, false, inUse + ", waited 100 ms"},
        {GenerationMode::Check, 100, false, inUse + ", waited 100 ms"},
        {GenerationMode::Diff, 100, false, inUse + ", waited 100 ms"},
        {GenerationMode::Write, 60000, true, inUse + "; stopped waiting"},
        {GenerationMode::Diff, 60000, true, inUse + "; stopped waiting"},
        {GenerationMode::Write, -1, false, inUse + ", waited 150 ms"},  // the environment's wait
    };
    ScopedEnv wait(LOCK_WAIT_VARIABLE, "150");
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        GenerationOptions options;
        options.mode = c.mode;
        options.lockWaitMs = c.waitMs;
        std::vector<std::string> told;
        options.keepWaiting = [&](const std::string& waitingFor) {
            told.push_back(waitingFor);
            return !c.stop;
        };
        const GenerationResult report = GenerateDriver(GenerationInputFrom(*m_config), options);
        EXPECT_TRUE(report.lockBusy);
        EXPECT_EQ(report.done, 0);
        EXPECT_FALSE(report.planned);
        EXPECT_EQ(report.error, c.error);
        EXPECT_TRUE(report.diff.empty());
        ASSERT_FALSE(told.empty());
        EXPECT_EQ(told.front(), inUse);
        if (c.stop) {
            EXPECT_EQ(told.size(), 1u);
        }
        EXPECT_TRUE(StateOf(m_source) == source);
        EXPECT_TRUE(StateOf(m_header) == header);
        EXPECT_EQ(TreeListing(m_dir.Path()), listing);
    }

    GenerationOptions options;
    options.lockWaitMs = 60000;
    int calls = 0;
    options.keepWaiting = [&](const std::string&) {
        if (++calls == 2)
            other.Release();
        return true;
    };
    const GenerationResult report = GenerateDriver(GenerationInputFrom(*m_config), options);
    EXPECT_FALSE(report.lockBusy);
    ASSERT_EQ(report.done, 1) << report.error;
    EXPECT_EQ(ReadFileOrDie(m_source), ReadFileOrDie(kExpected + "/drv.c"));
}

}  // namespace
