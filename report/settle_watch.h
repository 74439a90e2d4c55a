#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "indicator_settings.h"
#include "notch_indicator.h"
#include "scenario.h"

// The power and brake movements of a run whose settle window the run ends
// inside: the panel has not shown them by the last frame. A scenario that
// ends too soon to show what it is about says nothing by itself; this says
// it, for each such movement, with when it would have shown.
class SettleWatch {
public:
    explicit SettleWatch(IndicatorSettings settings) : settings_(std::move(settings)) {}

    void Frame(int32_t time);
    void Event(const ScenarioEvent& event, int32_t hostTime);

    // A movement the panel had not shown by the last frame.
    struct Unshown {
        ScenarioEvent Movement;
        int32_t At;          // the host time it was made at
        int32_t ShowsAfter;  // the panel shows it at the first frame later than this
    };
    // Those of the run so far (none before its first frame).
    std::vector<Unshown> Left() const;

    int32_t LastFrame() const { return state_.LastTime; }

    // "power 4 at 375 would show after 1375; the last frame is at 1000"
    std::string Words(const Unshown& movement) const;

private:
    IndicatorSettings settings_;
    IndicatorState state_;
    bool framed_ = false;
    std::vector<Unshown> pending_;  // the latest power and brake movements not shown yet
};
