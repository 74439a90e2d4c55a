// The engine's cab: the module loaded once, driven frame by frame as the
// page's clock runs, with its chart beside it, whose copy of the indicator
// tells how much of each settle wait is left.

#include <algorithm>
#include <array>
#include <memory>
#include <sstream>
#include <string>

#include <emscripten/emscripten.h>

#include "apply_event.h"
#include "chart_model.h"
#include "engine.h"
#include "frame_collector.h"
#include "host_module.h"
#include "notch_indicator.h"
#include "page_interface.h"
#include "panel_outputs.h"
#include "scenario_writer.h"
#include "settings_file.h"
#include "svg_chart.h"

extern "C" void veltrand_thread_attach();

namespace {

using page::ModulePath;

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
    // What the last frame shows, for the page to draw, at the places
    // page::Shown names.
    std::array<int32_t, static_cast<size_t>(page::Shown::Count)> Shown{};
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

int32_t& Shown(page::Shown what) { return cab->Shown[static_cast<size_t>(what)]; }
static_assert(static_cast<size_t>(page::Shown::PowerElement) + 2 * OutputCount ==
                  static_cast<size_t>(page::Shown::PowerWait),
              "each output has its element and value, in panel order");

}  // namespace

extern "C" {

// Loads the module as the simulator does; 0 when it is ready.
EMSCRIPTEN_KEEPALIVE int veltrand_live_load()
{
    PlaceTheModule();
    cab = std::make_unique<LiveCab>();
    if (!cab->Module.IsLoaded() || !ResolvePluginApi(cab->Module, cab->Api).empty()) {
        cab.reset();
        return ExitProblems;
    }
    return ExitDone;
}

EMSCRIPTEN_KEEPALIVE void veltrand_live_power(int32_t notch) { cab->Event(ScenarioEvent::Kind::Power, notch); }

EMSCRIPTEN_KEEPALIVE void veltrand_live_brake(int32_t notch) { cab->Event(ScenarioEvent::Kind::Brake, notch); }

EMSCRIPTEN_KEEPALIVE void veltrand_live_reverser(int32_t position)
{
    cab->Event(ScenarioEvent::Kind::Reverser, position);
}

// The session so far as a scenario file's text.
EMSCRIPTEN_KEEPALIVE const char* veltrand_live_session()
{
    static std::string text;
    text = cab ? cab->Session.Text("A session in the workbench.") : std::string();
    return text.c_str();
}

// The simulator starts a thread: the module reads its settings file again.
EMSCRIPTEN_KEEPALIVE void veltrand_live_thread_start()
{
    cab->Session.Note("the plug-in read its settings file again, as it does now and then while the simulator runs; "
                      "a replay reads the settings file once, at the start");
    veltrand_thread_attach();
    cab->Chart = ChartModel(SettingsInEffect(ModulePath), cab->Chart.Indicator());
}

// The chart of the last span time units, as the driver draws it, at a width
// in pixels (the page's: its column's). unit as for veltrand_check.
EMSCRIPTEN_KEEPALIVE const char* veltrand_live_chart(int32_t span, int unit, double width)
{
    std::ostringstream svg;
    WriteSvgChart(cab->Chart.Recent(span), svg, UnitFrom(unit), width);
    cab->Svg = svg.str();
    return cab->Svg.c_str();
}

// One frame at the host time; answers where the page finds what it shows.
EMSCRIPTEN_KEEPALIVE const int32_t* veltrand_live_frame(int32_t time)
{
    cab->Session.Frame(time);
    VehicleState state{};
    state.Time = time;
    const HandleSet handles = cab->Api.Elapse(state, cab->Panel, nullptr);
    const IndicatorSettings& settings = cab->Chart.Settings();
    Shown(page::Shown::PowerHandle) = handles.Power;
    Shown(page::Shown::BrakeHandle) = handles.Brake;
    Shown(page::Shown::ReverserHandle) = handles.Reverser;
    for (const PanelOutput& output : PanelOutputs) {
        // Each output's element and value stand side by side, in panel order.
        const size_t at = static_cast<size_t>(page::Shown::PowerElement) + 2 * static_cast<size_t>(output.Which);
        const int32_t element = PanelIndexOf(settings, output.Which);
        const bool on = OutputShownAt(settings, element) == output.Which;
        cab->Shown[at] = on ? element : -1;
        cab->Shown[at + 1] = on ? cab->Panel[element] : 0;
    }
    cab->Record.Time = time;
    cab->Record.Handles = handles;
    CollectWritten(cab->Panel, cab->Record.Written);
    cab->Chart.Frame(cab->Record);
    const IndicatorState& indicator = cab->Chart.Indicator();
    // A wait shows as the chart shows it: none for an output that is off, or
    // for a call that left the handle where it was.
    const ChartModel& chart = cab->Chart;
    Shown(page::Shown::PowerWait) = chart.Waiting(Output::Power) ? WrappingAdd(indicator.PowerDueTime, -time) + 1 : 0;
    Shown(page::Shown::BrakeWait) = chart.Waiting(Output::Brake) ? WrappingAdd(indicator.BrakeDueTime, -time) + 1 : 0;
    Shown(page::Shown::NotchLag) = ReadSetting(settings.NotchLag);
    return cab->Shown.data();
}

}  // extern "C"
