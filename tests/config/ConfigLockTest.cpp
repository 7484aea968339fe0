// The lock that keeps two processes from changing the configuration file at
// once, and telling whether the file changed on disk since this process last
// read or wrote it. Another process's lock is played by a FolderLock of this
// one: a lock taken through another opening of the folder excludes ours.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "config/ConfigFile.h"
#include "config/DriverConfig.h"
#include "config/SelectionRules.h"
#include "platform/Platform.h"
#include "ScratchApp.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

using ConfigLock = ScratchAppTest;

TEST_F(ConfigLock, AnotherHolderIsWaitedForThenNamed)
{
    FolderLock other;
    std::string error;
    ASSERT_TRUE(other.Acquire(m_dir / "app", &error)) << error;

    ConfigFileLock lock(m_session);
    EXPECT_EQ(lock.Acquire(m_path, &error, 200), 0);
    EXPECT_EQ(error, m_path + ": in use by " + ThisProcessAsHolder() + ", waited 200 ms");
    EXPECT_FALSE(lock.Held());

    // A waiter that stops is told about the file it waits for.
    std::vector<std::string> told;
    EXPECT_EQ(lock.Acquire(m_path, &error, 60000,
                           [&](const std::string& waitingFor) {
                               told.push_back(waitingFor);
                               return false;
                           }),
              0);
    EXPECT_EQ(told, std::vector<std::string>{m_path + ": in use by " + ThisProcessAsHolder()});
    EXPECT_EQ(error, m_path + ": in use by " + ThisProcessAsHolder() + "; stopped waiting");
    EXPECT_FALSE(lock.Held());
    // The default wait is the environment's.
    {
        ScopedEnv wait(LOCK_WAIT_VARIABLE, "100");
        EXPECT_EQ(lock.Acquire(m_path, &error), 0);
        EXPECT_EQ(error, m_path + ": in use by " + ThisProcessAsHolder() + ", waited 100 ms");
    }

    other.Release();
    EXPECT_EQ(lock.Acquire(m_path, &error, 200), 1) << error;
    EXPECT_TRUE(lock.Held());
    // Now the other one has to wait.
    EXPECT_EQ(other.AcquireWithin(m_dir / "app", 0, &error), LockWait::Busy);
}

TEST_F(ConfigLock, SharedWithinTheProcessUntilTheLastHolderLetsGo)
{
    std::string error;
    ConfigFileLock outer(m_session);
    ASSERT_EQ(outer.Acquire(m_path, &error, 0), 1) << error;
    {
        ConfigFileLock inner(m_session);
        EXPECT_EQ(inner.Acquire(m_path, &error, 0), 1) << error;
        EXPECT_TRUE(inner.Held());
    }
    FolderLock other;
    EXPECT_EQ(other.AcquireWithin(m_dir / "app", 0, &error), LockWait::Busy);

    // Saving while this process holds it does not wait for itself.
    auto config = NewConfig();
    ASSERT_EQ(m_session.LoadConfigFile(m_path, *config, &error, ConfigLoadMode::ReadOnly), 1) << error;
    EXPECT_EQ(m_session.SaveConfigFile(m_path, *config, &error), 1) << error;

    outer.Release();
    EXPECT_EQ(other.AcquireWithin(m_dir / "app", 0, &error), LockWait::Locked) << error;
}

TEST_F(ConfigLock, SavesAndFirstRunsWaitForAnotherHolder)
{
    auto config = NewConfig();
    std::string error;
    ASSERT_EQ(m_session.LoadConfigFile(m_path, *config, &error, ConfigLoadMode::ReadOnly), 1) << error;
    ASSERT_FALSE(PathExists(m_path));

    for (const bool firstRun : {true, false}) {
        SCOPED_TRACE(firstRun ? "first run" : "save");
        FolderLock other;
        ASSERT_TRUE(other.Acquire(m_dir / "app", &error)) << error;
        const std::string before = ReadFileIfThere(m_path);
        auto done = std::async(std::launch::async, [&] {
            std::string why;
            return firstRun ? m_session.LoadConfigFile(m_path, *config, &why)
                            : m_session.SaveConfigFile(m_path, *config, &why);
        });
        EXPECT_EQ(done.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
        EXPECT_EQ(ReadFileIfThere(m_path), before);
        other.Release();
        EXPECT_EQ(done.get(), 1);
        EXPECT_NE(ReadFileOrDie(m_path).find("[Config]"), std::string::npos);
    }
}

TEST_F(ConfigLock, ChangedOnDiskComparesWithTheLastLoadOrSave)
{
    std::string error;
    EXPECT_EQ(m_session.ConfigFileChangedOnDisk(m_path), -1);

    // A first run kept in memory: no file, until one appears.
    auto config = NewConfig();
    ASSERT_EQ(m_session.LoadConfigFile(m_path, *config, &error, ConfigLoadMode::ReadOnly), 1) << error;
    EXPECT_EQ(m_session.ConfigFileChangedOnDisk(m_path), 0);
    WriteFileOrDie(m_path, TestData("first_run.ini"));
    EXPECT_EQ(m_session.ConfigFileChangedOnDisk(m_path), 1);

    ASSERT_EQ(m_session.LoadConfigFile(m_path, *config, &error), 1) << error;
    EXPECT_EQ(m_session.ConfigFileChangedOnDisk(m_path), 0);
    // The same bytes written again are no change; other bytes of the same size are.
    WriteFileOrDie(m_path, TestData("first_run.ini"));
    EXPECT_EQ(m_session.ConfigFileChangedOnDisk(m_path), 0);
    std::string edited = TestData("first_run.ini");
    edited.replace(edited.find("GPIO=true"), 9, "GPIO=fals");
    WriteFileOrDie(m_path, edited);
    EXPECT_EQ(m_session.ConfigFileChangedOnDisk(m_path), 1);

    SelectMcu(*config, 2);
    ASSERT_EQ(m_session.SaveConfigFile(m_path, *config, &error), 1) << error;
    EXPECT_EQ(m_session.ConfigFileChangedOnDisk(m_path), 0);
    fs::remove(m_path);
    EXPECT_EQ(m_session.ConfigFileChangedOnDisk(m_path), 1);
}

}  // namespace
