// Loading and saving a full configuration file (16 series of 256 IPs each),
// each timed side by side with the plain file operation underneath it on the
// same bytes: reading the file whole, and replacing it safely. The ratio says
// what the INI layer and the mapping add on top of the disk.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "config/DriverConfig.h"
#include "config/SelectionRules.h"
#include "ini/ConfigFile.h"
#include "platform/Platform.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

DriverConfig g_full;

void FillFull(DriverConfig& config, const std::string& folder)
{
    ClearConfig(config);
    CopyText(config.folder, folder);
    for (int m = 0; m < MAX_MCU_ENTRIES; ++m) {
        const std::string series = "ZR" + std::to_string(m + 10) + "A1";
        CopyText(config.mcus[m].series, series);
        CopyText(config.mcus[m].parts, "KQ44" + std::to_string(m) + ";KQ46" + std::to_string(m) + ";KQ48" +
                                           std::to_string(m));
        for (int i = 0; i < MAX_IP_ENTRIES; ++i) {
            IpEntry& row = config.ipTables[m][i];
            CopyText(row.name, "PERIPHERAL_" + std::to_string(i));
            CopyText(row.seriesFilter, series + ";ZR7A1;ZR5A1;ZR5B1;ZR5C1;ZR7B1");
            row.checked = (i % 3) != 0;
        }
    }
    CopyText(config.mcuName, config.mcus[3].series);
    NormalizeConfig(config);
}

class ScratchFolder {
public:
    ScratchFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "ravel_bench_XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        path = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string path;
};

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

void Report(benchmark::State& state, double toolSeconds, double baseSeconds, size_t bytes)
{
    const double n = static_cast<double>(state.iterations());
    state.counters["file_kb"] = static_cast<double>(bytes) / 1024.0;
    state.counters["tool_ms"] = 1000.0 * toolSeconds / n;
    state.counters["plain_ms"] = 1000.0 * baseSeconds / n;
    state.counters["ratio"] = toolSeconds / baseSeconds;
}

void BM_SaveFullConfigFile(benchmark::State& state)
{
    ScratchFolder dir;
    const std::string file = dir.path + "/ravel_tool.ini";
    const std::string plain = dir.path + "/plain.ini";
    FillFull(g_full, dir.path + "/driver");
    std::string error;
    if (!SaveConfigFile(file, g_full, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::string bytes;
    ReadWholeFile(file, bytes, nullptr);
    double tool = 0, base = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        SaveConfigFile(file, g_full, &error);
        auto t1 = Clock::now();
        ReplaceFile(plain, bytes, &error);
        auto t2 = Clock::now();
        tool += Seconds(t1 - t0);
        base += Seconds(t2 - t1);
        state.SetIterationTime(Seconds(t1 - t0));
    }
    Report(state, tool, base, bytes.size());
}
BENCHMARK(BM_SaveFullConfigFile)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_LoadFullConfigFile(benchmark::State& state)
{
    ScratchFolder dir;
    const std::string file = dir.path + "/ravel_tool.ini";
    FillFull(g_full, dir.path + "/driver");
    std::string error;
    if (!SaveConfigFile(file, g_full, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    static DriverConfig loaded;
    std::string bytes;
    double tool = 0, base = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        LoadConfigFile(file, loaded, &error, 0);
        auto t1 = Clock::now();
        ReadWholeFile(file, bytes, nullptr);
        benchmark::DoNotOptimize(bytes.data());
        auto t2 = Clock::now();
        tool += Seconds(t1 - t0);
        base += Seconds(t2 - t1);
        state.SetIterationTime(Seconds(t1 - t0));
    }
    if (IsConfigDirty(g_full, loaded) != 0)
        state.SkipWithError("the loaded configuration differs from the saved one");
    Report(state, tool, base, bytes.size());
}
BENCHMARK(BM_LoadFullConfigFile)->UseManualTime()->Unit(benchmark::kMillisecond);

// A 10 MB file in the shape that costs a reader most: a million-key section,
// then sections by the hundred thousand, then the configuration's own 16 full
// IP sections behind them all. Parsing and every name look-up must stay
// linear; a quadratic step turns this into minutes.
void BM_LoadTenMegabyteConfigFile(benchmark::State& state)
{
    ScratchFolder dir;
    const std::string file = dir.path + "/ravel_tool.ini";
    std::string text = "[Junk]\r\n";
    for (int i = 0; text.size() < (4u << 20); ++i)
        text += "K" + std::to_string(i) + "=1\r\n";
    for (int i = 0; text.size() < (9u << 20); ++i)
        text += "[IP_list_T" + std::to_string(i) + "]\r\n";
    text += "[MCU]\r\n";
    for (int m = 0; m < 16; ++m)
        text += "S" + std::to_string(m + 10) + "=\"P\"\r\n";
    for (int m = 0; m < 16; ++m) {
        text += "[IP_list_S" + std::to_string(m + 10) + "]\r\n";
        for (int k = 0; k < 256; ++k)
            text += "IP" + std::to_string(k) + "=true,\"S" + std::to_string(m + 10) + "\"\r\n";
    }
    std::string error;
    if (!ReplaceFile(file, text, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    static DriverConfig loaded;
    std::string bytes;
    double tool = 0, base = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        LoadConfigFile(file, loaded, &error, 0);
        auto t1 = Clock::now();
        ReadWholeFile(file, bytes, nullptr);
        benchmark::DoNotOptimize(bytes.data());
        auto t2 = Clock::now();
        tool += Seconds(t1 - t0);
        base += Seconds(t2 - t1);
        state.SetIterationTime(Seconds(t1 - t0));
    }
    if (IpRowCount(loaded, 15) != 256)
        state.SkipWithError("the last IP section was not read whole");
    Report(state, tool, base, text.size());
}
BENCHMARK(BM_LoadTenMegabyteConfigFile)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
