#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host_records.h"
#include "plugin_api.h"

// A scenario is a plain-text script of what a host does with a plug-in:
//
//   # comment
//   frames 0 2000 step 20   an Elapse at every 20 time units from 0 to 2000
//   at 500 power 3          the driver moves the power handle to notch 3
//   at 700 brake 2
//   at 900 reverser 1
//   at 1200 initialize      the host calls Initialize
//   at 1300 time 0          the host restarts its clock: from here on it
//                           reports 0 plus the time elapsed since 1300
//   at 1400 key-down 3      key-down, key-up, horn and signal take a number;
//   at 1400 door-open       door-open, door-close and beacon take none
//
// Events at the time of a frame happen just after that frame, in file order.
// Every event must lie within the range of some "frames" line. The file may
// be ANSI or UTF-8 text, with or without a byte-order mark, or UTF-16LE, with
// LF, CRLF or CR line ends.
struct ScenarioEvent {
    enum class Kind { Power, Brake, Reverser, Initialize, Time, KeyDown, KeyUp, Horn, Signal, Beacon, DoorOpen, DoorClose };
    int32_t At;
    Kind What;
    int32_t Value;
};

struct FrameRange {
    int32_t From;
    int32_t To;
    int32_t Step;
};

struct Scenario {
    std::vector<FrameRange> Frames;
    std::vector<ScenarioEvent> Events;
};

// The event words, each with what its number means (empty: it takes none).
struct EventWord {
    const char* Word;
    ScenarioEvent::Kind Kind;
    const char* Number;
};
extern const std::vector<EventWord> EventWords;

// Parses a scenario from the bytes of its file. On the first line that does
// not parse, returns false and sets error to "file:line: what is wrong".
bool ParseScenario(std::string_view bytes, const std::string& fileName, Scenario& scenario, std::string& error);

// What the host saw at one frame.
struct FrameRecord {
    int32_t Time = 0;                                  // the host time passed to Elapse
    HandleSet Handles{};                               // what Elapse returned
    std::vector<std::pair<int32_t, int32_t>> Written;  // panel elements written this frame: index, value
};

// Whether two frames handed back the same handles and wrote the same
// elements with the same values, whatever their times.
bool SameOutput(const FrameRecord& a, const FrameRecord& b);

// Where a run's frames and events go as they happen: every frame, and every
// event just after it is applied (with the host time it happened at).
struct RunObserver {
    std::function<void(const FrameRecord&)> Frame;
    std::function<void(const ScenarioEvent&, int32_t hostTime)> Event;
};

// What a whole run left behind.
struct RunSummary {
    int32_t Version = 0;        // what GetPluginVersion answered
    uint64_t Frames = 0;        // how many frames were played
    bool SoundTouched = false;  // the module wrote into the sound array
};

// Plays the scenario against the plug-in: Load, SetVehicleSpec, Initialize,
// then frames and events in time order, then Dispose. Frames go to the
// observer one by one as they run; nothing grows with their number.
RunSummary PlayScenario(const Scenario& scenario, const PluginApi& api, const RunObserver& observer);
