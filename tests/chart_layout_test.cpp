// The chart's layout across the widths it is drawn at, from a phone's column
// to a wide screen's and the program's own: every text inside the picture
// and none on another, the time ticks fewer as the axis narrows, the lanes'
// names above them where it is narrow. Each chart is a scenario played
// against the built module; its texts are read back from the SVG and
// measured as a sans-serif font sets them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "chart_model.h"
#include "host_module.h"
#include "scenario.h"
#include "scenario_player.h"
#include "settings_file.h"
#include "svg_chart.h"
#include "test_support.h"
#include "test_vehicle.h"

namespace {

constexpr const char* Settings =
    "[DATA]\nPowerPanel=10\nBrakePanel=11\nReverserPanel=12\nHoldingSpeedNotchCount=1\nNotchLag=100\n";

struct ChartCase {
    const char* Name;
    const char* Scenario;
    TimeUnit Unit;
};

const ChartCase ChartCases[] = {
    {"settle windows", "frames 0 1000 step 25\nat 300 power 2\nat 350 power 4\nat 600 brake 3\n", TimeUnit::Unnamed},
    {"a clock restart and Initialize", "frames 0 2000 step 100\nat 1000 power 5\nat 1050 time 0\nat 1550 initialize\n",
     TimeUnit::Unnamed},
    {"marks crowded together",
     "frames 0 400 step 20\nat 100 time -200\nat 120 power 3\nat 140 initialize\nat 160 initialize\n"
     "at 180 time -100\nat 200 initialize\n",
     TimeUnit::Unnamed},
    {"half a day in milliseconds",
     "frames 0 43200000 step 600000\nat 1200000 power 2\nat 1200000 brake 1\nat 21600000 time 18000000\n"
     "at 22800000 initialize\nat 30000000 power 0\n",
     TimeUnit::Milliseconds},
    {"seconds below zero", "frames -1000 -200 step 20\nat -900 power 2\nat -600 brake 4\nat -560 initialize\n",
     TimeUnit::Seconds},
    {"large notches", "frames 0 500 step 10\nat 100 power 123456\nat 200 brake -98765\n", TimeUnit::Unnamed},
};

// From the narrowest chart through a phone's and a tablet's column to the
// program's width and a wide screen's.
const double Widths[] = {NarrowestChart, 300, 340, 500, 640, 720, 970, 1110, 1900};

ChartModel Played(const ChartCase& chartCase)
{
    const TestVehicle vehicle(CurrentTestName(), Settings);
    HostModule module(vehicle.Module());
    EXPECT_TRUE(module.IsLoaded()) << module.Error();
    PluginApi api;
    EXPECT_EQ(ResolvePluginApi(module, api), "");
    const ParsedScenario parsed = ParseScenario(chartCase.Scenario);
    EXPECT_TRUE(parsed.Errors.empty());
    ChartModel chart(SettingsInEffect(vehicle.Module().string()));
    RunObserver observer;
    observer.Frame = [&](const FrameRecord& frame) { chart.Frame(frame); };
    observer.Event = [&](const ScenarioEvent& event, int32_t hostTime) { chart.Event(event, hostTime); };
    PlayScenario(parsed.Script, api, observer);
    return chart;
}

// How wide the letters of a sans-serif font are on average, in ems, and a
// digit, as wide as in DejaVu Sans, the widest of the common ones; a bold
// letter is wider by a tenth.
constexpr double LetterWidth = 0.56;
constexpr double DigitWidth = 0.636;
constexpr double Bold = 1.1;

// A text of the drawing and the box it takes.
struct TextBox {
    std::string Text;
    std::string Attributes;
    double Left, Top, Right, Bottom;
};

// A drawing read back: its size, its texts and its lanes' boxes.
struct Drawing {
    double Width = 0;
    double Height = 0;
    std::vector<TextBox> Texts;
    std::vector<TextBox> Lanes;
};

Drawing Draw(const ChartModel& chart, TimeUnit unit, double width)
{
    std::ostringstream out;
    WriteSvgChart(chart, out, unit, width);
    const std::string svg = out.str();
    Drawing drawing;
    std::smatch size;
    EXPECT_TRUE(std::regex_search(svg, size, std::regex(R"re(<svg [^>]*width="([\d.]+)" height="([\d.]+)")re")));
    drawing.Width = std::stod(size[1]);
    drawing.Height = std::stod(size[2]);
    const std::regex text(R"re(<text x="([-\d.]+)" y="([-\d.]+)" ([^>]*)>([^<]*)</text>)re");
    for (std::sregex_iterator it(svg.begin(), svg.end(), text), end; it != end; ++it) {
        const std::smatch& m = *it;
        const std::string attributes = m[3];
        std::smatch sized;
        double fontSize = 12;
        if (attributes.find("class=\"tick\"") != std::string::npos ||
            attributes.find("class=\"note\"") != std::string::npos)
            fontSize = 11;
        else if (std::regex_search(attributes, sized, std::regex(R"re(font-size="([\d.]+)")re")))
            fontSize = std::stod(sized[1]);
        double letters = 0;  // the text's width, in ems
        for (const char c : m[4].str())
            letters += std::isdigit(static_cast<unsigned char>(c)) ? DigitWidth : LetterWidth;
        const double textWidth = fontSize * letters * (attributes.find("bold") != std::string::npos ? Bold : 1);
        const double x = std::stod(m[1]);
        const double y = std::stod(m[2]);
        const double left = attributes.find("text-anchor=\"middle\"") != std::string::npos ? x - textWidth / 2
                            : attributes.find("text-anchor=\"end\"") != std::string::npos  ? x - textWidth
                                                                                           : x;
        drawing.Texts.push_back({m[4], attributes, left, y - 0.8 * fontSize, left + textWidth, y + 0.25 * fontSize});
    }
    const std::regex lane(
        R"re(<rect x="([-\d.]+)" y="([-\d.]+)" width="([-\d.]+)" height="([-\d.]+)" class="lane"/>)re");
    for (std::sregex_iterator it(svg.begin(), svg.end(), lane), end; it != end; ++it) {
        const double x = std::stod((*it)[1]);
        const double y = std::stod((*it)[2]);
        drawing.Lanes.push_back({"", "", x, y, x + std::stod((*it)[3]), y + std::stod((*it)[4])});
    }
    return drawing;
}

size_t TimeLabels(const Drawing& drawing)
{
    return static_cast<size_t>(std::count_if(drawing.Texts.begin(), drawing.Texts.end(), [](const TextBox& text) {
        return text.Attributes == R"re(class="tick" text-anchor="middle")re";
    }));
}

class ChartLayoutTest : public testing::TestWithParam<ChartCase> {};

TEST_P(ChartLayoutTest, EveryTextFitsInThePictureAndNoneMeetsAnother)
{
    const ChartModel chart = Played(GetParam());
    for (const double width : Widths) {
        const Drawing drawing = Draw(chart, GetParam().Unit, width);
        EXPECT_EQ(drawing.Width, width);
        for (const TextBox& box : drawing.Texts)
            EXPECT_TRUE(box.Left >= 0 && box.Right <= drawing.Width && box.Top >= 0 && box.Bottom <= drawing.Height)
                << "'" << box.Text << "' reaches outside the picture " << width << " wide";
        for (const TextBox& lane : drawing.Lanes)
            EXPECT_TRUE(lane.Left >= 0 && lane.Right <= drawing.Width)
                << "a lane reaches outside, " << width << " wide";
        for (size_t i = 0; i < drawing.Texts.size(); ++i)
            for (size_t j = i + 1; j < drawing.Texts.size(); ++j) {
                const TextBox& a = drawing.Texts[i];
                const TextBox& b = drawing.Texts[j];
                EXPECT_FALSE(a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom)
                    << "'" << a.Text << "' and '" << b.Text << "' meet, " << width << " wide";
            }
    }
}

TEST_P(ChartLayoutTest, TimeTicksThinOutAsTheTimeAxisNarrows)
{
    // The time axis is as wide as the lanes; a wide chart's is narrower by
    // the margin of the lanes' names.
    const ChartModel chart = Played(GetParam());
    std::vector<std::pair<double, size_t>> axes;  // the time axis's width, and its labels
    for (const double width : Widths) {
        const Drawing drawing = Draw(chart, GetParam().Unit, width);
        double axis = 0;
        for (const TextBox& lane : drawing.Lanes)
            axis += lane.Top == drawing.Lanes.front().Top ? lane.Right - lane.Left : 0;
        axes.emplace_back(axis, TimeLabels(drawing));
        EXPECT_GE(axes.back().second, 1u) << width << " wide";
    }
    std::sort(axes.begin(), axes.end());
    for (size_t i = 1; i < axes.size(); ++i)
        EXPECT_LE(axes[i - 1].second, axes[i].second)
            << axes[i - 1].second << " time labels on an axis " << axes[i - 1].first << " wide, " << axes[i].second
            << " on one " << axes[i].first << " wide";
    EXPECT_LT(axes.front().second, axes.back().second);
}

TEST_P(ChartLayoutTest, LaneNamesStandAboveTheLanesWhereTheChartIsNarrow)
{
    const ChartModel chart = Played(GetParam());
    for (const double width : {300.0, 500.0, 720.0, 1110.0}) {
        const Drawing drawing = Draw(chart, GetParam().Unit, width);
        const bool above = width < 640;
        std::vector<TextBox> names;
        std::copy_if(drawing.Texts.begin(), drawing.Texts.end(), std::back_inserter(names),
                     [](const TextBox& text) { return text.Attributes.find("bold") != std::string::npos; });
        ASSERT_EQ(names.size(), 3u) << width << " wide";
        for (size_t lane = 0; lane < names.size(); ++lane) {
            const TextBox& top = drawing.Lanes[lane * drawing.Lanes.size() / names.size()];
            if (above)
                EXPECT_TRUE(names[lane].Bottom <= top.Top && names[lane].Left >= top.Left)
                    << names[lane].Text << " stands above its lane, " << width << " wide";
            else
                EXPECT_TRUE(names[lane].Right <= top.Left && names[lane].Top >= top.Top)
                    << names[lane].Text << " stands left of its lane, " << width << " wide";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Charts, ChartLayoutTest, testing::ValuesIn(ChartCases),
                         [](const testing::TestParamInfo<ChartCase>& info) { return TestName(info.param.Name); });

}  // namespace
