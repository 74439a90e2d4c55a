#include "chart_model.h"

#include <algorithm>
#include <array>
#include <tuple>
#include <utility>
#include <vector>

#include "apply_event.h"

bool Before(const ChartPlace& a, const ChartPlace& b)
{
    return std::tie(a.Segment, a.Time) < std::tie(b.Segment, b.Time);
}

namespace {

// The chart's copy of the indicator, called as the module's entry points call
// the module's own.
struct IndicatorCalls {
    IndicatorState& Indicator;
    const IndicatorSettings& Settings;

    void SetPower(int32_t notch) const { Indicator.SetPower(notch, Settings); }
    void SetBrake(int32_t notch) const { Indicator.SetBrake(notch, Settings); }
    void SetReverser(int32_t position) const { Indicator.SetReverser(position); }
    void Initialize(int32_t value) const { Indicator.Initialize(value); }
};

// The place moved to a chart whose axis starts at start.
ChartPlace Moved(ChartPlace place, const ChartPlace& start)
{
    if (Before(place, start))
        place = start;
    place.Segment -= start.Segment;
    return place;
}

// A series from start on: the value it showed there, then its changes.
void CutSeries(std::vector<ChartChange>& series, const ChartPlace& start)
{
    const auto kept = std::find_if(series.begin(), series.end(),
                                   [&](const ChartChange& change) { return !Before(change.At, start); });
    const bool carried = kept != series.begin() && (kept == series.end() || Before(start, kept->At));
    series.erase(series.begin(), carried ? std::prev(kept) : kept);
    for (ChartChange& change : series)
        change.At = Moved(change.At, start);
}

}  // namespace

ChartModel::ChartModel(IndicatorSettings settings, IndicatorState now) : settings_(std::move(settings)), indicator_(now)
{
    for (const PanelOutput& output : PanelOutputs)
        if (const int32_t index = PanelIndexOf(settings_, output.Which); IsPanelIndex(index) && !Element(index))
            elements_.push_back({index, {}});
}

const ChartElement* ChartModel::Element(int32_t index) const
{
    const auto found =
        std::find_if(elements_.begin(), elements_.end(), [&](const ChartElement& e) { return e.Index == index; });
    return found == elements_.end() ? nullptr : &*found;
}

std::vector<SettleWindow> ChartModel::Windows(Output output) const
{
    if (output == Output::Reverser)
        return {};
    const Notch& notch = notches_[static_cast<size_t>(output)];
    std::vector<SettleWindow> windows = notch.Windows;
    if (notch.Waiting) {
        windows.push_back(*notch.Waiting);
        windows.back().To = Last();
        windows.back().Open = true;
    }
    return windows;
}

void ChartModel::Record(std::vector<ChartChange>& series, const std::optional<int32_t>& value)
{
    if (series.empty() || series.back().Value != value)
        series.push_back({Last(), value});
}

void ChartModel::Frame(const FrameRecord& frame)
{
    if (segments_.empty() || frame.Time < segments_.back().Last)
        segments_.push_back({frame.Time, frame.Time});
    segments_.back().Last = frame.Time;

    // The module's rule, on the module's own code: a window ends at the first
    // frame at which the shown number follows its handle.
    const std::array<bool, 2> follows{indicator_.PowerFollowsAt(frame.Time), indicator_.BrakeFollowsAt(frame.Time)};
    for (size_t notch = 0; notch < notches_.size(); ++notch)
        if (notches_[notch].Waiting && follows[notch]) {
            notches_[notch].Waiting->To = Last();
            notches_[notch].Windows.push_back(*notches_[notch].Waiting);
            notches_[notch].Waiting.reset();
        }
    VehicleState state{};
    state.Time = frame.Time;
    indicator_.Elapse(state, scratchPanel_.data(), nullptr, settings_);
    // A shown number behind its handle whose due time is 0 waits for the
    // first frame after time 0.
    const int32_t power = WrappingAdd(indicator_.PowerNotch, PanelOffsetOf(settings_, Output::Power));
    NoteHeld({indicator_.PowerDueTime == 0 && indicator_.ShownPower != power,
              indicator_.BrakeDueTime == 0 && indicator_.ShownBrake != indicator_.BrakeNotch});

    // Most frames change nothing.
    if (framed_ && SameOutput(frame, last_))
        return;
    framed_ = true;
    last_.Handles = frame.Handles;
    last_.Written = frame.Written;

    Record(handles_[static_cast<size_t>(Output::Power)], frame.Handles.Power);
    Record(handles_[static_cast<size_t>(Output::Brake)], frame.Handles.Brake);
    Record(handles_[static_cast<size_t>(Output::Reverser)], frame.Handles.Reverser);
    for (const auto& written : frame.Written)
        if (!Element(written.first))
            elements_.push_back({written.first, {}});
    for (ChartElement& element : elements_) {
        std::optional<int32_t> value;
        for (const auto& written : frame.Written)
            if (written.first == element.Index)
                value = written.second;
        Record(element.Changes, value);
    }
}

// Such a wait counts where no settle window explains it, on an element that
// shows its notch.
void ChartModel::NoteHeld(const std::array<bool, 2>& held)
{
    bool any = false;
    for (const Output output : {Output::Power, Output::Brake}) {
        const auto notch = static_cast<size_t>(output);
        any = any || (held[notch] && !notches_[notch].Waiting &&
                      OutputShownAt(settings_, PanelIndexOf(settings_, output)) == output);
    }
    if (any && held_)
        heldUntilAfterZero_.back() = Last();
    else if (any)
        heldUntilAfterZero_.push_back(Last());
    held_ = any;
}

void ChartModel::Event(const ScenarioEvent& event, int32_t hostTime)
{
    // The copy of the indicator takes every call, as the module does, even
    // one before the first frame of a chart that begins in mid-run.
    const int32_t held = event.What == ScenarioEvent::Kind::Power ? indicator_.PowerNotch : indicator_.BrakeNotch;
    IndicatorCalls calls{indicator_, settings_};
    ApplyEvent(event, calls);
    if (segments_.empty())
        return;  // before the first frame: nothing on the axis to mark
    const ChartPlace here{segments_.size() - 1, std::max(hostTime, segments_.back().Last)};
    switch (event.What) {
    case ScenarioEvent::Kind::Power:
    case ScenarioEvent::Kind::Brake: {
        // A wait shows only on an element that shows the notch, and only
        // where the handle moved: a call with the notch it already has
        // restarts the module's wait, but the number shown stays the same.
        // Inside a window every call restarts it.
        Notch& notch = notches_[NotchOf(event.What)];
        const Output output = event.What == ScenarioEvent::Kind::Power ? Output::Power : Output::Brake;
        if (notch.Waiting)
            notch.Waiting->Restarts.push_back(here);
        else if (OutputShownAt(settings_, PanelIndexOf(settings_, output)) == output && event.Value != held)
            notch.Waiting = SettleWindow{here, {}, here, false};
        break;
    }
    case ScenarioEvent::Kind::Initialize: initializes_.push_back(here); break;
    case ScenarioEvent::Kind::Time:
        if (hostTime < segments_.back().Last)
            segments_.push_back({hostTime, hostTime});
        break;
    default: break;
    }
}

ChartModel ChartModel::Recent(int64_t span) const
{
    ChartModel recent = *this;
    if (segments_.empty())
        return recent;
    // Back from the last frame along the axis, segment by segment.
    size_t segment = segments_.size() - 1;
    int64_t left = span;
    while (segment > 0 && int64_t{segments_[segment].Last} - segments_[segment].First < left) {
        left -= int64_t{segments_[segment].Last} - segments_[segment].First;
        --segment;
    }
    const ChartSegment& from = segments_[segment];
    const int32_t time = left >= int64_t{from.Last} - from.First ? from.First : static_cast<int32_t>(from.Last - left);
    recent.CutBefore({segment, time});
    return recent;
}

void ChartModel::CutBefore(const ChartPlace& start)
{
    segments_.erase(segments_.begin(), segments_.begin() + static_cast<std::ptrdiff_t>(start.Segment));
    segments_.front().First = start.Time;
    for (std::vector<ChartChange>& series : handles_)
        CutSeries(series, start);
    for (ChartElement& element : elements_)
        CutSeries(element.Changes, start);
    auto cutWindow = [&](SettleWindow& window) {
        window.Cut = window.Cut || Before(window.From, start);
        window.From = Moved(window.From, start);
        window.To = Moved(window.To, start);
        std::erase_if(window.Restarts, [&](const ChartPlace& p) { return Before(p, start); });
        for (ChartPlace& restart : window.Restarts)
            restart = Moved(restart, start);
    };
    for (Notch& notch : notches_) {
        std::erase_if(notch.Windows, [&](const SettleWindow& w) { return Before(w.To, start); });
        for (SettleWindow& window : notch.Windows)
            cutWindow(window);
        if (notch.Waiting)
            cutWindow(*notch.Waiting);
    }
    for (std::vector<ChartPlace>* places : {&initializes_, &heldUntilAfterZero_}) {
        std::erase_if(*places, [&](const ChartPlace& p) { return Before(p, start); });
        for (ChartPlace& place : *places)
            place = Moved(place, start);
    }
}
