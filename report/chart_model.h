#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "indicator_settings.h"
#include "notch_indicator.h"
#include "panel_outputs.h"
#include "scenario.h"
#include "scenario_player.h"

// A place on a chart's time axis: a segment (the run between two clock
// restarts) and a host time in it.
struct ChartPlace {
    size_t Segment = 0;
    int32_t Time = 0;
};

// Whether a comes before b on the axis.
bool Before(const ChartPlace& a, const ChartPlace& b);

// A series changes value here; nothing: not written from here on.
struct ChartChange {
    ChartPlace At;
    std::optional<int32_t> Value;
};

// A settle window: from the notch movement that opened it to the frame at
// which the shown number follows its handle again; a further movement inside
// it restarts the wait. Open: the run ended first, and To is its last frame.
// Cut: the movement came before the chart begins, and From is its start.
struct SettleWindow {
    ChartPlace From;
    std::vector<ChartPlace> Restarts;
    ChartPlace To;
    bool Open = false;
    bool Cut = false;
};

// The host times a segment of the axis runs over.
struct ChartSegment {
    int32_t First = 0;
    int32_t Last = 0;
};

// A panel element and the values the module wrote there.
struct ChartElement {
    int32_t Index = 0;
    std::vector<ChartChange> Changes;
};

// What a chart of a run shows, recorded as the run is played: the handles
// as Elapse returned them, the panel elements the module wrote, the settle
// windows of the two notches, Initialize and the clock restarts. The windows
// come from a copy of the indicator that is given the same settings and the
// same calls, so a window ends exactly where the module's shown number
// follows its handle. Memory grows with the number of changes, not of
// frames.
class ChartModel {
public:
    // The settings the module runs with: which elements show which output,
    // and the settle delay. A chart that begins in the middle of a run (the
    // module read its settings again) is given the indicator as it stands,
    // so that a wait already running ends where the module's does.
    explicit ChartModel(IndicatorSettings settings, IndicatorState now = {});

    void Frame(const FrameRecord& frame);
    void Event(const ScenarioEvent& event, int32_t hostTime);

    const IndicatorSettings& Settings() const { return settings_; }

    // The chart's copy of the indicator, as the module's stands after the
    // same calls: when each settle wait ends.
    const IndicatorState& Indicator() const { return indicator_; }

    // At least one segment; a new one wherever the host's clock went back.
    const std::vector<ChartSegment>& Segments() const { return segments_; }

    const std::vector<ChartChange>& Handle(Output output) const { return handles_[static_cast<size_t>(output)]; }

    // The settle windows of the power or brake notch, the one still open
    // at the end of the run included; none for the reverser.
    std::vector<SettleWindow> Windows(Output output) const;
    // Whether a settle window of the power or brake notch is open now.
    bool Waiting(Output output) const
    {
        return output != Output::Reverser && notches_[static_cast<size_t>(output)].Waiting.has_value();
    }

    // The outputs' elements, then others as the module wrote them.
    const std::vector<ChartElement>& Elements() const { return elements_; }
    const ChartElement* Element(int32_t index) const;

    const std::vector<ChartPlace>& Initializes() const { return initializes_; }

    // Where a notch's element showed another number than its handle with no
    // settle window open: at the start, and after Initialize, a notch shows
    // only from the first frame after time 0. The last frame of each such
    // stretch.
    const std::vector<ChartPlace>& HeldUntilAfterZero() const { return heldUntilAfterZero_; }

    // The chart of the last span time units of the run, counted along the
    // axis across clock restarts: what each series showed at the new start
    // is carried to it, and windows open there are cut. Recording can go on
    // in the copy as in this chart.
    ChartModel Recent(int64_t span) const;

private:
    struct Notch {
        std::optional<SettleWindow> Waiting;
        std::vector<SettleWindow> Windows;
    };

    void Record(std::vector<ChartChange>& series, const std::optional<int32_t>& value);
    void CutBefore(const ChartPlace& start);
    void NoteHeld(const std::array<bool, 2>& held);
    ChartPlace Last() const { return {segments_.size() - 1, segments_.back().Last}; }
    static size_t NotchOf(ScenarioEvent::Kind kind) { return kind == ScenarioEvent::Kind::Power ? 0 : 1; }

    IndicatorSettings settings_;
    IndicatorState indicator_;
    std::array<int32_t, PanelElementCount> scratchPanel_{};
    std::vector<ChartSegment> segments_;
    bool framed_ = false;
    FrameRecord last_;  // the handles and elements of the latest frame that changed any
    std::array<std::vector<ChartChange>, OutputCount> handles_;
    std::vector<ChartElement> elements_;
    std::array<Notch, 2> notches_;  // power, brake
    std::vector<ChartPlace> initializes_;
    std::vector<ChartPlace> heldUntilAfterZero_;
    bool held_ = false;  // at the latest frame
};
