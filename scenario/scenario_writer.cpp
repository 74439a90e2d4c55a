/*
 * Turns scenarios into the text the parser reads, and records a host session as such a scenario.
 * The recorder's timeline advances by each frame's step, offset_ maps it to the host clock, and
 * events are stamped with the latest frame's timeline time.
 */
#include "scenario_writer.h"

std::string FramesLine(int64_t from, int64_t to, int64_t step)
{
    return "frames " + std::to_string(from) + " " + std::to_string(to) + " step " + std::to_string(step);
}

std::string EventLine(int64_t at, ScenarioEvent::Kind what, int64_t value)
{
    const EventWord& word = EventWordOf(what);
    return "at " + std::to_string(at) + " " + std::string(word.Word) +
           (word.Number.empty() ? "" : " " + std::to_string(value));
}

std::string WriteScenario(const Scenario& scenario, std::string_view title)
{
    std::string text = "# " + std::string(title) + "\n";
    for (const FrameRange& range : scenario.Frames)
        text += FramesLine(range.From, range.To, range.Step) + "\n";
    for (const ScenarioEvent& event : scenario.Events)
        text += EventLine(event.At, event.What, event.Value) + "\n";
    return text;
}

void ScenarioRecorder::Frame(int32_t time)
{
    // The first frame opens a range whose step is still unknown (0).
    if (!framed_) {
        ranges_.push_back({time, time, 0});
        framed_ = true;
        return;
    }
    Range& range = ranges_.back();
    // The gap on the timeline, host time less offset; frames 0, 20, 40 grow one range to 0–40 step
    // 20.
    const int64_t step = int64_t{time} - (range.To + offset_);
    if (step > 0 && (range.Step == 0 || range.Step == step)) {
        range.Step = step;
        range.To += step;
        return;
    }
    // The step changed: a range of its own. The clock went back: the
    // timeline runs on, and a clock event sets the host's clock.
    const int64_t next = range.To + (step > 0 ? step : range.Step > 0 ? range.Step : 1);
    if (next + offset_ != time) {
        events_.push_back(EventLine(range.To, ScenarioEvent::Kind::Time, int64_t{time} - (next - range.To)));
        offset_ = int64_t{time} - next;
    }
    ranges_.push_back({next, next, 0});
}

void ScenarioRecorder::Event(ScenarioEvent::Kind what, int32_t value)
{
    if (framed_)
        events_.push_back(EventLine(ranges_.back().To, what, value));
}

void ScenarioRecorder::Note(std::string_view what)
{
    if (framed_)
        events_.push_back("# at " + std::to_string(ranges_.back().To) + " " + std::string(what));
}

std::string ScenarioRecorder::Text(std::string_view title) const
{
    std::string text = "# " + std::string(title) + "\n";
    for (const Range& range : ranges_)
        text += FramesLine(range.From, range.To, range.Step > 0 ? range.Step : 1) + "\n";
    for (const std::string& event : events_)
        text += event + "\n";
    return text;
}
