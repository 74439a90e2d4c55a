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
#include <sstream>
#include <string>
#include <vector>

#include <emscripten/emscripten.h>

#include "apply_event.h"
#include "chart_model.h"
#include "check_command.h"
#include "command_line.h"
#include "exit_status.h"
#include "frame_collector.h"
#include "host_module.h"
#include "notch_indicator.h"
#include "panel_outputs.h"
#include "run_command.h"
#include "scenario_writer.h"
#include "settings_file.h"
#include "settings_path.h"
#include "svg_chart.h"

extern "C" void veltrand_thread_attach();

// Tells the page how far a replay has come, when it asked to be told.
EM_JS(void, veltrand_tell_progress, (double share), {
    if (Module['onProgress'])
        Module['onProgress'](share);
});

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

std::vector<Finding> checkFindings;  // of the last check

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
    return Guarded([](TimeUnit u) { return RunSettingsCheck(ModulePath, u, &checkFindings); }, UnitFrom(unit));
}

// The lines of the settings file beside the module that the last check
// warned of, as "3,7": for the page to mark them in its editor.
const char* veltrand_check_lines()
{
    static std::string lines;
    lines.clear();
    const std::string settings = SettingsPathFor(ModulePath).value_or("");
    for (const Finding& finding : checkFindings)
        if (finding.Path == settings && finding.Line != 0)
            lines += (lines.empty() ? "" : ",") + std::to_string(finding.Line);
    return lines.c_str();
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
            options.Progress = veltrand_tell_progress;
            return RunScenario(options);
        },
        UnitFrom(unit));
}

}  // extern "C"

// The live cab: the module loaded once, driven frame by frame as the page's
// clock runs, with its chart beside it, whose copy of the indicator tells how
// much of each settle wait is left.
namespace {

struct LiveCab {
    HostModule Module{ModulePath};
    ScenarioRecorder Session;
    PluginApi Api;
    // With the settings the module runs with (read once it is loaded, above);
    // begins again where the module reads its settings again.
    ChartModel Chart{SettingsInEffect(ModulePath)};
    int32_t Panel[PanelElementCount];
    FrameRecord Record;
    std::string Svg;
    LiveCab() { std::fill(std::begin(Panel), std::end(Panel), UntouchedElement); }

    // A movement or call: for the session, the module and the chart.
    void Event(ScenarioEvent::Kind what, int32_t value = 0)
    {
        Session.Event(what, value);
        const ScenarioEvent event{0, what, value, 0};
        ApplyEvent(event, Api);
        Chart.Event(event, Record.Time);
    }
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
    return ExitDone;
}

void veltrand_live_power(int32_t notch) { cab->Event(ScenarioEvent::Kind::Power, notch); }

void veltrand_live_brake(int32_t notch) { cab->Event(ScenarioEvent::Kind::Brake, notch); }

void veltrand_live_reverser(int32_t position) { cab->Event(ScenarioEvent::Kind::Reverser, position); }

void veltrand_live_initialize() { cab->Event(ScenarioEvent::Kind::Initialize); }

// The session so far as a scenario file's text.
const char* veltrand_live_session()
{
    static std::string text;
    text = cab ? cab->Session.Text("A session in the workbench.") : std::string();
    return text.c_str();
}

// The simulator starts a thread: the module reads its settings file again.
void veltrand_live_thread_start()
{
    cab->Session.Note("the simulator started a thread and the plug-in read its settings file again; a replay "
                      "reads the settings file once, at the start");
    veltrand_thread_attach();
    cab->Chart = ChartModel(SettingsInEffect(ModulePath), cab->Chart.Indicator());
}

// The chart of the last span time units, as the driver draws it. unit as for
// veltrand_check.
const char* veltrand_live_chart(int32_t span, int unit)
{
    std::ostringstream svg;
    WriteSvgChart(cab->Chart.Recent(span), svg, UnitFrom(unit));
    cab->Svg = svg.str();
    return cab->Svg.c_str();
}

// One frame at the host time; answers where the page finds what it shows.
const int32_t* veltrand_live_frame(int32_t time)
{
    cab->Session.Frame(time);
    VehicleState state{};
    state.Time = time;
    const HandleSet handles = cab->Api.Elapse(state, cab->Panel, nullptr);
    const IndicatorSettings& settings = cab->Chart.Settings();
    shown = {handles.Power, handles.Brake, handles.Reverser};
    size_t at = 3;
    for (const PanelOutput& output : PanelOutputs) {
        const int32_t element = PanelIndexOf(settings, output.Which);
        const bool on = OutputShownAt(settings, element) == output.Which;
        shown[at++] = on ? element : -1;
        shown[at++] = on ? cab->Panel[element] : 0;
    }
    cab->Record.Time = time;
    cab->Record.Handles = handles;
    CollectWritten(cab->Panel, cab->Record.Written);
    cab->Chart.Frame(cab->Record);
    const IndicatorState& indicator = cab->Chart.Indicator();
    shown[at++] = indicator.PowerFollowsAt(time) ? 0 : WrappingAdd(indicator.PowerDueTime, -time) + 1;
    shown[at++] = indicator.BrakeFollowsAt(time) ? 0 : WrappingAdd(indicator.BrakeDueTime, -time) + 1;
    shown[at] = ReadSetting(settings.NotchLag);
    return shown.data();
}

}  // extern "C"
