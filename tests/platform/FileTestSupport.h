// Helpers of the file tests; what differs between the systems is in
// FilePosixTest.cpp and FileSupportWin32.cpp.
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/types.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

inline mode_t ModeOf(const std::string& path)
{
    struct stat st;
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// Names in the folder other than the given ones (left-over temporary files).
inline std::vector<std::string> Leftovers(const std::string& folder, const std::vector<std::string>& expected)
{
    std::vector<std::string> extra;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        if (std::find(expected.begin(), expected.end(), name) == expected.end())
            extra.push_back(name);
    }
    return extra;
}

// POSIX permission bits given to a file and checked to be kept; Windows has
// them only in name, so there neither does anything.
void GivePosixMode(const std::string& path, mode_t mode);
void ExpectPosixMode(const std::string& path, mode_t mode);
// What a symbolic link says, where the system keeps it as written.
void ExpectLinkText(const std::string& link, const std::string& text);
