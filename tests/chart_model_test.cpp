// The chart's settle windows against the module itself: every scenario of
// tests/scenarios is played against a copy of the built module with the
// scenario's settings, and each window of the chart must end exactly where
// the module's panel element follows its handle. A chart of the run's last
// stretch must show there what the whole chart shows. Where the panel waits
// for the first frame after time 0, which no window shows, the chart knows.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "chart_model.h"
#include "host_module.h"
#include "panel_outputs.h"
#include "scenario.h"
#include "scenario_player.h"
#include "settings_file.h"
#include "svg_chart.h"
#include "test_support.h"
#include "test_vehicle.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> ScenarioNames()
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(VELTRAND_SCENARIO_DIR))
        if (entry.path().extension() == ".scn")
            names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

// One frame as the chart placed it, with what the module showed.
struct PlacedFrame {
    ChartPlace Place;
    FrameRecord Record;
};

bool Same(const ChartPlace& a, const ChartPlace& b) { return a.Segment == b.Segment && a.Time == b.Time; }

std::optional<int32_t> ValueAt(const FrameRecord& frame, int32_t element)
{
    for (const auto& [index, value] : frame.Written)
        if (index == element)
            return value;
    return std::nullopt;
}

// What a notch output's element shows once it follows its handle.
int32_t Following(const FrameRecord& frame, Output output, const IndicatorSettings& settings)
{
    return WrappingAdd(output == Output::Power ? frame.Handles.Power : frame.Handles.Brake,
                       PanelOffsetOf(settings, output));
}

// A scenario played against the module, with its chart and every frame.
struct PlayedRun {
    IndicatorSettings Settings;
    ChartModel Chart{IndicatorSettings{}};
    std::vector<PlacedFrame> Frames;
};

// The settings file a scenario plays with, as the build lists it; nothing
// for a scenario played without one.
std::optional<fs::path> ScenarioSettings(const std::string& name)
{
    std::istringstream lines(ReadFile(VELTRAND_SCENARIO_SETTINGS));
    for (std::string scenario, path; lines >> scenario >> path;)
        if (scenario == name)
            return path == "none" ? std::nullopt : std::optional<fs::path>(path);
    ADD_FAILURE() << name << " is not in " << VELTRAND_SCENARIO_SETTINGS;
    return std::nullopt;
}

void Play(const std::string& name, PlayedRun& run)
{
    const fs::path folder = VELTRAND_SCENARIO_DIR;
    const std::optional<fs::path> settingsFile = ScenarioSettings(name);
    const std::string settingsText = settingsFile ? ReadFile(*settingsFile) : std::string();
    const TestVehicle vehicle(CurrentTestName(), settingsFile ? settingsText.c_str() : nullptr);
    HostModule module(vehicle.Module());
    ASSERT_TRUE(module.IsLoaded()) << module.Error();
    PluginApi api;
    ASSERT_EQ(ResolvePluginApi(module, api), "");
    run.Settings = SettingsInEffect(vehicle.Module().string());

    const ParsedScenario parsed = ParseScenario(ReadFile(folder / (name + ".scn")));
    ASSERT_TRUE(parsed.Errors.empty());
    run.Chart = ChartModel(run.Settings);
    RunObserver observer;
    observer.Frame = [&](const FrameRecord& frame) {
        run.Chart.Frame(frame);
        run.Frames.push_back({{run.Chart.Segments().size() - 1, frame.Time}, frame});
    };
    observer.Event = [&](const ScenarioEvent& event, int32_t hostTime) { run.Chart.Event(event, hostTime); };
    PlayScenario(parsed.Script, api, observer);
}

class ChartWindowTest : public testing::TestWithParam<std::string> {};

TEST_P(ChartWindowTest, EveryWindowEndsWhereThePanelFollows)
{
    PlayedRun run;
    ASSERT_NO_FATAL_FAILURE(Play(GetParam(), run));
    const ChartModel& chart = run.Chart;
    const std::vector<PlacedFrame>& frames = run.Frames;
    const IndicatorSettings& settings = run.Settings;

    for (const Output output : {Output::Power, Output::Brake}) {
        const int32_t element = PanelIndexOf(settings, output);
        if (OutputShownAt(settings, element) != output)
            continue;  // the element is off, or shows another output
        std::vector<size_t> ends;
        for (const SettleWindow& window : chart.Windows(output)) {
            const auto to = std::find_if(frames.begin(), frames.end(),
                                         [&](const PlacedFrame& f) { return Same(f.Place, window.To); });
            ASSERT_NE(to, frames.end()) << "a window ends at a frame";
            const auto from = std::find_if(frames.begin(), frames.end(),
                                           [&](const PlacedFrame& f) { return Before(window.From, f.Place); });
            ASSERT_NE(from, frames.begin()) << "a window starts after a frame";
            const std::optional<int32_t> before = ValueAt(std::prev(from)->Record, element);
            for (auto inside = from; inside != to; ++inside)
                EXPECT_EQ(ValueAt(inside->Record, element), before)
                    << OutputOf(output).Name << " at " << inside->Record.Time
                    << ": the panel keeps its number in the window";
            if (!window.Open) {
                EXPECT_EQ(ValueAt(to->Record, element), Following(to->Record, output, settings))
                    << OutputOf(output).Name << " at " << to->Record.Time
                    << ": the panel follows where the window ends";
                ends.push_back(static_cast<size_t>(to - frames.begin()));
            }
        }
        // Once a notch has moved, its element changes only where a window ends.
        bool moved = false;
        for (size_t i = 1; i < frames.size(); ++i) {
            moved =
                moved || Following(frames[i].Record, output, settings) != Following(frames[0].Record, output, settings);
            if (moved && ValueAt(frames[i].Record, element) != ValueAt(frames[i - 1].Record, element)) {
                EXPECT_NE(std::find(ends.begin(), ends.end(), i), ends.end())
                    << OutputOf(output).Name << " changes at " << frames[i].Record.Time << " where no window ends";
            }
        }
    }
}

// What a series shows at a place: its last change at or before it.
std::optional<int32_t> ShownAt(const std::vector<ChartChange>& series, const ChartPlace& place)
{
    std::optional<int32_t> shown;
    for (const ChartChange& change : series)
        if (!Before(place, change.At))
            shown = change.Value;
    return shown;
}

std::string Svg(const ChartModel& chart)
{
    std::ostringstream out;
    WriteSvgChart(chart, out);
    return out.str();
}

TEST_P(ChartWindowTest, RecentChartShowsWhatTheWholeChartShowsThere)
{
    PlayedRun run;
    ASSERT_NO_FATAL_FAILURE(Play(GetParam(), run));
    const ChartModel& whole = run.Chart;
    EXPECT_EQ(Svg(whole.Recent(INT64_MAX)), Svg(whole)) << "a span longer than the run cuts nothing";

    int64_t length = 0;
    for (const ChartSegment& segment : whole.Segments())
        length += int64_t{segment.Last} - segment.First;
    for (const int64_t span : {int64_t{0}, length / 3, length / 2, length - 1}) {
        const ChartModel recent = whole.Recent(span);
        const ChartSegment& first = recent.Segments().front();
        const ChartPlace start{whole.Segments().size() - recent.Segments().size(), first.First};
        const auto moved = [&](const ChartPlace& place) {
            return ChartPlace{place.Segment - start.Segment, place.Time};
        };
        for (const PlacedFrame& frame : run.Frames) {
            if (Before(frame.Place, start))
                continue;
            for (const Output output : {Output::Power, Output::Brake, Output::Reverser})
                EXPECT_EQ(ShownAt(recent.Handle(output), moved(frame.Place)),
                          ShownAt(whole.Handle(output), frame.Place))
                    << OutputOf(output).Name << " handle at " << frame.Record.Time << ", span " << span;
            for (const ChartElement& element : whole.Elements())
                EXPECT_EQ(ShownAt(recent.Element(element.Index)->Changes, moved(frame.Place)),
                          ShownAt(element.Changes, frame.Place))
                    << "panel[" << element.Index << "] at " << frame.Record.Time << ", span " << span;
        }
        for (const Output output : {Output::Power, Output::Brake}) {
            std::vector<SettleWindow> kept;
            for (const SettleWindow& window : whole.Windows(output))
                if (!Before(window.To, start))
                    kept.push_back(window);
            const std::vector<SettleWindow> cut = recent.Windows(output);
            ASSERT_EQ(cut.size(), kept.size()) << OutputOf(output).Name << " windows, span " << span;
            for (size_t i = 0; i < cut.size(); ++i) {
                EXPECT_TRUE(Same(cut[i].To, moved(kept[i].To)));
                EXPECT_EQ(cut[i].Open, kept[i].Open);
                EXPECT_EQ(cut[i].Cut, Before(kept[i].From, start));
            }
        }
    }
}

TEST(ChartModel, ACallBeforeTheFirstFrameStillReachesItsIndicator)
{
    // As after a thread start: a chart begun in mid-run, a movement before
    // its first frame.
    IndicatorSettings settings;
    StoreSetting(settings.NotchLag, 100);
    IndicatorState now;
    now.LastTime = 1000;
    ChartModel chart(settings, now);
    chart.Event({0, ScenarioEvent::Kind::Power, 2, 0}, 1000);
    EXPECT_EQ(chart.Indicator().PowerNotch, 2);
    EXPECT_FALSE(chart.Indicator().PowerFollowsAt(1100)) << "the wait runs to 1100";
    EXPECT_TRUE(chart.Indicator().PowerFollowsAt(1101));
}

TEST(ChartModel, AClockSetBackStartsTheNewStretchAtTheEventWithTheMovementsAfterIt)
{
    // The clock set back between two frames: the axis breaks at the event,
    // so the new stretch begins at the time the clock was set to, and a
    // movement made after the event is marked there, not at the end of the
    // stretch before.
    IndicatorSettings settings;
    StoreSetting(settings.NotchLag, 100);
    StoreSetting(settings.PowerPanel, 10);
    ChartModel chart(settings);
    FrameRecord frame;
    for (const int32_t time : {0, 10, 20}) {
        frame.Time = time;
        chart.Frame(frame);
    }
    chart.Event({20, ScenarioEvent::Kind::Time, -100, 0}, -100);
    chart.Event({20, ScenarioEvent::Kind::Power, 3, 0}, -100);
    frame.Time = -90;
    chart.Frame(frame);

    const std::vector<ChartSegment>& segments = chart.Segments();
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_EQ(std::make_pair(segments[0].First, segments[0].Last), std::make_pair(0, 20));
    EXPECT_EQ(std::make_pair(segments[1].First, segments[1].Last), std::make_pair(-100, -90));
    const std::vector<SettleWindow> windows = chart.Windows(Output::Power);
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(std::make_pair(windows[0].From.Segment, windows[0].From.Time), std::make_pair(size_t{1}, -100));
}

INSTANTIATE_TEST_SUITE_P(Scenarios, ChartWindowTest, testing::ValuesIn(ScenarioNames()),
                         [](const testing::TestParamInfo<std::string>& info) { return TestName(info.param); });

}  // namespace

namespace {

// A chart of frames every 10 from 0 to 200, with the calls given at 50.
ChartModel ChartWithCallsAt50(const IndicatorSettings& settings, const std::vector<ScenarioEvent>& calls)
{
    ChartModel chart(settings);
    FrameRecord frame;
    for (int32_t time = 0; time <= 200; time += 10) {
        frame.Time = time;
        chart.Frame(frame);
        if (time == 50)
            for (const ScenarioEvent& call : calls)
                chart.Event(call, time);
    }
    return chart;
}

TEST(ChartModel, MarksWhereTheRunRestarted)
{
    // The cab's Initialize restarts the module's run: the chart keeps the
    // place, and the picture marks it in words.
    IndicatorSettings settings;
    StoreSetting(settings.NotchLag, 100);
    StoreSetting(settings.PowerPanel, 10);
    const ChartModel chart = ChartWithCallsAt50(settings, {{50, ScenarioEvent::Kind::Initialize, 0, 0}});
    ASSERT_EQ(chart.Initializes().size(), 1U);
    EXPECT_EQ(chart.Initializes()[0].Time, 50);
    std::ostringstream svg;
    WriteSvgChart(chart, svg);
    EXPECT_NE(svg.str().find("run restarted"), std::string::npos);
    EXPECT_TRUE(ChartWithCallsAt50(settings, {}).Initializes().empty());
}

TEST(ChartModel, AHandleThatStaysWhereItWasOpensNoWindow)
{
    // The cab tells the module where each handle stands when it loads it:
    // the power notch it already has restarts the module's wait, but nothing
    // shown changes, so the chart draws no wait. A real movement does.
    IndicatorSettings settings;
    StoreSetting(settings.NotchLag, 100);
    StoreSetting(settings.PowerPanel, 10);
    StoreSetting(settings.BrakePanel, 11);
    const ChartModel still =
        ChartWithCallsAt50(settings, {{50, ScenarioEvent::Kind::Power, 0, 0}, {50, ScenarioEvent::Kind::Brake, 0, 0}});
    EXPECT_TRUE(still.Windows(Output::Power).empty());
    EXPECT_TRUE(still.Windows(Output::Brake).empty());
    const ChartModel moved = ChartWithCallsAt50(settings, {{50, ScenarioEvent::Kind::Power, 2, 0}});
    EXPECT_EQ(moved.Windows(Output::Power).size(), 1u);
}

TEST(ChartModel, AnOutputThatIsOffOpensNoWindow)
{
    // The brake output off (BrakePanel=-1), and the power output on an
    // element the reverser's output takes over: neither notch shows, so
    // neither waits on the chart; the cab's wait bars follow the chart.
    IndicatorSettings settings;
    StoreSetting(settings.NotchLag, 100);
    StoreSetting(settings.PowerPanel, 12);
    StoreSetting(settings.ReverserPanel, 12);
    const ChartModel chart =
        ChartWithCallsAt50(settings, {{50, ScenarioEvent::Kind::Power, 3, 0}, {50, ScenarioEvent::Kind::Brake, 2, 0}});
    EXPECT_TRUE(chart.Windows(Output::Power).empty());
    EXPECT_TRUE(chart.Windows(Output::Brake).empty());
    EXPECT_FALSE(chart.Waiting(Output::Power));
}

}  // namespace

namespace {

// Where the chart sees the panel wait for the first frame after time 0, with
// no settle window to explain it: the last frame of each such stretch. The
// frames run every 10 for 200 from the first; the calls come after the
// frame 50 in.
struct HeldCase {
    const char* Name;
    int32_t FirstFrame;
    int32_t HoldingNotches;  // HoldingSpeedNotchCount: what the power element shows at notch 0
    std::vector<ScenarioEvent::Kind> Calls;
    std::vector<int32_t> Held;
};

const HeldCase HeldCases[] = {
    {"a run from time 0", 0, 1, {}, {0}},
    {"a run from time 10", 10, 1, {}, {}},
    {"nothing to show at notch 0", 0, 0, {}, {}},
    {"a run from below 0", -100, 1, {}, {0}},
    {"Initialize in a settle window below 0",
     -100,
     0,
     {ScenarioEvent::Kind::Power, ScenarioEvent::Kind::Initialize},
     {}},
    {"a movement in the wait below 0", -100, 1, {ScenarioEvent::Kind::Power}, {-50}},
};

class HeldTest : public testing::TestWithParam<HeldCase> {};

TEST_P(HeldTest, TheChartNotesAPanelThatWaitsForTheFirstFrameAfterTimeZero)
{
    const HeldCase& held = GetParam();
    IndicatorSettings settings;
    StoreSetting(settings.NotchLag, 100);
    StoreSetting(settings.PowerPanel, 10);
    StoreSetting(settings.HoldingSpeedNotchCount, held.HoldingNotches);
    ChartModel chart(settings);
    FrameRecord frame;
    for (int32_t time = held.FirstFrame; time <= held.FirstFrame + 200; time += 10) {
        frame.Time = time;
        chart.Frame(frame);
        if (time == held.FirstFrame + 50)
            for (const ScenarioEvent::Kind call : held.Calls)
                chart.Event({time, call, 2, 0}, time);
    }
    std::vector<int32_t> times;
    for (const ChartPlace& place : chart.HeldUntilAfterZero())
        times.push_back(place.Time);
    EXPECT_EQ(times, held.Held);
    EXPECT_TRUE(chart.Recent(50).HeldUntilAfterZero().empty()) << "none in the last 50";
}

INSTANTIATE_TEST_SUITE_P(Runs, HeldTest, testing::ValuesIn(HeldCases),
                         [](const testing::TestParamInfo<HeldCase>& info) { return TestName(info.param.Name); });

}  // namespace
