// Shared by the fuzz targets: invariant checks that stop the run with a
// message, and the pieces each target provides besides its entry point.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// A broken invariant is a finding: print what broke and abort, so that
// libFuzzer keeps the input and the replay test fails.
#define FUZZ_CHECK(cond)                                                                        \
    do {                                                                                        \
        if (!(cond))                                                                            \
            ::FuzzFail(#cond, __FILE__, __LINE__, std::string());                               \
    } while (0)
#define FUZZ_CHECK_MSG(cond, message)                                                           \
    do {                                                                                        \
        if (!(cond))                                                                            \
            ::FuzzFail(#cond, __FILE__, __LINE__, (message));                                   \
    } while (0)

[[noreturn]] void FuzzFail(const char* condition, const char* file, int line, const std::string& message);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// Each target builds its starting inputs from the test data folder (files of
// tests/data in the target's input format).
void MakeSeedInputs(const std::string& dataDir, std::vector<std::string>& seeds);

// Regular files below a folder, recursively, in name order, whose path
// relative to the folder passes the filter.
std::vector<std::string> ListFiles(const std::string& folder,
                                   const std::function<bool(const std::string&)>& filter);
std::string ReadFileBytes(const std::string& path);
// Replaces the file with exactly these bytes; false when that failed.
bool WriteFileBytes(const std::string& path, std::string_view bytes);
// ASCII letters lowered, every other byte as it is: how names compare.
std::string AsciiLower(std::string_view text);
bool EndsWith(std::string_view text, std::string_view suffix);

// A private scratch folder for targets that need real files; made on first
// use, removed at exit.
const std::string& FuzzScratchDir();
