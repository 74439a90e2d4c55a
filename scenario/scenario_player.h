#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "host_records.h"
#include "plugin_api.h"
#include "scenario.h"

// What the host saw at one frame.
struct FrameRecord {
    int32_t Time = 0;                                  // the host time passed to Elapse
    HandleSet Handles{};                               // what Elapse returned
    std::vector<std::pair<int32_t, int32_t>> Written;  // panel elements written this frame: index, value
};

// Whether two frames handed back the same handles and wrote the same
// elements with the same values, whatever their times.
bool SameOutput(const FrameRecord& a, const FrameRecord& b);

// How often a run tells how far it has come, in frames.
constexpr uint64_t ProgressFrames = 1 << 18;

// Where a run's frames and events go as they happen: every frame, and every
// event just after it is applied (with the host time it happened at); and,
// every ProgressFrames frames, the share of the scenario's timeline played,
// from 0 to 1.
struct RunObserver {
    std::function<void(const FrameRecord&)> Frame;
    std::function<void(const ScenarioEvent&, int32_t hostTime)> Event;
    std::function<void(double share)> Progress;
};

// What a whole run left behind.
struct RunSummary {
    uint64_t Frames = 0;        // how many frames were played
    bool SoundTouched = false;  // the module wrote into the sound array
};

// Plays the scenario against the plug-in: Load, SetVehicleSpec, Initialize,
// then frames and events in time order, then Dispose. Frames go to the
// observer one by one as they run; nothing grows with their number.
RunSummary PlayScenario(const Scenario& scenario, const PluginApi& api, const RunObserver& observer);
