/*
 * Plays a scenario against a plug-in's entry points. FrameTimes merges the frame ranges into one
 * ascending stream of frame times. Before each frame, every event due earlier is applied, so
 * events at a frame's own time land just after it. A time event changes the clock offset that
 * turns timeline times into the host times given to Elapse and to the observer.
 */
#include "scenario_player.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <optional>

#include "apply_event.h"
#include "frame_collector.h"

namespace {

// The frame times of all ranges merged in ascending order, each time once,
// without holding them all.
class FrameTimes {
public:
    explicit FrameTimes(const std::vector<FrameRange>& ranges) : ranges_(ranges)
    {
        for (const FrameRange& range : ranges)
            next_.push_back(range.From);
    }

    // Picks the least pending time of any range not yet past its To, then advances every range at
    // that time, so a shared time comes out once; ranges 0–40 step 20 and 0–30 step 10 give 0, 10,
    // 20, 30, 40.
    std::optional<int32_t> Next()
    {
        int64_t earliest = INT64_MAX;
        for (size_t i = 0; i < ranges_.size(); ++i)
            if (next_[i] <= ranges_[i].To)
                earliest = std::min(earliest, next_[i]);
        if (earliest == INT64_MAX)
            return std::nullopt;
        for (size_t i = 0; i < ranges_.size(); ++i)
            if (next_[i] == earliest)
                next_[i] += ranges_[i].Step;
        return static_cast<int32_t>(earliest);
    }

private:
    const std::vector<FrameRange>& ranges_;
    // 64-bit so that adding Step to a time near the int32 limit cannot overflow.
    std::vector<int64_t> next_;
};

}  // namespace

bool SameOutput(const FrameRecord& a, const FrameRecord& b)
{
    return a.Handles.Brake == b.Handles.Brake && a.Handles.Power == b.Handles.Power &&
           a.Handles.Reverser == b.Handles.Reverser && a.Handles.Auxiliary == b.Handles.Auxiliary &&
           a.Written == b.Written;
}

RunSummary PlayScenario(const Scenario& scenario, const PluginApi& api, const RunObserver& observer)
{
    // A stable sort on time alone keeps events of equal time in file order.
    std::vector<ScenarioEvent> events = scenario.Events;
    std::stable_sort(events.begin(), events.end(),
                     [](const ScenarioEvent& a, const ScenarioEvent& b) { return a.At < b.At; });

    RunSummary summary;
    api.Load();
    api.SetVehicleSpec(PlayedVehicleSpec);
    api.Initialize(0);

    int64_t clockOffset = 0;
    auto nextEvent = events.begin();
    // Applies each event strictly earlier than time, in order; an event at a frame's time waits
    // for the next later frame or for the final call after the loop.
    auto applyEventsBefore = [&](int64_t time) {
        for (; nextEvent != events.end() && nextEvent->At < time; ++nextEvent) {
            if (nextEvent->What == ScenarioEvent::Kind::Time)
                clockOffset = int64_t{nextEvent->Value} - nextEvent->At;
            ApplyEvent(*nextEvent, api);
            if (observer.Event)
                observer.Event(*nextEvent, WrappingAdd(nextEvent->At, static_cast<int32_t>(clockOffset)));
        }
    };

    int32_t panel[PanelElementCount];
    int32_t sound[PanelElementCount];
    std::fill(std::begin(panel), std::end(panel), UntouchedElement);
    std::fill(std::begin(sound), std::end(sound), UntouchedElement);
    FrameRecord frame;
    FrameTimes times(scenario.Frames);
    // first and last span all ranges and scale the progress share; the max with 1 keeps a timeline
    // of one time from dividing by zero.
    int64_t first = INT64_MAX;
    int64_t last = INT64_MIN;
    for (const FrameRange& range : scenario.Frames) {
        first = std::min<int64_t>(first, range.From);
        last = std::max<int64_t>(last, range.To);
    }
    for (std::optional<int32_t> t = times.Next(); t; t = times.Next()) {
        applyEventsBefore(*t);
        VehicleState state{};
        state.Time = WrappingAdd(*t, static_cast<int32_t>(clockOffset));
        frame.Time = state.Time;
        frame.Handles = api.Elapse(state, panel, sound);
        CollectWritten(panel, frame.Written);
        ++summary.Frames;
        if (observer.Frame)
            observer.Frame(frame);
        if (observer.Progress && summary.Frames % ProgressFrames == 0)
            observer.Progress(static_cast<double>(*t - first) /
                              static_cast<double>(std::max<int64_t>(last - first, 1)));
    }
    // Events at the last frame's time, which no later frame reaches, are applied here, before
    // Dispose.
    applyEventsBefore(INT64_MAX);
    api.Dispose();
    summary.SoundTouched =
        std::any_of(std::begin(sound), std::end(sound), [](int32_t v) { return v != UntouchedElement; });
    return summary;
}
