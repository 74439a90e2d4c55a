#include "svg_chart.h"

#include "chart_axes.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

// The page.
constexpr double PlotLeft = 150;  // where the lanes start; their names stand left of it
constexpr double PlotWidth = 760;
constexpr double RightMargin = 60;
constexpr double TitleBaseline = 20;
constexpr double SubtitleBaseline = 38;
constexpr double Top = 80;  // the top of the first lane, below two rows of marker labels
constexpr double LaneHeight = 84;
constexpr double LaneGap = 26;
constexpr double AxisHeight = 34;
constexpr double LegendRowHeight = 22;
constexpr double NameLeft = 10;

// Lanes.
constexpr double NameBaseline = 16;  // below a lane's top: its name, then two notes
constexpr double NoteLineHeight = 16;
constexpr int MaxValueTicks = 5;
constexpr double ValueLabelGap = 6;
constexpr double LabelRaise = 3.5;  // half a tick label's height, to centre it on its line

// The time axis.
constexpr double SegmentGap = 26;  // the break at a clock restart
constexpr double LeastSegmentShare = 0.04;
constexpr double TimeTickSpacing = 90;  // pixels between time ticks, about
constexpr double TickLength = 5;
constexpr double TimeLabelBaseline = 17;
constexpr double AxisNameBaseline = 30;
constexpr double BreakMark = 4;
constexpr double MarkerRise = 6;  // an Initialize line reaches this far above the lanes

// The legend.
constexpr double SwatchWidth = 24;
constexpr double SwatchHeight = 14;
constexpr double SwatchTextGap = 6;
constexpr double LegendItemGap = 26;
constexpr double LegendTextRaise = 4;
constexpr double NoteCharacterWidth = 6.2;  // of an 11-pixel sans-serif letter, on average
constexpr double TickCharacterWidth = 6.0;  // of a 10-pixel digit, generously
constexpr double LabelGap = 8;              // the least room between two labels side by side
constexpr double TopLabelRow = 10;          // above the lanes: the baselines of the two rows of marker labels
constexpr size_t TopLabelRows = 2;

constexpr const char* StyleSheet =
    "<style>.lane{fill:#fafafa;stroke:#dddddd}.grid{stroke:#e8e8e8}.tick{fill:#777777;font-size:10px}"
    ".handle{fill:none;stroke-width:1.5}.element{fill:none;stroke-width:3.5;stroke-linejoin:round}"
    ".marker{stroke:#555555;stroke-dasharray:4 3}.break{stroke:#555555;fill:none}"
    ".note{fill:#555555;font-size:11px}</style>\n";

struct OutputColours {
    const char* Handle;   // thin line
    const char* Element;  // bold line
    const char* Window;   // settle window
};

constexpr OutputColours Colours[OutputCount] = {
    {"#6baed6", "#08519c", "#c6dbef"},
    {"#fb6a4a", "#a50f15", "#fcbba1"},
    {"#74c476", "#006d2c", "#c7e9c0"},
};
constexpr const char* OtherElementColour = "#525252";
constexpr const char* TickColour = "#777777";
constexpr const char* LegendHandleColour = "#777777";
constexpr const char* LegendElementColour = "#333333";
constexpr double WindowOpacity = 0.8;

std::string ElementName(int32_t index) { return "panel[" + std::to_string(index) + "]"; }

std::string Number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    std::string s = text;
    if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0)
        s.resize(s.size() - 2);
    return s;
}

// A step line through the changes of one series, broken at every clock
// restart and wherever the series has no value.
std::string StepPath(const std::vector<ChartChange>& series, const std::vector<AxisSegment>& axis, const Scale& scale)
{
    std::string path;
    std::optional<int32_t> value;
    size_t next = 0;
    for (size_t segment = 0; segment < axis.size(); ++segment) {
        bool drawing = false;
        auto moveOrLine = [&](double x) {
            if (!value) {
                drawing = false;
                return;
            }
            path += drawing ? "V" : "M" + Number(x) + " ";
            path += Number(scale.Y(*value));
            drawing = true;
        };
        moveOrLine(axis[segment].Left);
        for (; next < series.size() && series[next].At.Segment == segment; ++next) {
            const double x = X(axis, series[next].At);
            if (drawing)
                path += "H" + Number(x);
            value = series[next].Value;
            moveOrLine(x);
        }
        if (drawing)
            path += "H" + Number(axis[segment].End());
    }
    return path;
}

class SvgWriter {
public:
    SvgWriter(const ChartModel& chart, std::ostream& out, TimeUnit unit)
        : chart_(chart), out_(out),
          axis_(LayOutAxis(chart.Segments(), {PlotLeft, PlotWidth, SegmentGap, LeastSegmentShare})), unit_(unit)
    {
        for (const ChartElement& element : chart.Elements())
            if (!std::any_of(std::begin(PanelOutputs), std::end(PanelOutputs), [&](const PanelOutput& output) {
                    return PanelIndexOf(chart.Settings(), output.Which) == element.Index;
                }))
                others_.push_back(element.Index);
        laneCount_ = OutputCount + others_.size();
        plotBottom_ = LaneTop(laneCount_) - LaneGap;
        height_ = plotBottom_ + AxisHeight + LegendRowHeight * static_cast<double>(LegendRows(LegendEntries())) +
                  LegendRowHeight;
    }

    void Write()
    {
        const double width = PlotLeft + PlotWidth + RightMargin;
        out_ << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << Number(width) << "\" height=\""
             << Number(height_) << "\" viewBox=\"0 0 " << Number(width) << " " << Number(height_)
             << "\" font-family=\"sans-serif\" font-size=\"12\">\n"
             << StyleSheet << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
        Text(PlotLeft, TitleBaseline, "font-size=\"14\"", "Handles and panel elements over simulator time");
        const int32_t lag = chart_.Settings().NotchLag;
        Text(PlotLeft, SubtitleBaseline, "class=\"note\"",
             "NotchLag " + std::to_string(lag) +
                 (unit_ == TimeUnit::Unnamed ? "" : " (" + DurationText(lag, unit_) + ")") +
                 ", HoldingSpeedNotchCount " + std::to_string(chart_.Settings().HoldingSpeedNotchCount));
        for (size_t lane = 0; lane < laneCount_; ++lane)
            Lane(lane);
        TimeAxis();
        Initializes();
        Legend();
        out_ << "</svg>\n";
    }

private:
    static double LaneTop(size_t lane) { return Top + static_cast<double>(lane) * (LaneHeight + LaneGap); }

    void Text(double x, double y, const std::string& attributes, const std::string& text)
    {
        out_ << "<text x=\"" << Number(x) << "\" y=\"" << Number(y) << "\" " << attributes << ">" << text
             << "</text>\n";
    }

    void Line(double x1, double y1, double x2, double y2, const std::string& attributes)
    {
        out_ << "<line x1=\"" << Number(x1) << "\" y1=\"" << Number(y1) << "\" x2=\"" << Number(x2) << "\" y2=\""
             << Number(y2) << "\" " << attributes << "/>\n";
    }

    void Rect(double x, double y, double width, double height, const std::string& attributes)
    {
        out_ << "<rect x=\"" << Number(x) << "\" y=\"" << Number(y) << "\" width=\"" << Number(width) << "\" height=\""
             << Number(height) << "\" " << attributes << "/>\n";
    }

    void Lane(size_t lane)
    {
        const double top = LaneTop(lane);
        const bool isOutput = lane < OutputCount;
        const auto output = static_cast<Output>(isOutput ? lane : 0);
        const int32_t index = isOutput ? PanelIndexOf(chart_.Settings(), output) : others_[lane - OutputCount];
        const ChartElement* element = IsPanelIndex(index) ? chart_.Element(index) : nullptr;
        std::vector<const std::vector<ChartChange>*> series;
        if (isOutput)
            series.push_back(&chart_.Handle(output));
        if (element)
            series.push_back(&element->Changes);
        const Scale scale = LaneScale(series, top, LaneHeight, MaxValueTicks);

        out_ << "<g>\n";
        for (const AxisSegment& segment : axis_)
            Rect(segment.Left, top, segment.Width, LaneHeight, "class=\"lane\"");
        if (isOutput)
            Windows(output, top);
        ValueTicks(scale);
        const char* elementColour = isOutput ? Colours[lane].Element : OtherElementColour;
        LaneNames(lane, top, index, elementColour);
        if (isOutput)
            out_ << "<path d=\"" << StepPath(chart_.Handle(output), axis_, scale) << "\" class=\"handle\" stroke=\""
                 << Colours[lane].Handle << "\"/>\n";
        if (element)
            out_ << "<path d=\"" << StepPath(element->Changes, axis_, scale) << "\" class=\"element\" stroke=\""
                 << elementColour << "\"/>\n";
        out_ << "</g>\n";
    }

    // Each window shaded across the segments it spans, with a line at the
    // movement that opened it (unless that came before the chart begins) and
    // at each that restarted it.
    void Windows(Output output, double top)
    {
        const OutputColours& colours = Colours[static_cast<size_t>(output)];
        for (const SettleWindow& window : chart_.Windows(output)) {
            for (size_t s = window.From.Segment; s <= window.To.Segment; ++s) {
                const double x1 = s == window.From.Segment ? X(axis_, window.From) : axis_[s].Left;
                const double x2 = s == window.To.Segment ? X(axis_, window.To) : axis_[s].End();
                Rect(x1, top, std::max(x2 - x1, 1.0), LaneHeight,
                     std::string("fill=\"") + colours.Window + "\" opacity=\"" + Number(WindowOpacity) + "\"");
            }
            if (!window.Cut)
                Line(X(axis_, window.From), top, X(axis_, window.From), top + LaneHeight,
                     std::string("stroke=\"") + colours.Handle + "\"");
            for (const ChartPlace& restart : window.Restarts)
                Line(X(axis_, restart), top, X(axis_, restart), top + LaneHeight,
                     std::string("stroke=\"") + colours.Handle + "\"");
        }
    }

    void ValueTicks(const Scale& scale)
    {
        for (int64_t value = scale.Low; value <= scale.High; value += scale.Step()) {
            Line(PlotLeft, scale.Y(value), PlotLeft + PlotWidth, scale.Y(value), "class=\"grid\"");
            Text(PlotLeft - ValueLabelGap, scale.Y(value) + LabelRaise, "class=\"tick\" text-anchor=\"end\"",
                 std::to_string(value));
        }
    }

    // The lane's name, and notes on its element: which one, and what shows
    // there when a later output shares it.
    void LaneNames(size_t lane, double top, int32_t index, const char* colour)
    {
        const bool isOutput = lane < OutputCount;
        const std::string name = isOutput ? std::string(PanelOutputs[lane].Name) : ElementName(index);
        std::vector<std::string> notes;
        if (!isOutput)
            notes.emplace_back("not an output");
        else if (!IsPanelIndex(index))
            notes.emplace_back("panel output off");
        else
            notes.push_back(ElementName(index));
        if (const std::optional<Output> shown = OutputShownAt(chart_.Settings(), index);
            isOutput && shown && *shown != static_cast<Output>(lane))
            notes.push_back("shows the " + std::string(OutputOf(*shown).Name));
        else if (const int32_t offset = isOutput ? PanelOffsetOf(chart_.Settings(), static_cast<Output>(lane)) : 0;
                 IsPanelIndex(index) && offset != 0)
            notes.push_back("panel = handle " + std::string(offset < 0 ? "- " : "+ ") +
                            std::to_string(offset < 0 ? -int64_t{offset} : int64_t{offset}));
        Text(NameLeft, top + NameBaseline, std::string("font-weight=\"bold\" fill=\"") + colour + "\"", name);
        for (size_t i = 0; i < notes.size(); ++i)
            Text(NameLeft, top + NameBaseline + NoteLineHeight * static_cast<double>(i + 1), "class=\"note\"",
                 notes[i]);
    }

    // Time ticks under each segment, as many as their labels leave room
    // for, and the breaks between segments.
    void TimeAxis()
    {
        double labelsEnd = -1e9;  // where the last label drawn ends
        for (size_t s = 0; s < axis_.size(); ++s) {
            const AxisSegment& segment = axis_[s];
            const double widest =
                TickCharacterWidth * static_cast<double>(std::max(ClockText(segment.First, unit_).size(),
                                                                  ClockText(segment.Last, unit_).size()));
            const int count =
                std::max(1, static_cast<int>(segment.Width / std::max(TimeTickSpacing, widest + LabelGap)));
            const double span = static_cast<double>(segment.Last) - segment.First;
            const int64_t step = unit_ == TimeUnit::Unnamed ? NiceStep(span, count) : NiceClockStep(span, count, unit_);
            for (int64_t t = -FloorTo(-int64_t{segment.First}, step); t <= segment.Last; t += step) {
                const double x = segment.X(static_cast<int32_t>(t));
                const std::string label = ClockText(t, unit_);
                const double half = TickCharacterWidth * static_cast<double>(label.size()) / 2;
                Line(x, plotBottom_, x, plotBottom_ + TickLength, std::string("stroke=\"") + TickColour + "\"");
                if (x - half < labelsEnd + LabelGap)
                    continue;  // no room beside the label before it, at a segment's edge
                Text(x, plotBottom_ + TimeLabelBaseline, "class=\"tick\" text-anchor=\"middle\"", label);
                labelsEnd = x + half;
            }
            if (s > 0)
                ClockRestart(segment);
        }
        Text(PlotLeft + PlotWidth, plotBottom_ + AxisNameBaseline, "class=\"note\" text-anchor=\"end\"",
             unit_ == TimeUnit::Unnamed ? "simulator time" : "simulator time (h:mm:ss)");
    }

    void ClockRestart(const AxisSegment& segment)
    {
        const double x = segment.Left - SegmentGap / 2;
        const double top = Top - BreakMark;
        const double bottom = plotBottom_ + BreakMark;
        out_ << "<path d=\"M" << Number(x - BreakMark) << " " << Number(top - 2) << "L" << Number(x + BreakMark) << " "
             << Number(top + 2) << "M" << Number(x - BreakMark) << " " << Number(bottom - 2) << "L"
             << Number(x + BreakMark) << " " << Number(bottom + 2) << "M" << Number(x) << " " << Number(top) << "V"
             << Number(bottom) << "\" class=\"break\" stroke-dasharray=\"2 4\"/>\n";
        TopLabel(x, "clock back to " + ClockText(segment.First, unit_), true);
    }

    void Initializes()
    {
        for (const ChartPlace& place : chart_.Initializes()) {
            const double x = X(axis_, place);
            Line(x, Top - MarkerRise, x, plotBottom_, "class=\"marker\"");
            TopLabel(x, "Initialize", false);
        }
    }

    // A label above the lanes, in the first of the rows there where it fits
    // beside the labels already placed; where none has room it is left out,
    // and the mark speaks through the legend.
    void TopLabel(double x, const std::string& text, bool centred)
    {
        const double width = NoteCharacterWidth * static_cast<double>(text.size());
        const double left = centred ? x - width / 2 : x + LabelRaise;
        for (size_t row = 0; row < TopLabelRows; ++row) {
            std::vector<std::pair<double, double>>& taken = topLabels_[row];
            if (std::any_of(taken.begin(), taken.end(), [&](const std::pair<double, double>& box) {
                    return left < box.second + LabelGap && box.first < left + width + LabelGap;
                }))
                continue;
            taken.emplace_back(left, left + width);
            Text(left, Top - TopLabelRow - NoteLineHeight * static_cast<double>(row), "class=\"note\"", text);
            return;
        }
    }

    // One entry for each kind of mark the chart shows, side by side, in as
    // many rows as they need.
    struct LegendEntry {
        std::string Swatch;  // an SVG element drawn at (0, 0), its middle at y 0
        std::string Text;
    };

    std::vector<LegendEntry> LegendEntries() const
    {
        const std::string mark = "<line x1=\"" + Number(SwatchWidth / 2) + "\" y1=\"" + Number(-SwatchHeight / 2) +
                                 "\" x2=\"" + Number(SwatchWidth / 2) + "\" y2=\"" + Number(SwatchHeight / 2) + "\" ";
        auto line = [](double width, const char* colour) {
            return "<line x2=\"" + Number(SwatchWidth) + "\" stroke=\"" + colour + "\" stroke-width=\"" +
                   Number(width) + "\"/>";
        };
        std::vector<LegendEntry> entries{{line(1.5, LegendHandleColour), "handle position"},
                                         {line(3.5, LegendElementColour), "panel element"}};
        if (!chart_.Windows(Output::Power).empty() || !chart_.Windows(Output::Brake).empty())
            entries.push_back({"<rect y=\"" + Number(-SwatchHeight / 2) + "\" width=\"" + Number(SwatchWidth) +
                                   "\" height=\"" + Number(SwatchHeight) + "\" fill=\"" + Colours[0].Window + "\"/>",
                               "settle window: the panel waits"});
        if (!chart_.Initializes().empty())
            entries.push_back({mark + "class=\"marker\"/>", "Initialize"});
        if (axis_.size() > 1)
            entries.push_back({mark + "class=\"break\" stroke-dasharray=\"2 4\"/>", "clock restart"});
        return entries;
    }

    static double EntryWidth(const LegendEntry& entry)
    {
        return SwatchWidth + SwatchTextGap + NoteCharacterWidth * static_cast<double>(entry.Text.size());
    }

    static size_t LegendRows(const std::vector<LegendEntry>& entries)
    {
        size_t rows = 1;
        double x = PlotLeft;
        for (const LegendEntry& entry : entries) {
            if (x > PlotLeft && x + EntryWidth(entry) > PlotLeft + PlotWidth) {
                ++rows;
                x = PlotLeft;
            }
            x += EntryWidth(entry) + LegendItemGap;
        }
        return rows;
    }

    void Legend()
    {
        double x = PlotLeft;
        double y = plotBottom_ + AxisHeight + LegendRowHeight / 2;
        out_ << "<g class=\"note\">\n";
        for (const LegendEntry& entry : LegendEntries()) {
            if (x > PlotLeft && x + EntryWidth(entry) > PlotLeft + PlotWidth) {
                x = PlotLeft;
                y += LegendRowHeight;
            }
            out_ << "<g transform=\"translate(" << Number(x) << " " << Number(y) << ")\">" << entry.Swatch << "</g>\n";
            Text(x + SwatchWidth + SwatchTextGap, y + LegendTextRaise, "", entry.Text);
            x += EntryWidth(entry) + LegendItemGap;
        }
        out_ << "</g>\n";
    }

    const ChartModel& chart_;
    std::ostream& out_;
    std::vector<AxisSegment> axis_;
    std::vector<int32_t> others_;
    size_t laneCount_ = 0;
    double plotBottom_ = 0;
    double height_ = 0;
    TimeUnit unit_;
    std::array<std::vector<std::pair<double, double>>, TopLabelRows> topLabels_;  // left and right of each label placed
};

}  // namespace

void WriteSvgChart(const ChartModel& chart, std::ostream& out, TimeUnit unit) { SvgWriter(chart, out, unit).Write(); }
