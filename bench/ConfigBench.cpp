// IsConfigDirty on its worst case: both records full (16 MCU rows, 16 tables
// of 256 IP rows, every text at its longest) and equal, so every field of
// every row is compared to its end. The window polls it on every 50 ms tick.
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include <benchmark/benchmark.h>

#include "config/DriverConfig.h"

namespace {

// A text of n characters; `upper` flips the letter case, so the comparison
// cannot stop at the first byte.
std::string Text(const std::string& stem, size_t n, bool upper)
{
    std::string text;
    while (text.size() < n)
        text += stem;
    text.resize(n);
    for (char& c : text) {
        if (upper && c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

void FillFull(DriverConfig& config, bool upper)
{
    ClearConfig(config);
    CopyText(config.folder, Text("/home/dev/firmware/driver", FOLDER_SIZE - 1, false));
    CopyText(config.mcuName, Text("zr7a1", NAME_SIZE - 1, upper));
    for (int m = 0; m < MAX_MCU_ENTRIES; ++m) {
        CopyText(config.mcus[m].series, Text("zr" + std::to_string(m) + "a", NAME_SIZE - 1, upper));
        CopyText(config.mcus[m].parts, Text("kq44" + std::to_string(m) + ";", TEXT_SIZE - 1, upper));
        for (int i = 0; i < MAX_IP_ENTRIES; ++i) {
            IpEntry& row = config.ipTables[m][i];
            CopyText(row.name, Text("ip" + std::to_string(i) + "_", NAME_SIZE - 1, upper));
            CopyText(row.seriesFilter, Text("zr7a1;zr5a1;", TEXT_SIZE - 1, upper));
            row.checked = (i % 3) != 0;
            row.available = 1;
        }
    }
}

// Arg 0: the snapshot is a byte-for-byte copy of the live record, as after a
// load or save. Arg 1: every text differs in letter case only, so no byte
// comparison can settle a field early.
void BM_IsConfigDirty_FullEqual(benchmark::State& state)
{
    const bool caseDiffers = state.range(0) != 0;
    const auto live = std::make_unique<DriverConfig>();
    const auto saved = std::make_unique<DriverConfig>();
    FillFull(*live, false);
    FillFull(*saved, caseDiffers);
    state.SetLabel(caseDiffers ? "equal ignoring case" : "identical copies");
    if (IsConfigDirty(*live, *saved) != 0) {
        state.SkipWithError("the two full records should compare equal");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(IsConfigDirty(*live, *saved));
    // The share of one 50 ms tick of the window's command pump, in percent:
    // elapsed / (iterations * 0.05 s) * 100.
    state.counters["pct_of_50ms_tick"] =
        benchmark::Counter(0.0005, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_IsConfigDirty_FullEqual)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// As the window calls it: once per 50 ms tick, with the records gone cold in
// the caches between calls (hot loops above overstate how cheap it is).
void BM_IsConfigDirty_FullEqual_OncePerTick(benchmark::State& state)
{
    const auto live = std::make_unique<DriverConfig>();
    const auto saved = std::make_unique<DriverConfig>();
    FillFull(*live, false);
    FillFull(*saved, false);
    for (auto _ : state) {
        state.PauseTiming();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        state.ResumeTiming();
        benchmark::DoNotOptimize(IsConfigDirty(*live, *saved));
    }
    state.SetLabel("identical copies - one call per tick");
    state.counters["pct_of_50ms_tick"] =
        benchmark::Counter(0.0005, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_IsConfigDirty_FullEqual_OncePerTick)->Iterations(60)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
