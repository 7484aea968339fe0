// Reading and writing INI files through the two drivers.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "ini/IniOps.h"
#include "platform/Platform.h"
#include "support/TestSupport.h"

namespace {

struct Seen {
    int calls = 0;
    int sections = 0;
    std::string firstKey;
};

int CountingReader(const CIniFile& doc, void* user, const IniReadOps& ops)
{
    Seen& seen = *static_cast<Seen*>(user);
    ++seen.calls;
    std::string name;
    while (ops.getSectionName(doc, seen.sections, name))
        ++seen.sections;
    if (seen.sections > 0 && ops.getSectionName(doc, 0, name))
        ops.getKeyName(doc, name, 0, seen.firstKey);
    return 42;
}

int Writer(CIniFile& doc, void* user, const IniWriteOps& ops)
{
    const std::string& text = *static_cast<std::string*>(user);
    ops.setValue(doc, "Main", "text", 0, text.data(), text.size(), INI_STRING);
    ops.setKeyLine(doc, "Second", -1, "k=1,2");
    return 0;
}

TEST(LoadIniFile, MissingFileIsNotReadAndHeaderlessFileIs)
{
    ScratchDir dir;
    Seen seen;
    std::string error = "stale";
    EXPECT_EQ(LoadIniFile(dir / "none.ini", CountingReader, &seen, &error), 0);
    EXPECT_EQ(seen.calls, 0);
    EXPECT_EQ(error, "");

    WriteFileOrDie(dir / "flat.ini", "no header=here\n");
    EXPECT_EQ(LoadIniFile(dir / "flat.ini", CountingReader, &seen, &error), 42);
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.sections, 0);
    EXPECT_EQ(error, "");

    WriteFileOrDie(dir / "two.ini", "[A]\nfirst=1\n[B]\n");
    Seen two;
    EXPECT_EQ(LoadIniFile(dir / "two.ini", CountingReader, &two, &error), 42);
    EXPECT_EQ(two.sections, 2);
    EXPECT_EQ(two.firstKey, "first");
    EXPECT_EQ(LoadIniFile(dir / "two.ini", nullptr, &two, &error), 0);
}

TEST(LoadIniFile, UnreadableFileStillRunsTheCallbackAndSaysWhy)
{
    ScratchDir dir;
    ASSERT_TRUE(std::filesystem::create_directory(FsPath(dir / "cfg.ini")));
    Seen seen;
    std::string error;
    EXPECT_EQ(LoadIniFile(dir / "cfg.ini", CountingReader, &seen, &error), 42);
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.sections, 0);
    EXPECT_EQ(error, dir / "cfg.ini" + ": is a directory, not a file");
}

TEST(SaveIniFile, WritesTheWholeFileIntoAMissingFolderTree)
{
    ScratchDir dir;
    const std::string path = dir / "a/b/c/out.ini";
    std::string text = "hello, world";
    std::string error;
    EXPECT_EQ(SaveIniFile(path, 0, Writer, &text, &error), 1) << error;
    EXPECT_EQ(ReadFileOrDie(path), "[Main]\r\ntext=hello%44 world\r\n\r\n[Second]\r\nk=1,2\r\n");

    // Without loading, what was there is gone; with loading, it stays as it
    // stood (its lines too) and is updated in place.
    WriteFileOrDie(path, "; note\n[Old]\r\nx=1\r\n[Main]\r\ntext=old\r\nkeep=yes\r\n");
    text = "new";
    EXPECT_EQ(SaveIniFile(path, 1, Writer, &text, &error), 1) << error;
    EXPECT_EQ(ReadFileOrDie(path),
              "; note\r\n[Old]\r\nx=1\r\n[Main]\r\ntext=new\r\nkeep=yes\r\n\r\n[Second]\r\nk=1,2\r\n");
    EXPECT_EQ(SaveIniFile(path, 0, Writer, &text, &error), 1) << error;
    EXPECT_EQ(ReadFileOrDie(path), "[Main]\r\ntext=new\r\n\r\n[Second]\r\nk=1,2\r\n");

    // An empty document gives an empty file.
    EXPECT_EQ(SaveIniFile(path, 0, nullptr, nullptr, &error), 1) << error;
    EXPECT_EQ(ReadFileOrDie(path), "");
}

TEST(SaveIniFile, FailureNamesTheFileAndLeavesItUnchanged)
{
    ScratchDir dir;
    std::string text = "new";
    std::string error;

    // A folder that cannot be created: its parent is a file.
    WriteFileOrDie(dir / "plain", "x");
    EXPECT_EQ(SaveIniFile(dir / "plain/sub/out.ini", 0, Writer, &text, &error), 0);
    EXPECT_NE(error.find(dir / "plain/sub"), std::string::npos) << error;

#ifndef _WIN32
    // A read-only folder: the old file stays whole. (On Windows a folder's
    // read-only attribute does not stop new files in it; its access control
    // list would, and wine does not enforce those.)
    ASSERT_TRUE(std::filesystem::create_directory(FsPath(dir / "ro")));
    WriteFileOrDie(dir / "ro/out.ini", "[Old]\r\n");
    ASSERT_EQ(chmod((dir / "ro").c_str(), 0555), 0);
    EXPECT_EQ(SaveIniFile(dir / "ro/out.ini", 0, Writer, &text, &error), 0);
    EXPECT_EQ(error.rfind(dir / "ro/out.ini: ", 0), 0u) << error;
    EXPECT_EQ(ReadFileOrDie(dir / "ro/out.ini"), "[Old]\r\n");
#endif

    // Loading first from a file that cannot be read whole rewrites nothing.
    ASSERT_TRUE(std::filesystem::create_directory(FsPath(dir / "isdir.ini")));
    EXPECT_EQ(SaveIniFile(dir / "isdir.ini", 1, Writer, &text, &error), 0);
    EXPECT_TRUE(IsDirectory(dir / "isdir.ini"));
}

}  // namespace
