/*
 * Measures the host driver in two ways. BM_DriverFrame plays a scenario in process through the
 * loaded module and feeds each frame to a report and a chart, as the driver does. PrintDriverScale
 * spawns the driver program on a minute and on a day of frames, then compares peak memory, chart
 * size and time. Every run uses the same six events, so the runs differ only in how many frames
 * they play.
 */
#include "driver_bench.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench_module.h"
#include "chart_model.h"
#include "frame_report.h"
#include "scenario.h"
#include "scenario_player.h"

namespace {

// All six events fall before 60000, so the in-process benchmark and both scale runs play every one
// of them.
const char* const SixEvents = "at 1000 power 2\nat 1500 power 4\nat 9000 brake 3\nat 20000 reverser 1\n"
                              "at 30000 initialize\nat 40000 power 0\n";

// A stream that drops everything, as a terminal that keeps up would.
class NullBuffer : public std::streambuf {
protected:
    // Returning c rather than EOF reports each write as a success, so the stream never sets its
    // fail bit and keeps formatting every frame.
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};

void BM_DriverFrame(benchmark::State& state)
{
    const PluginApi& api = BenchApi();
    // With DriverFramesPerIteration at 60000 this reads "frames 0 59999 step 1", which gives the
    // 60000 frames one iteration plays.
    const std::string text = "frames 0 " + std::to_string(DriverFramesPerIteration - 1) + " step 1\n" + SixEvents;
    const ParsedScenario parsed = ParseScenario(text);
    if (!parsed.Errors.empty()) {
        state.SkipWithError(parsed.Errors.front().Text.c_str());
        return;
    }
    const Scenario& scenario = parsed.Script;
    NullBuffer discard;
    std::ostream out(&discard);
    IndicatorSettings settings;
    // The report, the chart and the observer are built inside the loop, so each iteration pays for
    // them and none carries state from the one before.
    for (auto _ : state) {
        FrameReport report(out, FrameReport::Format::ChangedFrames);
        ChartModel chart(settings);
        RunObserver observer;
        observer.Frame = [&](const FrameRecord& frame) {
            report.Frame(frame);
            chart.Frame(frame);
        };
        observer.Event = [&](const ScenarioEvent& event, int32_t hostTime) { chart.Event(event, hostTime); };
        benchmark::DoNotOptimize(PlayScenario(scenario, api, observer));
    }
}

struct DriverRun {
    double PeakMegabytes = 0;
    uintmax_t ChartBytes = 0;
    double Seconds = 0;
    int Status = -1;
};

DriverRun RunDriver(const std::string& scenarioText, const std::filesystem::path& folder)
{
    const std::filesystem::path scenario = folder / "run.scn";
    const std::filesystem::path chart = folder / "run.svg";
    std::ofstream(scenario) << scenarioText;
    const std::string driver = VELTRAND_DRIVER_PATH;
    const std::string module = BenchModulePath().string();
    const std::string svg = chart.string();
    const std::string scenarioPath = scenario.string();
    char* arguments[] = {const_cast<char*>(driver.c_str()),       const_cast<char*>("--svg"),
                         const_cast<char*>(svg.c_str()),          const_cast<char*>(module.c_str()),
                         const_cast<char*>(scenarioPath.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output goes to /dev/null, so its printing costs no terminal time and
    // does not mix with the benchmark's own output; its standard error is left as it is.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);

    DriverRun run;
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    if (posix_spawn(&child, driver.c_str(), &actions, nullptr, arguments, environ) == 0) {
        int status = 0;
        struct rusage usage {};
        // wait4 reports the child's own resource use; ru_maxrss is treated as kilobytes, so
        // dividing by 1024 gives megabytes.
        wait4(child, &status, 0, &usage);
        run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.PeakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
    }
    // The time runs from before the spawn to after the wait, so it includes starting the process
    // and loading the module.
    run.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    posix_spawn_file_actions_destroy(&actions);
    std::error_code ignored;
    run.ChartBytes = std::filesystem::file_size(chart, ignored);
    return run;
}

}  // namespace

BENCHMARK(BM_DriverFrame);

void PrintDriverScale()
{
    const std::filesystem::path folder = BenchModulePath().parent_path();
    // At 16 units per frame the minute run plays about 3750 frames and the day run about 5.4
    // million, 1440 times as many.
    const DriverRun minute = RunDriver(std::string("frames 0 60000 step 16\n") + SixEvents, folder);
    const DriverRun day = RunDriver(std::string("frames 0 86400000 step 16\n") + SixEvents, folder);
    std::printf("veltrand-drive --svg, frames every 16 time units, six events:\n");
    for (const auto& [name, run] : {std::pair{"one minute", minute}, std::pair{"24 hours", day}})
        std::printf("  %-10s  exit %d  peak memory %6.1f MB  chart %7.1f KB  %7.3f s\n", name, run.Status,
                    run.PeakMegabytes, static_cast<double>(run.ChartBytes) / 1024.0, run.Seconds);
    // If the minute's chart is empty, the ratio prints as 0 instead of dividing by zero.
    std::printf("  24 hours against one minute: peak memory %+.1f MB (target: a few MB), chart %.2fx (target 2x)\n",
                day.PeakMegabytes - minute.PeakMegabytes,
                minute.ChartBytes ? static_cast<double>(day.ChartBytes) / static_cast<double>(minute.ChartBytes) : 0.0);
}
