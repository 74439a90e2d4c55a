#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "scenario.h"

// Scenarios written as the text of their files, in the words the parser reads
// (see scenario.h): what ParseScenario reads back as the same ranges and
// events.

// "frames FROM TO step STEP"
std::string FramesLine(int64_t from, int64_t to, int64_t step);

// "at TIME WORD [VALUE]", the value only where the event takes a number.
std::string EventLine(int64_t at, ScenarioEvent::Kind what, int64_t value);

// The whole file: the title as a comment, the ranges, then the events in
// their order, a line each.
std::string WriteScenario(const Scenario& scenario, std::string_view title);

// A host's session written down as it happens, as a scenario: frames on a
// timeline of the scenario's own that runs on by each frame's step, a new
// range wherever the step changes, a `time` event wherever the host's clock
// went back, and every movement just after the frame it followed. What a
// scenario cannot say goes in as a comment.
class ScenarioRecorder {
public:
    // A frame at this host time.
    void Frame(int32_t time);

    // A call the host made after the latest frame; none is kept before the
    // first frame.
    void Event(ScenarioEvent::Kind what, int32_t value);

    // A comment after the latest frame.
    void Note(std::string_view what);

    // The session so far as a scenario file's text.
    std::string Text(std::string_view title) const;

private:
    struct Range {
        int64_t From;
        int64_t To;
        int64_t Step;
    };
    bool framed_ = false;
    int64_t offset_ = 0;  // the host's time less the timeline's
    std::vector<Range> ranges_;
    std::vector<std::string> events_;  // and comments, as lines
};
