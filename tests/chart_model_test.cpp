// The chart's settle windows against the module itself: every scenario of
// tests/scenarios is played against a copy of the built module with the
// scenario's settings, and each window of the chart must end exactly where
// the module's panel element follows its handle.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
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
#include "test_vehicle.h"

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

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

bool Before(const ChartPlace& a, const ChartPlace& b)
{
    return std::tie(a.Segment, a.Time) < std::tie(b.Segment, b.Time);
}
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

class ChartWindowTest : public testing::TestWithParam<std::string> {};

TEST_P(ChartWindowTest, EveryWindowEndsWhereThePanelFollows)
{
    const fs::path folder = VELTRAND_SCENARIO_DIR;
    const fs::path settingsFile = folder / (GetParam() + ".ini");
    const std::string settingsText = fs::exists(settingsFile) ? Read(settingsFile) : std::string();
    const TestVehicle vehicle(CurrentTestName(), fs::exists(settingsFile) ? settingsText.c_str() : nullptr);
    HostModule module(vehicle.Module());
    ASSERT_TRUE(module.IsLoaded()) << module.Error();
    PluginApi api;
    ASSERT_EQ(ResolvePluginApi(module, api), "");
    const IndicatorSettings settings = SettingsInEffect(vehicle.Module().string());

    const ParsedScenario parsed = ParseScenario(Read(folder / (GetParam() + ".scn")));
    ASSERT_TRUE(parsed.Errors.empty());
    ChartModel chart(settings);
    std::vector<PlacedFrame> frames;
    RunObserver observer;
    observer.Frame = [&](const FrameRecord& frame) {
        chart.Frame(frame);
        frames.push_back({{chart.Segments().size() - 1, frame.Time}, frame});
    };
    observer.Event = [&](const ScenarioEvent& event, int32_t hostTime) { chart.Event(event, hostTime); };
    PlayScenario(parsed.Script, api, observer);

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

INSTANTIATE_TEST_SUITE_P(Scenarios, ChartWindowTest, testing::ValuesIn(ScenarioNames()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace
