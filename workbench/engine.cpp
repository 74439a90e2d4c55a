// The workbench page's way into the module and the tools: the page lays out
// a vehicle folder and the simulator's folder in the in-memory file system
// of a fresh WebAssembly instance, as the simulator has them on disk, then
// calls one of these. Each prints what veltrand-drive prints for the same
// files and answers its exit status.

#include <algorithm>
#include <array>
#include <exception>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "check_command.h"
#include "command_line.h"
#include "exit_status.h"
#include "frame_collector.h"
#include "host_module.h"
#include "notch_indicator.h"
#include "panel_outputs.h"
#include "run_command.h"
#include "settings_file.h"

extern "C" void veltrand_thread_attach();

namespace {

// Where the page puts the module, its settings and the run's chart.
constexpr const char* ModulePath = "/vehicle/Veltrand.dll";
constexpr const char* ScenarioPath = "/simulator/scenario.scn";
constexpr const char* ChartPath = "/simulator/chart.svg";

// The module is linked in; a file that starts as a Windows DLL does stands
// for it in the vehicle folder, where the loader looks for it.
void PlaceTheModule()
{
    std::string header(0x48, '\0');
    header.replace(0, 2, "MZ");
    header[0x3C] = 0x40;  // where the PE header starts
    header.replace(0x40, 4, std::string("PE\0\0", 4));
    header[0x44] = 0x4C;  // machine: 32-bit x86
    header[0x45] = 0x01;
    std::ofstream(ModulePath, std::ios::binary) << header;
}

int Guarded(int (*command)(TimeUnit), TimeUnit unit)
{
    PlaceTheModule();
    try {
        const int status = command(unit);
        std::cout.flush();
        return status;
    } catch (const std::exception& failure) {
        std::cerr << "veltrand-drive: " << failure.what() << "\n";
        return ExitCannotRun;
    }
}

TimeUnit UnitFrom(int unit)
{
    return unit == 1 ? TimeUnit::Milliseconds : unit == 2 ? TimeUnit::Seconds : TimeUnit::Unnamed;
}

}  // namespace

extern "C" {

// veltrand-drive --check /vehicle/Veltrand.dll, from /simulator. unit: 0
// unnamed, 1 milliseconds, 2 seconds.
int veltrand_check(int unit)
{
    return Guarded([](TimeUnit u) { return RunSettingsCheck(ModulePath, u); }, UnitFrom(unit));
}

// veltrand-drive --svg /simulator/chart.svg /vehicle/Veltrand.dll
// /simulator/scenario.scn, from /simulator; format: 0 changed frames, 1
// every frame, 2 CSV.
int veltrand_replay(int format, int unit)
{
    static int chosenFormat = 0;
    chosenFormat = format;
    return Guarded(
        [](TimeUnit u) {
            Options options;
            options.Format = chosenFormat == 1   ? FrameReport::Format::AllFrames
                             : chosenFormat == 2 ? FrameReport::Format::Csv
                                                 : FrameReport::Format::ChangedFrames;
            options.Unit = u;
            options.ModulePath = ModulePath;
            options.ScenarioPath = ScenarioPath;
            options.SvgPath = ChartPath;
            return RunScenario(options);
        },
        UnitFrom(unit));
}

}  // extern "C"

// The live cab: the module loaded once, driven frame by frame as the page's
// clock runs, with a copy of the indicator beside it that tells how much of
// each settle wait is left.
namespace {

struct LiveCab {
    HostModule Module{ModulePath};
    PluginApi Api;
    IndicatorSettings Settings = SettingsInEffect(ModulePath);
    IndicatorState Copy;
    std::array<int32_t, PanelElementCount> Panel{};
};

std::unique_ptr<LiveCab> cab;

// What a frame shows, for the page to draw: the three handles, then for each
// output its element (-1: off) and what the element shows, then the time
// left of the power and brake waits (0: following), and the settle delay.
std::array<int32_t, 12> shown{};

}  // namespace

extern "C" {

// Loads the module as the simulator does; 0 when it is ready.
int veltrand_live_load()
{
    PlaceTheModule();
    cab = std::make_unique<LiveCab>();
    if (!cab->Module.IsLoaded() || !ResolvePluginApi(cab->Module, cab->Api).empty()) {
        cab.reset();
        return ExitProblems;
    }
    cab->Settings = SettingsInEffect(ModulePath);
    return ExitDone;
}

void veltrand_live_power(int32_t notch)
{
    cab->Api.SetPower(notch);
    cab->Copy.SetPower(notch, cab->Settings);
}

void veltrand_live_brake(int32_t notch)
{
    cab->Api.SetBrake(notch);
    cab->Copy.SetBrake(notch, cab->Settings);
}

void veltrand_live_reverser(int32_t position)
{
    cab->Api.SetReverser(position);
    cab->Copy.SetReverser(position);
}

void veltrand_live_initialize()
{
    cab->Api.Initialize(0);
    cab->Copy.Initialize(0);
}

// The simulator starts a thread: the module reads its settings file again.
void veltrand_live_thread_start()
{
    veltrand_thread_attach();
    cab->Settings = SettingsInEffect(ModulePath);
}

// One frame at the host time; answers where the page finds what it shows.
const int32_t* veltrand_live_frame(int32_t time)
{
    std::fill(cab->Panel.begin(), cab->Panel.end(), UntouchedElement);
    VehicleState state{};
    state.Time = time;
    const HandleSet handles = cab->Api.Elapse(state, cab->Panel.data(), nullptr);
    const bool follows[] = {cab->Copy.PowerFollowsAt(time), cab->Copy.BrakeFollowsAt(time)};
    cab->Copy.Elapse(state, nullptr, nullptr, IndicatorSettings{});
    shown = {handles.Power, handles.Brake, handles.Reverser};
    size_t at = 3;
    for (const PanelOutput& output : PanelOutputs) {
        const int32_t element = PanelIndexOf(cab->Settings, output.Which);
        const bool on = OutputShownAt(cab->Settings, element) == output.Which;
        shown[at++] = on ? element : -1;
        shown[at++] = on ? cab->Panel[static_cast<size_t>(element)] : 0;
    }
    shown[at++] = follows[0] ? 0 : WrappingAdd(cab->Copy.PowerDueTime, -time) + 1;
    shown[at++] = follows[1] ? 0 : WrappingAdd(cab->Copy.BrakeDueTime, -time) + 1;
    shown[at] = ReadSetting(cab->Settings.NotchLag);
    return shown.data();
}

}  // extern "C"
