#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <vector>

#include "indicator_settings.h"
#include "scenario.h"

// Records a run as it is played and draws it as an SVG chart over host time:
// one lane per output (power, brake, reverser) with the handle as Elapse
// returned it (thin) and the panel element that shows it (bold) on one
// scale, the settle window after each notch movement shaded up to its due
// time, Initialize marked across all lanes, and a break in the time axis
// wherever the host's clock goes back. Memory and output grow with the
// number of changes, not of frames.
class ChartRecorder {
public:
    // The settings the module runs with: which elements show which output,
    // and the settle delay.
    explicit ChartRecorder(const IndicatorSettings& settings);

    void Frame(const FrameRecord& frame);
    void Event(const ScenarioEvent& event, int32_t hostTime);

    void Write(std::ostream& out) const;

    // A place on the time axis: a segment (the run between two clock
    // restarts) and a host time in it.
    struct Place {
        size_t Segment;
        int32_t Time;
    };
    struct Change {
        Place At;
        std::optional<int32_t> Value;  // nothing: not written from here on
    };
    struct Window {
        Place From;
        Place To;
    };

private:
    struct Segment {
        int32_t First;
        int32_t Last;
    };
    struct Open {
        Place From;
        int32_t Due;
    };
    struct Notch {
        std::optional<Open> Waiting;
        std::vector<Window> Windows;
    };

    struct Element {
        int32_t Index;
        std::vector<Change> Changes;
    };

    std::vector<Element>::const_iterator FindElement(int32_t index) const;
    void Record(std::vector<Change>& series, const std::optional<int32_t>& value);
    void Close(Notch& notch, Place at);

    IndicatorSettings settings_;
    std::vector<Segment> segments_;
    int32_t lastTime_ = 0;
    FrameRecord last_;  // the handles and elements of the latest frame that changed any
    std::vector<Change> handles_[3];  // power, brake, reverser
    std::vector<Element> elements_;   // the outputs' elements, then others as the module writes them
    Notch notches_[2];                // power, brake
    std::vector<Place> initializes_;
};
