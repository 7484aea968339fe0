// Loading and saving a full configuration file (16 series of 256 IPs each),
// each timed side by side with the plain file operation underneath it on the
// same bytes: reading the file whole, and replacing it safely. The ratio says
// what the INI layer and the mapping add on top of the disk.
#include <chrono>
#include <string>

#include <benchmark/benchmark.h>

#include "config/DriverConfig.h"
#include "config/SelectionRules.h"
#include "config/ConfigFile.h"
#include "config/ConfigSession.h"
#include "platform/Platform.h"
#include "support/TestSupport.h"

namespace {

using Clock = std::chrono::steady_clock;

DriverConfig g_full;
DriverConfig g_loaded;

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

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

struct Totals {
    double tool = 0;
    double plain = 0;
};

// Each iteration runs the tool's step, then the plain step on the same bytes;
// only the tool's step counts as the iteration's time.
template <typename ToolStep, typename PlainStep>
Totals TimeSideBySide(benchmark::State& state, ToolStep toolStep, PlainStep plainStep)
{
    Totals totals;
    for (auto _ : state) {
        auto t0 = Clock::now();
        toolStep();
        auto t1 = Clock::now();
        plainStep();
        auto t2 = Clock::now();
        totals.tool += Seconds(t1 - t0);
        totals.plain += Seconds(t2 - t1);
        state.SetIterationTime(Seconds(t1 - t0));
    }
    return totals;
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
    ConfigSession session;
    ScratchDir dir;
    const std::string file = dir / "ravel_tool.ini";
    const std::string plain = dir / "plain.ini";
    FillFull(g_full, dir / "driver");
    std::string error;
    if (!session.SaveConfigFile(file, g_full, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::string bytes;
    ReadWholeFile(file, bytes, nullptr);
    const Totals t = TimeSideBySide(
        state, [&] { session.SaveConfigFile(file, g_full, &error); }, [&] { ReplaceFile(plain, bytes, &error); });
    Report(state, t.tool, t.plain, bytes.size());
}
BENCHMARK(BM_SaveFullConfigFile)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_LoadFullConfigFile(benchmark::State& state)
{
    ConfigSession session;
    ScratchDir dir;
    const std::string file = dir / "ravel_tool.ini";
    FillFull(g_full, dir / "driver");
    std::string error;
    if (!session.SaveConfigFile(file, g_full, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::string bytes;
    const Totals t = TimeSideBySide(
        state, [&] { session.LoadConfigFile(file, g_loaded, &error, ConfigLoadMode::ReadOnly); },
        [&] {
            ReadWholeFile(file, bytes, nullptr);
            benchmark::DoNotOptimize(bytes.data());
        });
    if (IsConfigDirty(g_full, g_loaded) != 0)
        state.SkipWithError("the loaded configuration differs from the saved one");
    Report(state, t.tool, t.plain, bytes.size());
}
BENCHMARK(BM_LoadFullConfigFile)->UseManualTime()->Unit(benchmark::kMillisecond);

// A 10 MB file in the shape that costs a reader most: a million-key section,
// then sections by the hundred thousand, then the configuration's own 16 full
// IP sections behind them all. Parsing and every name look-up must stay
// linear; a quadratic step turns this into minutes.
void BM_LoadTenMegabyteConfigFile(benchmark::State& state)
{
    ConfigSession session;
    ScratchDir dir;
    const std::string file = dir / "ravel_tool.ini";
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
    std::string bytes;
    const Totals t = TimeSideBySide(
        state, [&] { session.LoadConfigFile(file, g_loaded, &error, ConfigLoadMode::ReadOnly); },
        [&] {
            ReadWholeFile(file, bytes, nullptr);
            benchmark::DoNotOptimize(bytes.data());
        });
    if (IpRowCount(g_loaded, 15) != 256)
        state.SkipWithError("the last IP section was not read whole");
    Report(state, t.tool, t.plain, text.size());
}
BENCHMARK(BM_LoadTenMegabyteConfigFile)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
