/*
 * Records a plug-in run frame by frame and event by event, then draws it as an SVG chart of the
 * handles and panel elements against host time. Frame and Event must be called in the order the
 * run happens. Between them they keep the clock segments (a new one at every restart), the change
 * points of each handle and element series, the power and brake settle windows and the Initialize
 * marks. Frames that change nothing add nothing. Write then lays the segments side by side, gives
 * one lane to each output and to each other written element, and emits step lines, windows, ticks,
 * clock breaks and a legend.
 */
#include "svg_chart.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "host_records.h"

namespace {

// All sizes are in SVG user units: the plot runs from x 150 to 910, and the picture is 970 wide.
constexpr double PlotLeft = 150;
constexpr double PlotWidth = 760;
constexpr double RightMargin = 60;
constexpr double Top = 72;
// Each lane is 84 high, with 26 between lanes; plotBottom and the picture height follow from the
// lane count.
constexpr double LaneHeight = 84;
constexpr double LaneGap = 26;
constexpr double SegmentGap = 26;  // the break in the time axis at a clock restart
constexpr double AxisHeight = 34;
constexpr double LegendHeight = 44;
constexpr double TimeTickSpacing = 90;  // pixels between time ticks, about
// Five ticks means four steps, which is the count LaneScale and WriteValueTicks pass to NiceStep.
constexpr int MaxValueTicks = 5;

// These values double as lane numbers and as indexes into Styles, handles_ and notches_, so lanes
// 0 to 2 are always the three outputs in this order.
enum Output { Power, Brake, Reverser, OutputCount };

struct OutputStyle {
    const char* Name;
    const char* Handle;   // thin line
    const char* Element;  // bold line
    const char* Window;   // settle window
};

// One row per Output, in enum order.
constexpr OutputStyle Styles[OutputCount] = {
    {"power", "#6baed6", "#08519c", "#c6dbef"},
    {"brake", "#fb6a4a", "#a50f15", "#fcbba1"},
    {"reverser", "#74c476", "#006d2c", "#c7e9c0"},
};
// Used for the bold line of lanes whose element is not one of the three outputs.
constexpr const char* OtherElement = "#525252";

std::string ElementName(int32_t index)
{
    char text[24];
    std::snprintf(text, sizeof text, "panel[%d]", index);
    return text;
}

// Prints one decimal and drops a trailing ".0", so 910.0 gives "910" and 3.5 stays "3.5"; the size
// check keeps a bare ".0" from being cut to nothing.
std::string Number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    std::string s = text;
    if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0)
        s.resize(s.size() - 2);
    return s;
}

// A round step (1, 2 or 5 times a power of ten) that cuts span into at most
// about count pieces.
int64_t NiceStep(double span, int count)
{
    // For example, span 2000 with count 8 gives rough 250, power 100, and the first factor
    // reaching 250 is 5, so the step is 500. Rough is at least 1, so the step is a positive whole
    // number.
    const double rough = std::max(span / std::max(count, 1), 1.0);
    int64_t power = 1;
    while (static_cast<double>(power * 10) <= rough)
        power *= 10;
    for (int64_t factor : {1, 2, 5, 10})
        if (static_cast<double>(power * factor) >= rough)
            return power * factor;
    return power * 10;
}

// Rounds toward minus infinity: FloorTo(7, 5) is 5 and FloorTo(-7, 5) is -10. The callers use
// -FloorTo(-x, step) to round up. Step must be positive.
int64_t FloorTo(int64_t value, int64_t step) { return value >= 0 ? value / step * step : -((-value + step - 1) / step) * step; }

// How far along the axis each segment lies.
struct Axis {
    // Parallel arrays, one entry per segment: its left x and pixel width, then the first and last
    // host time it covers.
    std::vector<double> Left;
    std::vector<double> Width;
    std::vector<int32_t> First;
    std::vector<int32_t> Last;

    // Maps time linearly across the segment's width; a segment with no span puts every place at
    // its left edge.
    double X(const ChartRecorder::Place& place) const
    {
        const size_t s = place.Segment;
        const double span = static_cast<double>(Last[s]) - First[s];
        return Left[s] + (span > 0 ? Width[s] * (static_cast<double>(place.Time) - First[s]) / span : 0.0);
    }
    double End(size_t segment) const { return Left[segment] + Width[segment]; }
};

struct Scale {
    int64_t Low;
    int64_t High;
    double Top;

    // Low maps to the bottom of the lane and High to its top; LaneScale always makes High greater
    // than Low.
    double Y(int64_t value) const
    {
        return Top + LaneHeight - LaneHeight * static_cast<double>(value - Low) / static_cast<double>(High - Low);
    }
};

// A step line through the changes of one series, broken at every clock
// restart and wherever the series has no value.
std::string StepPath(const std::vector<ChartRecorder::Change>& series, const Axis& axis, const Scale& scale)
{
    std::string path;
    // The value carries across segments, so each segment starts again at the value seen last
    // before it.
    std::optional<int32_t> value;
    // The series is walked only once, which relies on changes being stored in segment order, as
    // Record appends them.
    size_t next = 0;
    for (size_t segment = 0; segment < axis.Left.size(); ++segment) {
        bool drawing = false;
        // With no value the pen lifts. Otherwise a move starts a new subpath at x, or a vertical
        // step goes to the new value's height.
        auto moveOrLine = [&](double x) {
            if (!value) {
                drawing = false;
                return;
            }
            if (!drawing) {
                path += 'M';
                path += Number(x);
                path += ' ';
            } else {
                path += 'V';
            }
            path += Number(scale.Y(*value));
            drawing = true;
        };
        // A restart breaks the path, so each segment opens a fresh subpath at its left edge.
        moveOrLine(axis.Left[segment]);
        for (; next < series.size() && series[next].At.Segment == segment; ++next) {
            const double x = axis.X(series[next].At);
            // The old value runs horizontally up to the change; the change itself is then drawn as
            // a vertical step.
            if (drawing) {
                path += 'H';
                path += Number(x);
            }
            value = series[next].Value;
            moveOrLine(x);
        }
        // The last value runs on to the end of the segment.
        if (drawing) {
            path += 'H';
            path += Number(axis.End(segment));
        }
    }
    return path;
}

Scale LaneScale(const std::vector<const std::vector<ChartRecorder::Change>*>& series, double top)
{
    // Starting at 0 and 1 keeps both in every scale, so even an empty or flat series gets a range.
    // Values 0 to 5 give step 2 and a range of 0 to 6; -1 to 1 gives step 1.
    int64_t low = 0;
    int64_t high = 1;
    for (const auto* changes : series)
        for (const auto& change : *changes)
            if (change.Value) {
                low = std::min<int64_t>(low, *change.Value);
                high = std::max<int64_t>(high, *change.Value);
            }
    const int64_t step = NiceStep(static_cast<double>(high - low), MaxValueTicks - 1);
    return {FloorTo(low, step), -FloorTo(-high, step), top};
}

void WriteValueTicks(std::ostream& out, const Scale& scale)
{
    const int64_t step = NiceStep(static_cast<double>(scale.High - scale.Low), MaxValueTicks - 1);
    // Draws a grid line and a label at every step from Low up to High.
    for (int64_t value = scale.Low; value <= scale.High; value += step) {
        const std::string y = Number(scale.Y(value));
        out << "<line x1=\"" << Number(PlotLeft) << "\" y1=\"" << y << "\" x2=\"" << Number(PlotLeft + PlotWidth)
            << "\" y2=\"" << y << "\" class=\"grid\"/>\n"
            << "<text x=\"" << Number(PlotLeft - 6) << "\" y=\"" << Number(scale.Y(value) + 3.5)
            << "\" class=\"tick\" text-anchor=\"end\">" << value << "</text>\n";
    }
}

}  // namespace

ChartRecorder::ChartRecorder(const IndicatorSettings& settings) : settings_(settings)
{
    // The outputs' panels are listed up front, each index once even when two outputs share it, so
    // they get a series from the first frame.
    for (const int32_t index : {settings.PowerPanel, settings.BrakePanel, settings.ReverserPanel})
        if (IsPanelIndex(index) && FindElement(index) == elements_.end())
            elements_.push_back({index, {}});
}

std::vector<ChartRecorder::Element>::const_iterator ChartRecorder::FindElement(int32_t index) const
{
    return std::find_if(elements_.begin(), elements_.end(), [&](const Element& e) { return e.Index == index; });
}

void ChartRecorder::Record(std::vector<Change>& series, const std::optional<int32_t>& value)
{
    // Only changes are stored, each stamped with the current segment and the last frame's time. At
    // least one segment must exist, which Frame ensures before it records.
    if (series.empty() || series.back().Value != value)
        series.push_back({{segments_.size() - 1, lastTime_}, value});
}

void ChartRecorder::Close(Notch& notch, Place at)
{
    // Without an open window there is nothing to close.
    if (!notch.Waiting)
        return;
    const Place from = notch.Waiting->From;
    // Within one segment the end is never earlier than the start. Across a restart the two times
    // belong to different clocks and are kept as they are.
    if (at.Segment == from.Segment)
        at.Time = std::max(at.Time, from.Time);
    notch.Windows.push_back({from, at});
    notch.Waiting.reset();
}

void ChartRecorder::Frame(const FrameRecord& frame)
{
    // A new segment starts at the first frame or when time falls below the current segment's last
    // time. After a Time event has already opened one, later frames continue it.
    if (segments_.empty() || frame.Time < segments_.back().Last)
        segments_.push_back({frame.Time, frame.Time});
    segments_.back().Last = frame.Time;
    lastTime_ = frame.Time;
    const size_t segment = segments_.size() - 1;

    // A shown number follows its handle at the first frame later than the
    // due time: the window ends at the due time, within this segment.
    for (Notch& notch : notches_)
        if (notch.Waiting && notch.Waiting->Due < frame.Time) {
            // The window may not end before its own start (same segment) or before this segment
            // began. Taking the min with the frame time keeps clamp's low bound no higher than its
            // high bound. For example, a move at 500 with due 600 and frames every 20 closes at
            // the frame at 620, with its end placed at 600.
            const int32_t floor = notch.Waiting->From.Segment == segment ? notch.Waiting->From.Time : segments_.back().First;
            Close(notch, {segment, std::clamp(notch.Waiting->Due, std::min(floor, frame.Time), frame.Time)});
        }

    // Most frames change nothing.
    if (!handles_[Power].empty() && SameOutput(frame, last_))
        return;
    // The test above looks at handles_[Power] because the first recorded frame always adds to it;
    // until then last_ holds defaults and must not hide that frame. last_ keeps only what
    // SameOutput compares.
    last_.Handles = frame.Handles;
    last_.Written = frame.Written;

    Record(handles_[Power], frame.Handles.Power);
    Record(handles_[Brake], frame.Handles.Brake);
    Record(handles_[Reverser], frame.Handles.Reverser);
    // An element written for the first time gets its own series and lane from here on.
    for (const auto& written : frame.Written)
        if (FindElement(written.first) == elements_.end())
            elements_.push_back({written.first, {}});
    // A listed element that is not written this frame records no value, which breaks its line.
    for (Element& element : elements_) {
        std::optional<int32_t> value;
        // If an index is written twice in one frame, the last write counts.
        for (const auto& written : frame.Written)
            if (written.first == element.Index)
                value = written.second;
        Record(element.Changes, value);
    }
}

void ChartRecorder::Event(const ScenarioEvent& event, int32_t hostTime)
{
    if (segments_.empty())
        return;  // before the first frame: nothing on the axis yet
    // An event is placed at its host time, but never before the last frame of the current segment.
    const Place here{segments_.size() - 1, std::max(hostTime, segments_.back().Last)};
    switch (event.What) {
    case ScenarioEvent::Kind::Power:
    case ScenarioEvent::Kind::Brake: {
        // A new movement closes any window still open for that handle. The new window is due
        // NotchLag after the last frame's time, not after the event's host time.
        Notch& notch = notches_[event.What == ScenarioEvent::Kind::Power ? Power : Brake];
        Close(notch, here);
        notch.Waiting = Open{here, WrappingAdd(lastTime_, settings_.NotchLag)};
        break;
    }
    case ScenarioEvent::Kind::Initialize:
        // Initialize ends every open window at this point and leaves a marker.
        for (Notch& notch : notches_)
            Close(notch, here);
        initializes_.push_back(here);
        break;
    case ScenarioEvent::Kind::Time:
        // A clock going back opens its segment at once, so the events and frames that follow land
        // in it. A clock that stays or goes forward keeps the current segment.
        if (hostTime < segments_.back().Last)
            segments_.push_back({hostTime, hostTime});
        break;
    // The other event kinds are not charted.
    default: break;
    }
}

void ChartRecorder::Write(std::ostream& out) const
{
    // Lanes: the three outputs, then any other element the module wrote.
    const int32_t panels[OutputCount] = {settings_.PowerPanel, settings_.BrakePanel, settings_.ReverserPanel};
    // Other elements keep the order in which they were first written.
    std::vector<int32_t> others;
    for (const Element& element : elements_)
        if (std::find(std::begin(panels), std::end(panels), element.Index) == std::end(panels))
            others.push_back(element.Index);
    const size_t laneCount = OutputCount + others.size();
    const double plotBottom = Top + static_cast<double>(laneCount) * (LaneHeight + LaneGap) - LaneGap;
    const double height = plotBottom + AxisHeight + LegendHeight;
    const double width = PlotLeft + PlotWidth + RightMargin;

    // The time axis: segments side by side, as wide as their spans.
    Axis axis;
    // With no frames, a single empty segment still lets the axis and lanes be drawn.
    const std::vector<Segment> segments = segments_.empty() ? std::vector<Segment>{{0, 0}} : segments_;
    double total = 0;
    for (const Segment& s : segments)
        total += static_cast<double>(s.Last) - s.First;
    const double usable = PlotWidth - SegmentGap * static_cast<double>(segments.size() - 1);
    // Every segment weighs at least 4% of the total span, so a short segment stays visible. Spans
    // 1000 and 0 give least 40, weights 1040 and usable width 734, so the widths are about 705.8
    // and 28.2.
    const double least = total > 0 ? total * 0.04 : 1.0;
    double weights = 0;
    for (const Segment& s : segments)
        weights += std::max(static_cast<double>(s.Last) - s.First, least);
    double left = PlotLeft;
    // Segments are placed left to right, with SegmentGap between them.
    for (const Segment& s : segments) {
        const double w = usable * std::max(static_cast<double>(s.Last) - s.First, least) / weights;
        axis.Left.push_back(left);
        axis.Width.push_back(w);
        axis.First.push_back(s.First);
        axis.Last.push_back(s.Last);
        left += w + SegmentGap;
    }

    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << Number(width) << "\" height=\"" << Number(height)
        << "\" viewBox=\"0 0 " << Number(width) << " " << Number(height)
        << "\" font-family=\"sans-serif\" font-size=\"12\">\n"
        << "<style>.lane{fill:#fafafa;stroke:#dddddd}.grid{stroke:#e8e8e8}.tick{fill:#777777;font-size:10px}"
           ".handle{fill:none;stroke-width:1.5}.element{fill:none;stroke-width:3.5;stroke-linejoin:round}"
           ".marker{stroke:#555555;stroke-dasharray:4 3}.break{stroke:#555555;fill:none}"
           ".note{fill:#555555;font-size:11px}</style>\n"
        << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n"
        << "<text x=\"" << Number(PlotLeft) << "\" y=\"20\" font-size=\"14\">Handles and panel elements over host time"
        << "</text>\n"
        << "<text x=\"" << Number(PlotLeft) << "\" y=\"38\" class=\"note\">NotchLag " << settings_.NotchLag
        << ", HoldingSpeedNotchCount " << settings_.HoldingSpeedNotchCount << "</text>\n";

    for (size_t lane = 0; lane < laneCount; ++lane) {
        const double top = Top + static_cast<double>(lane) * (LaneHeight + LaneGap);
        const bool output = lane < OutputCount;
        const int32_t index = output ? panels[lane] : others[lane - OutputCount];
        // An element is looked up only for an index that passes IsPanelIndex; an output whose
        // panel is off shows its handle alone.
        const auto element = IsPanelIndex(index) ? FindElement(index) : elements_.end();
        std::vector<const std::vector<Change>*> series;
        // The handle and its element share one scale, so their lines can be compared height for
        // height.
        if (output)
            series.push_back(&handles_[lane]);
        if (element != elements_.end())
            series.push_back(&element->Changes);
        const Scale scale = LaneScale(series, top);

        out << "<g>\n";
        for (size_t s = 0; s < axis.Left.size(); ++s)
            out << "<rect x=\"" << Number(axis.Left[s]) << "\" y=\"" << Number(top) << "\" width=\""
                << Number(axis.Width[s]) << "\" height=\"" << Number(LaneHeight) << "\" class=\"lane\"/>\n";
        // Lane numbers 0 and 1 are Power and Brake, so notches_[lane] is that lane's handle.
        if (lane == Power || lane == Brake)
            for (const Window& window : notches_[lane].Windows) {
                // A window that spans a restart is drawn as one piece per segment. The width of at
                // least 1 keeps a zero-length window visible.
                for (size_t s = window.From.Segment; s <= window.To.Segment; ++s) {
                    const double x1 = s == window.From.Segment ? axis.X(window.From) : axis.Left[s];
                    const double x2 = s == window.To.Segment ? axis.X(window.To) : axis.End(s);
                    out << "<rect x=\"" << Number(x1) << "\" y=\"" << Number(top) << "\" width=\""
                        << Number(std::max(x2 - x1, 1.0)) << "\" height=\"" << Number(LaneHeight) << "\" fill=\""
                        << Styles[lane].Window << "\" opacity=\"0.8\"/>\n";
                }
                // The movement that opened the window, so that a restart shows.
                const std::string x = Number(axis.X(window.From));
                out << "<line x1=\"" << x << "\" y1=\"" << Number(top) << "\" x2=\"" << x << "\" y2=\""
                    << Number(top + LaneHeight) << "\" stroke=\"" << Styles[lane].Handle << "\"/>\n";
            }
        WriteValueTicks(out, scale);

        const char* elementColour = output ? Styles[lane].Element : OtherElement;
        const std::string title = output ? Styles[lane].Name : ElementName(index);
        const std::string detail = !output                ? std::string("not an output")
                                   : !IsPanelIndex(index) ? std::string("panel output off")
                                                          : ElementName(index);
        // Where a later output writes the same element, its number is what shows.
        std::string winner;
        // When more than one later output uses the same panel, the loop keeps the last of them.
        for (size_t later = lane + 1; output && IsPanelIndex(index) && later < OutputCount; ++later)
            if (panels[later] == index)
                winner = std::string("shows the ") + Styles[later].Name;
        out << "<text x=\"10\" y=\"" << Number(top + 16) << "\" font-weight=\"bold\" fill=\"" << elementColour << "\">"
            << title << "</text>\n"
            << "<text x=\"10\" y=\"" << Number(top + 32) << "\" class=\"note\">" << detail << "</text>\n";
        if (!winner.empty())
            out << "<text x=\"10\" y=\"" << Number(top + 46) << "\" class=\"note\">" << winner << "</text>\n";
        if (output)
            out << "<path d=\"" << StepPath(handles_[lane], axis, scale) << "\" class=\"handle\" stroke=\""
                << Styles[lane].Handle << "\"/>\n";
        if (element != elements_.end())
            out << "<path d=\"" << StepPath(element->Changes, axis, scale) << "\" class=\"element\" stroke=\""
                << elementColour << "\"/>\n";
        out << "</g>\n";
    }

    // Time ticks under each segment, and the breaks between segments.
    for (size_t s = 0; s < axis.Left.size(); ++s) {
        const int64_t first = axis.First[s];
        const int64_t last = axis.Last[s];
        // About one tick per 90 pixels. A width of 705.8 gives count 7, and a span of 0 to 1000
        // then gives step 200, so the ticks are 0, 200 and so on up to 1000.
        const int count = std::max(1, static_cast<int>(axis.Width[s] / TimeTickSpacing));
        const int64_t step = NiceStep(static_cast<double>(last - first), count);
        // The first tick is First rounded up to a multiple of the step. An empty segment gets a
        // step of 1 and a single tick.
        for (int64_t t = -FloorTo(-first, step); t <= last; t += step) {
            const double x = axis.X({s, static_cast<int32_t>(t)});
            out << "<line x1=\"" << Number(x) << "\" y1=\"" << Number(plotBottom) << "\" x2=\"" << Number(x)
                << "\" y2=\"" << Number(plotBottom + 5) << "\" stroke=\"#777777\"/>\n"
                << "<text x=\"" << Number(x) << "\" y=\"" << Number(plotBottom + 17)
                << "\" class=\"tick\" text-anchor=\"middle\">" << t << "</text>\n";
        }
        // Each segment after the first gets a dashed break in the middle of the gap before it,
        // labelled with the time its clock restarted at.
        if (s > 0) {
            const double x = axis.Left[s] - SegmentGap / 2;
            out << "<path d=\"M" << Number(x - 4) << " " << Number(Top - 6) << "L" << Number(x + 4) << " "
                << Number(Top - 2) << "M" << Number(x - 4) << " " << Number(plotBottom + 2) << "L" << Number(x + 4)
                << " " << Number(plotBottom + 6) << "M" << Number(x) << " " << Number(Top - 4) << "V"
                << Number(plotBottom + 4) << "\" class=\"break\" stroke-dasharray=\"2 4\"/>\n"
                << "<text x=\"" << Number(x) << "\" y=\"" << Number(Top - 10)
                << "\" class=\"note\" text-anchor=\"middle\">clock back to " << axis.First[s] << "</text>\n";
        }
    }
    out << "<text x=\"" << Number(PlotLeft + PlotWidth) << "\" y=\"" << Number(plotBottom + 30)
        << "\" class=\"note\" text-anchor=\"end\">host time</text>\n";

    // Initialize markers cross every lane at the place where the call happened.
    for (const Place& place : initializes_) {
        const double x = axis.X(place);
        out << "<line x1=\"" << Number(x) << "\" y1=\"" << Number(Top - 20) << "\" x2=\"" << Number(x) << "\" y2=\""
            << Number(plotBottom) << "\" class=\"marker\"/>\n"
            << "<text x=\"" << Number(x + 3) << "\" y=\"" << Number(Top - 24) << "\" class=\"note\">Initialize</text>\n";
    }

    // The legend.
    const double y = height - LegendHeight / 2;
    // The legend items sit at fixed offsets from PlotLeft. The lines are drawn in grey for every
    // output, and the window swatch takes the power colour.
    out << "<g class=\"note\">\n"
        << "<line x1=\"" << Number(PlotLeft) << "\" y1=\"" << Number(y) << "\" x2=\"" << Number(PlotLeft + 24)
        << "\" y2=\"" << Number(y) << "\" stroke=\"#777777\" stroke-width=\"1.5\"/>\n"
        << "<text x=\"" << Number(PlotLeft + 30) << "\" y=\"" << Number(y + 4) << "\">handle, as Elapse returns it</text>\n"
        << "<line x1=\"" << Number(PlotLeft + 210) << "\" y1=\"" << Number(y) << "\" x2=\"" << Number(PlotLeft + 234)
        << "\" y2=\"" << Number(y) << "\" stroke=\"#333333\" stroke-width=\"3.5\"/>\n"
        << "<text x=\"" << Number(PlotLeft + 240) << "\" y=\"" << Number(y + 4) << "\">panel element</text>\n"
        << "<rect x=\"" << Number(PlotLeft + 340) << "\" y=\"" << Number(y - 7) << "\" width=\"24\" height=\"14\" fill=\""
        << Styles[Power].Window << "\"/>\n"
        << "<text x=\"" << Number(PlotLeft + 370) << "\" y=\"" << Number(y + 4)
        << "\">settle window: movement to due time</text>\n"
        << "<line x1=\"" << Number(PlotLeft + 590) << "\" y1=\"" << Number(y - 8) << "\" x2=\"" << Number(PlotLeft + 590)
        << "\" y2=\"" << Number(y + 8) << "\" class=\"marker\"/>\n"
        << "<text x=\"" << Number(PlotLeft + 596) << "\" y=\"" << Number(y + 4) << "\">Initialize</text>\n"
        << "<line x1=\"" << Number(PlotLeft + 680) << "\" y1=\"" << Number(y - 8) << "\" x2=\"" << Number(PlotLeft + 680)
        << "\" y2=\"" << Number(y + 8) << "\" class=\"break\" stroke-dasharray=\"2 4\"/>\n"
        << "<text x=\"" << Number(PlotLeft + 686) << "\" y=\"" << Number(y + 4) << "\">clock restart</text>\n"
        << "</g>\n"
        << "</svg>\n";
}
