// Per-call cost of the module's hot entry points, called through function
// pointers into the loaded module as the host calls them, beside an empty
// call through the same kind of pointer; and the cost of reloading the
// settings file beside five bare open/read/close of the same file.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "bench_module.h"
#include "driver_bench.h"
#include "indicator_settings.h"

namespace {

const std::filesystem::path Vehicle = BenchModulePath().parent_path();

extern "C" HandleSet VELTRAND_CALL EmptyElapse(VehicleState, PanelArray, SoundArray) { return {}; }
decltype(&::Elapse) volatile emptyElapse = EmptyElapse;

void BM_EmptyCall(benchmark::State& state)
{
    int32_t panel[PanelElementCount] = {};
    VehicleState vehicle{};
    for (auto _ : state) {
        ++vehicle.Time;
        benchmark::DoNotOptimize(emptyElapse(vehicle, panel, nullptr));
        benchmark::ClobberMemory();
    }
}

void BM_Elapse(benchmark::State& state)
{
    const PluginApi& api = BenchApi();
    int32_t panel[PanelElementCount] = {};
    VehicleState vehicle{};
    for (auto _ : state) {
        ++vehicle.Time;
        benchmark::DoNotOptimize(api.Elapse(vehicle, panel, nullptr));
        benchmark::ClobberMemory();
    }
    if (panel[10] == 0 && panel[12] == 0)
        state.SkipWithError("the module wrote no panel element");
}

void BM_SetPower(benchmark::State& state)
{
    const PluginApi& api = BenchApi();
    int32_t notch = 0;
    for (auto _ : state)
        api.SetPower(++notch & 7);
}

std::string TypicalFile()
{
    std::filesystem::create_directories(Vehicle);
    std::string path = (Vehicle / "typical.ini").string();
    std::ofstream(path, std::ios::binary) << TypicalSettings;
    return path;
}

void BM_LoadFrom(benchmark::State& state)
{
    const std::string path = TypicalFile();
    IndicatorSettings settings;
    for (auto _ : state)
        benchmark::DoNotOptimize(settings.LoadFrom(path));
    if (settings.NotchLag != 100 || settings.PowerPanel != 10)
        state.SkipWithError("the file did not load");
}

void BM_FiveBareReads(benchmark::State& state)
{
    const std::string path = TypicalFile();
    char block[4096];
    for (auto _ : state)
        for (int i = 0; i < 5; ++i) {
            const int file = open(path.c_str(), O_RDONLY);
            benchmark::DoNotOptimize(read(file, block, sizeof block));
            close(file);
        }
}

BENCHMARK(BM_EmptyCall);
BENCHMARK(BM_Elapse);
BENCHMARK(BM_SetPower);
BENCHMARK(BM_LoadFrom);
BENCHMARK(BM_FiveBareReads);

// Prints each figure beside its baseline once the run is over.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // With repetitions, a figure is their median, which varies far less
        // from run to run than any one repetition.
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median")
                nanoseconds_[run.run_name.str()] = run.GetAdjustedRealTime();
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        PrintRatio("BM_Elapse", "BM_EmptyCall", 1.4);
        PrintRatio("BM_SetPower", "BM_EmptyCall", 2.0);
        PrintRatio("BM_LoadFrom", "BM_FiveBareReads", 3.0);
        PrintRatio("BM_DriverFrame", "BM_Elapse", 10.0, DriverFramesPerIteration);
    }

private:
    // calls: how many calls one iteration of the benchmark makes.
    void PrintRatio(const std::string& name, const std::string& baseline, double target, int calls = 1)
    {
        if (!nanoseconds_.contains(name) || !nanoseconds_.contains(baseline))
            return;
        const double each = nanoseconds_[name] / calls;
        std::printf("%-12s %9.1f ns/call  %5.2fx %s (target %gx)\n", name.c_str() + 3, each,
                    each / nanoseconds_[baseline], baseline.c_str() + 3, target);
    }
    std::map<std::string, double> nanoseconds_;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintDriverScale();
    std::filesystem::remove_all(Vehicle);
    return 0;
}
