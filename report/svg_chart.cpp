#include "svg_chart.h"

#include "chart_axes.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Text, in pixels: its sizes, and how wide a letter is on average as a share
// of its size, rounded up from DejaVu Sans, the widest of the common
// sans-serif faces, so that texts placed by these widths do not meet.
constexpr double TitleSize = 14;
constexpr double NameSize = 12;  // the picture's own: the lanes' names
constexpr double NoteSize = 11;  // notes and tick labels, the smallest text
constexpr double LetterShare = 0.6;
constexpr double DigitShare = 0.64;
constexpr double BoldShare = 0.72;

// Across the picture.
constexpr double Edge = 10;              // the least room at its left and right
constexpr double NamesBesideFrom = 640;  // from this width on the lanes' names stand left of them
constexpr double NameMargin = 150;       // there: where the lanes start
constexpr double WideRightMargin = 60;
constexpr double ValueLabelGap = 6;
constexpr double LabelGap = 8;  // the least room between two texts side by side

// Down the picture.
constexpr double TitleBaseline = 20;
constexpr double TitleLineHeight = 18;
constexpr double NoteLineHeight = 16;
constexpr double NoteAscent = 12;       // from the top of a line of notes to its baseline
constexpr double LanesBelowNotes = 42;  // from the last line of notes: two rows of marker labels
constexpr double LaneHeight = 84;
constexpr double LaneGap = 26;        // with the names beside the lanes
constexpr double NarrowLaneGap = 10;  // with the names above them
constexpr double NamesAboveGap = 4;   // from a lane's name lines to the lane
constexpr double AxisHeight = 37;     // the time labels and, a line below them, the axis's name
constexpr double LegendRowHeight = 22;

// Lanes.
constexpr double NameBaseline = 16;  // below a lane's top: its name, then two notes, beside it
constexpr int MaxValueTicks = 5;
constexpr double LabelRaise = 3.5;  // half a tick label's height, to centre it on its line

// The time axis.
constexpr double SegmentGap = 26;  // the break at a clock restart
constexpr double LeastSegmentShare = 0.04;
constexpr double TimeTickSpacing = 90;  // pixels between time ticks, about
constexpr double TickLength = 5;
constexpr double TimeLabelBaseline = 17;
constexpr double AxisNameBaseline = TimeLabelBaseline + NoteLineHeight;
constexpr double BreakMark = 4;
constexpr double MarkerRise = 6;    // an Initialize line reaches this far above the lanes
constexpr double TopLabelRow = 10;  // above the lanes: the baselines of the two rows of marker labels
constexpr size_t TopLabelRows = 2;

// The legend.
constexpr double SwatchWidth = 24;
constexpr double SwatchHeight = 14;
constexpr double SwatchTextGap = 6;
constexpr double LegendItemGap = 26;
constexpr double LegendTextRaise = 4;

constexpr const char* StyleSheet =
    "<style>.lane{fill:#fafafa;stroke:#dddddd}.grid{stroke:#e8e8e8}.tick{fill:#777777;font-size:11px}"
    ".handle{fill:none;stroke-width:1.5}.element{fill:none;stroke-width:3.5;stroke-linejoin:round}"
    ".marker{stroke:#555555;stroke-dasharray:4 3}.break{stroke:#555555;fill:none}"
    ".note{fill:#555555;font-size:11px}</style>\n";

// The rule the settle windows do not show: what the panel waits for at the
// start of a run and after Initialize.
constexpr const char* AfterZeroNote =
    "At the start of a run and after it restarts, the panel shows a notch only from the first frame after time 0.";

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

double TextWidth(const std::string& text, double size, double share = LetterShare)
{
    return share * size * static_cast<double>(text.size());
}

// A text in lines no wider than width, broken between words; a word wider
// than the width stands on a line of its own.
std::vector<std::string> Wrapped(const std::string& text, double size, double width)
{
    std::vector<std::string> lines;
    std::istringstream words(text);
    for (std::string word; words >> word;) {
        if (!lines.empty() && TextWidth(lines.back() + " " + word, size) <= width)
            lines.back() += " " + word;
        else
            lines.push_back(word);
    }
    return lines;
}

// Where items of these widths go, left to right from left with gap between
// them, on a new row wherever the next would reach past right: each one's
// left and row.
std::vector<std::pair<double, size_t>> Flow(const std::vector<double>& widths, double left, double right, double gap)
{
    std::vector<std::pair<double, size_t>> placed;
    double x = left;
    size_t row = 0;
    for (const double width : widths) {
        if (x > left && x + width > right) {
            ++row;
            x = left;
        }
        placed.emplace_back(x, row);
        x += width + gap;
    }
    return placed;
}

size_t RowsOf(const std::vector<std::pair<double, size_t>>& placed)
{
    return placed.empty() ? 0 : placed.back().second + 1;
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

// A lane: an output's, or another element's.
struct Lane {
    bool IsOutput;
    Output Which;   // an output's lane
    int32_t Index;  // its element
    const ChartElement* Element;
    std::string Name;
    std::vector<std::string> Notes;
    const char* Colour;
    Scale Values;
    std::vector<std::pair<double, size_t>> NamesAbove;  // the name, then the notes: their left and row
    double Top = 0;
};

class SvgWriter {
public:
    SvgWriter(const ChartModel& chart, std::ostream& out, TimeUnit unit, double width)
        : chart_(chart), out_(out), unit_(unit), width_(std::clamp(width, NarrowestChart, WidestChart))
    {
        for (const Output output : {Output::Power, Output::Brake, Output::Reverser})
            AddLane(true, output, PanelIndexOf(chart.Settings(), output));
        for (const ChartElement& element : chart.Elements())
            if (!std::any_of(std::begin(PanelOutputs), std::end(PanelOutputs), [&](const PanelOutput& output) {
                    return PanelIndexOf(chart.Settings(), output.Which) == element.Index;
                }))
                AddLane(false, Output::Power, element.Index);
        LayOutAcross();
        LayOutDown();
    }

    void Write()
    {
        out_ << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << Number(width_) << "\" height=\""
             << Number(height_) << "\" viewBox=\"0 0 " << Number(width_) << " " << Number(height_)
             << "\" font-family=\"sans-serif\" font-size=\"" << Number(NameSize) << "\">\n"
             << StyleSheet << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
        for (size_t line = 0; line < title_.size(); ++line)
            Text(textLeft_, TitleBaseline + TitleLineHeight * static_cast<double>(line),
                 "font-size=\"" + Number(TitleSize) + "\"", title_[line]);
        for (size_t line = 0; line < settings_.size(); ++line)
            Text(textLeft_, settingsBaseline_ + NoteLineHeight * static_cast<double>(line), "class=\"note\"",
                 settings_[line]);
        for (const Lane& lane : lanes_)
            DrawLane(lane);
        TimeAxis();
        Initializes();
        Legend();
        out_ << "</svg>\n";
    }

private:
    void AddLane(bool isOutput, Output output, int32_t index)
    {
        const ChartElement* element = IsPanelIndex(index) ? chart_.Element(index) : nullptr;
        std::vector<const std::vector<ChartChange>*> series;
        if (isOutput)
            series.push_back(&chart_.Handle(output));
        if (element)
            series.push_back(&element->Changes);
        lanes_.push_back({isOutput,
                          output,
                          index,
                          element,
                          isOutput ? std::string(OutputOf(output).Name) : ElementName(index),
                          LaneNotes(isOutput, output, index),
                          isOutput ? Colours[static_cast<size_t>(output)].Element : OtherElementColour,
                          LaneScale(series, 0, LaneHeight, MaxValueTicks),
                          {}});
    }

    // Notes on a lane's element: which one, and what shows there when a
    // later output shares it.
    std::vector<std::string> LaneNotes(bool isOutput, Output output, int32_t index) const
    {
        std::vector<std::string> notes;
        if (!isOutput)
            notes.emplace_back("not an output");
        else if (!IsPanelIndex(index))
            notes.emplace_back("panel output off");
        else
            notes.push_back(ElementName(index));
        if (const std::optional<Output> shown = OutputShownAt(chart_.Settings(), index);
            isOutput && shown && *shown != output)
            notes.push_back("shows the " + std::string(OutputOf(*shown).Name));
        else if (const int32_t offset = isOutput ? PanelOffsetOf(chart_.Settings(), output) : 0;
                 IsPanelIndex(index) && offset != 0)
            notes.push_back("panel = handle " + std::string(offset < 0 ? "- " : "+ ") +
                            std::to_string(offset < 0 ? -int64_t{offset} : int64_t{offset}));
        return notes;
    }

    // Where the lanes start and end: in a wide chart the names stand in a
    // margin at the left, beside the value labels; in a narrow one only the
    // value labels do. Either leaves room for half the widest time label at
    // both ends.
    void LayOutAcross()
    {
        double widestValue = 0;
        double widestName = 0;
        for (const Lane& lane : lanes_) {
            for (int64_t value = lane.Values.Low; value <= lane.Values.High; value += lane.Values.Step())
                widestValue = std::max(widestValue, TextWidth(std::to_string(value), NoteSize, DigitShare));
            widestName = std::max(widestName, TextWidth(lane.Name, NameSize, BoldShare));
            for (const std::string& note : lane.Notes)
                widestName = std::max(widestName, TextWidth(note, NoteSize));
        }
        double widestTime = 0;
        for (const ChartSegment& segment : chart_.Segments())
            for (const int32_t time : {segment.First, segment.Last})
                widestTime = std::max(widestTime, TextWidth(ClockText(time, unit_), NoteSize, DigitShare));
        // The first and last time labels are centred on the lanes' ends.
        const double valueMargin = std::max(Edge + widestValue + ValueLabelGap, widestTime / 2 + 2);
        namesBeside_ = width_ >= NamesBesideFrom;
        plotLeft_ = namesBeside_ ? std::max(NameMargin, valueMargin + widestName + LabelGap) : valueMargin;
        const double plotRight = width_ - (namesBeside_ ? WideRightMargin : std::max(Edge, widestTime / 2 + 2));
        plotWidth_ = std::max(plotRight - plotLeft_, 1.0);
        textLeft_ = namesBeside_ ? plotLeft_ : Edge;
        textRight_ = namesBeside_ ? plotLeft_ + plotWidth_ : width_ - Edge;
        axis_ = LayOutAxis(chart_.Segments(), {plotLeft_, plotWidth_, SegmentGap, LeastSegmentShare});
    }

    // The title and the settings, wrapped to the width; the lanes, each with
    // its names above it where they do not stand beside it; the legend
    // entries in rows, and the note on the first frame.
    void LayOutDown()
    {
        title_ = Wrapped("Handles and panel elements over simulator time", TitleSize, width_ - Edge - textLeft_);
        const int32_t lag = chart_.Settings().NotchLag;
        settings_ = Wrapped("NotchLag " + std::to_string(lag) +
                                (unit_ == TimeUnit::Unnamed ? "" : " (" + DurationText(lag, unit_) + ")") +
                                ", HoldingSpeedNotchCount " + std::to_string(chart_.Settings().HoldingSpeedNotchCount),
                            NoteSize, width_ - Edge - textLeft_);
        settingsBaseline_ = TitleBaseline + TitleLineHeight * static_cast<double>(title_.size());
        top_ = settingsBaseline_ + NoteLineHeight * static_cast<double>(settings_.size() - 1) + LanesBelowNotes;
        double y = top_;
        for (Lane& lane : lanes_) {
            if (!namesBeside_) {
                std::vector<double> widths{TextWidth(lane.Name, NameSize, BoldShare)};
                for (const std::string& note : lane.Notes)
                    widths.push_back(TextWidth(note, NoteSize));
                lane.NamesAbove = Flow(widths, plotLeft_, width_ - Edge, LabelGap);
                lane.Top = y + NoteLineHeight * static_cast<double>(RowsOf(lane.NamesAbove)) + NamesAboveGap;
            } else {
                lane.Top = y;
            }
            lane.Values.Top = lane.Top;
            y = lane.Top + LaneHeight + (namesBeside_ ? LaneGap : NarrowLaneGap);
        }
        plotBottom_ = lanes_.back().Top + LaneHeight;
        legend_ = LegendEntries();
        std::vector<double> widths;
        for (const LegendEntry& entry : legend_)
            widths.push_back(SwatchWidth + SwatchTextGap + TextWidth(entry.Text, NoteSize));
        legendPlaces_ = Flow(widths, textLeft_, textRight_, LegendItemGap);
        if (!chart_.HeldUntilAfterZero().empty())
            afterZero_ = Wrapped(AfterZeroNote, NoteSize, textRight_ - textLeft_);
        notesTop_ = plotBottom_ + AxisHeight + LegendRowHeight * static_cast<double>(RowsOf(legendPlaces_));
        height_ = notesTop_ + NoteLineHeight * static_cast<double>(afterZero_.size()) + LegendRowHeight;
    }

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

    void DrawLane(const Lane& lane)
    {
        out_ << "<g>\n";
        for (const AxisSegment& segment : axis_)
            Rect(segment.Left, lane.Top, segment.Width, LaneHeight, "class=\"lane\"");
        if (lane.IsOutput)
            Windows(lane.Which, lane.Top);
        ValueTicks(lane.Values);
        LaneNames(lane);
        if (lane.IsOutput)
            out_ << "<path d=\"" << StepPath(chart_.Handle(lane.Which), axis_, lane.Values)
                 << "\" class=\"handle\" stroke=\"" << Colours[static_cast<size_t>(lane.Which)].Handle << "\"/>\n";
        if (lane.Element)
            out_ << "<path d=\"" << StepPath(lane.Element->Changes, axis_, lane.Values)
                 << "\" class=\"element\" stroke=\"" << lane.Colour << "\"/>\n";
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
            Line(plotLeft_, scale.Y(value), plotLeft_ + plotWidth_, scale.Y(value), "class=\"grid\"");
            Text(plotLeft_ - ValueLabelGap, scale.Y(value) + LabelRaise, "class=\"tick\" text-anchor=\"end\"",
                 std::to_string(value));
        }
    }

    // The lane's name and notes: in the margin at its left, one under the
    // other, or in rows above it.
    void LaneNames(const Lane& lane)
    {
        const std::string name = std::string("font-weight=\"bold\" fill=\"") + lane.Colour + "\"";
        if (namesBeside_) {
            Text(Edge, lane.Top + NameBaseline, name, lane.Name);
            for (size_t i = 0; i < lane.Notes.size(); ++i)
                Text(Edge, lane.Top + NameBaseline + NoteLineHeight * static_cast<double>(i + 1), "class=\"note\"",
                     lane.Notes[i]);
            return;
        }
        const double namesTop =
            lane.Top - NamesAboveGap - NoteLineHeight * static_cast<double>(RowsOf(lane.NamesAbove));
        for (size_t i = 0; i < lane.NamesAbove.size(); ++i) {
            const auto [left, row] = lane.NamesAbove[i];
            Text(left, namesTop + NoteAscent + NoteLineHeight * static_cast<double>(row),
                 i == 0 ? name : "class=\"note\"", i == 0 ? lane.Name : lane.Notes[i - 1]);
        }
    }

    // Time ticks under each segment, as many as their labels leave room
    // for, and the breaks between segments.
    void TimeAxis()
    {
        double labelsEnd = -1e9;  // where the last label drawn ends
        for (size_t s = 0; s < axis_.size(); ++s) {
            const AxisSegment& segment = axis_[s];
            const double widest = std::max(TextWidth(ClockText(segment.First, unit_), NoteSize, DigitShare),
                                           TextWidth(ClockText(segment.Last, unit_), NoteSize, DigitShare));
            const int count =
                std::max(1, static_cast<int>(segment.Width / std::max(TimeTickSpacing, widest + LabelGap)));
            const double span = static_cast<double>(segment.Last) - segment.First;
            const int64_t step = unit_ == TimeUnit::Unnamed ? NiceStep(span, count) : NiceClockStep(span, count, unit_);
            for (int64_t t = -FloorTo(-int64_t{segment.First}, step); t <= segment.Last; t += step) {
                const double x = segment.X(static_cast<int32_t>(t));
                const std::string label = ClockText(t, unit_);
                const double half = TextWidth(label, NoteSize, DigitShare) / 2;
                Line(x, plotBottom_, x, plotBottom_ + TickLength, std::string("stroke=\"") + TickColour + "\"");
                if (x - half < labelsEnd + LabelGap || x + half > width_)
                    continue;  // no room beside the label before it, at a segment's edge, or in the picture
                Text(x, plotBottom_ + TimeLabelBaseline, "class=\"tick\" text-anchor=\"middle\"", label);
                labelsEnd = x + half;
            }
            if (s > 0)
                ClockRestart(segment);
        }
        Text(plotLeft_ + plotWidth_, plotBottom_ + AxisNameBaseline, "class=\"note\" text-anchor=\"end\"",
             unit_ == TimeUnit::Unnamed ? "simulator time" : "simulator time (h:mm:ss)");
    }

    void ClockRestart(const AxisSegment& segment)
    {
        const double x = segment.Left - SegmentGap / 2;
        const double top = top_ - BreakMark;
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
            Line(x, top_ - MarkerRise, x, plotBottom_, "class=\"marker\"");
            TopLabel(x, "run restarted", false);
        }
    }

    // A label above the lanes, in the first of the rows there where it fits
    // beside the labels already placed, moved in from the picture's edges;
    // where none has room it is left out, and the mark speaks through the
    // legend.
    void TopLabel(double x, const std::string& text, bool centred)
    {
        const double width = TextWidth(text, NoteSize);
        const double left = std::max(Edge, std::min(centred ? x - width / 2 : x + LabelRaise, width_ - Edge - width));
        for (size_t row = 0; row < TopLabelRows; ++row) {
            std::vector<std::pair<double, double>>& taken = topLabels_[row];
            if (std::any_of(taken.begin(), taken.end(), [&](const std::pair<double, double>& box) {
                    return left < box.second + LabelGap && box.first < left + width + LabelGap;
                }))
                continue;
            taken.emplace_back(left, left + width);
            Text(left, top_ - TopLabelRow - NoteLineHeight * static_cast<double>(row), "class=\"note\"", text);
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
            entries.push_back({mark + "class=\"marker\"/>", "run restarted"});
        if (axis_.size() > 1)
            entries.push_back({mark + "class=\"break\" stroke-dasharray=\"2 4\"/>", "clock set back"});
        return entries;
    }

    // The entries in their rows, and under them the note on the first frame.
    void Legend()
    {
        out_ << "<g class=\"note\">\n";
        for (size_t i = 0; i < legend_.size(); ++i) {
            const auto [x, row] = legendPlaces_[i];
            const double y =
                plotBottom_ + AxisHeight + LegendRowHeight / 2 + LegendRowHeight * static_cast<double>(row);
            out_ << "<g transform=\"translate(" << Number(x) << " " << Number(y) << ")\">" << legend_[i].Swatch
                 << "</g>\n";
            Text(x + SwatchWidth + SwatchTextGap, y + LegendTextRaise, "class=\"note\"", legend_[i].Text);
        }
        for (size_t line = 0; line < afterZero_.size(); ++line)
            Text(textLeft_, notesTop_ + NoteAscent + NoteLineHeight * static_cast<double>(line), "class=\"note\"",
                 afterZero_[line]);
        out_ << "</g>\n";
    }

    const ChartModel& chart_;
    std::ostream& out_;
    TimeUnit unit_;
    double width_;
    std::vector<Lane> lanes_;
    bool namesBeside_ = true;
    double plotLeft_ = 0;
    double plotWidth_ = 0;
    double textLeft_ = 0;  // the title, the notes and the legend
    double textRight_ = 0;
    std::vector<AxisSegment> axis_;
    std::vector<std::string> title_;
    std::vector<std::string> settings_;
    double settingsBaseline_ = 0;
    double top_ = 0;  // of the first lane, below two rows of marker labels
    double plotBottom_ = 0;
    std::vector<LegendEntry> legend_;
    std::vector<std::pair<double, size_t>> legendPlaces_;
    std::vector<std::string> afterZero_;
    double notesTop_ = 0;  // of the note under the legend
    double height_ = 0;
    std::array<std::vector<std::pair<double, double>>, TopLabelRows> topLabels_;  // left and right of each label placed
};

}  // namespace

void WriteSvgChart(const ChartModel& chart, std::ostream& out, TimeUnit unit, double width)
{
    SvgWriter(chart, out, unit, width).Write();
}
