// The plain-build companion of every fuzz target: replays saved inputs through
// the target (the regression test) and writes the target's seed inputs.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "FuzzSupport.h"

namespace fs = std::filesystem;

namespace {

int Usage(const char* self)
{
    std::fprintf(stderr,
                 "usage: %s replay PATH...        run every file (folders: every file below) through the target\n"
                 "       %s seeds DATA_DIR OUT_DIR  write the target's seed inputs built from the test data\n",
                 self, self);
    return 2;
}

bool IsInput(const std::string& relative)
{
    // Notes kept beside the inputs are not inputs.
    std::string name = fs::path(relative).filename().string();
    return !name.empty() && name[0] != '.' && name != "README.md";
}

int Replay(int argc, char** argv)
{
    int count = 0;
    for (int i = 2; i < argc; ++i) {
        std::vector<std::string> files;
        if (fs::is_directory(argv[i]))
            files = ListFiles(argv[i], IsInput);
        else if (fs::is_regular_file(argv[i]))
            files.push_back(argv[i]);
        else
            std::fprintf(stderr, "%s: not there, skipped\n", argv[i]);
        for (const std::string& file : files) {
            std::string bytes = ReadFileBytes(file);
            // On a broken invariant the target aborts; name the input first.
            std::fprintf(stderr, "replaying %s (%zu bytes)\n", file.c_str(), bytes.size());
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
            ++count;
        }
    }
    std::printf("%d inputs replayed, all invariants held\n", count);
    return 0;
}

int WriteSeeds(const char* dataDir, const char* outDir)
{
    std::vector<std::string> seeds;
    MakeSeedInputs(dataDir, seeds);
    std::error_code ec;
    // Seeds are rebuilt whole, so inputs dropped from the test data go too.
    fs::remove_all(outDir, ec);
    fs::create_directories(outDir, ec);
    if (ec) {
        std::fprintf(stderr, "%s: %s\n", outDir, ec.message().c_str());
        return 1;
    }
    for (size_t i = 0; i < seeds.size(); ++i) {
        std::string path = (fs::path(outDir) / ("seed-" + std::to_string(i))).string();
        if (!WriteFileBytes(path, seeds[i])) {
            std::fprintf(stderr, "%s: cannot write\n", path.c_str());
            return 1;
        }
    }
    std::printf("%zu seed inputs written to %s\n", seeds.size(), outDir);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::string(argv[1]) == "replay")
        return Replay(argc, argv);
    if (argc == 4 && std::string(argv[1]) == "seeds")
        return WriteSeeds(argv[2], argv[3]);
    return Usage(argv[0]);
}
