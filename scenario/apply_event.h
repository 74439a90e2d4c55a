#pragma once

#include <cstdint>

#include "host_records.h"
#include "scenario.h"

// What the host hands to the entry points whose records the module does not
// read.
constexpr VehicleSpec PlayedVehicleSpec{{5, 1, 5, 0, 6}};
constexpr BeaconData PlayedBeacon{{1, 2, 3, 4}};

// Whether a target takes every entry point, as a PluginApi does, or only the
// four calls that drive the indicator, as a copy of the indicator does.
template <typename Calls>
concept TakesEveryCall = requires(Calls& calls)
{
    calls.KeyDown(0);
};

// The calls that do nothing in the module, on a target that takes them.
template <typename Calls>
void ApplyInertEvent(const ScenarioEvent& event, Calls& calls)
{
    using Kind = ScenarioEvent::Kind;
    switch (event.What) {
    case Kind::KeyDown: calls.KeyDown(event.Value); return;
    case Kind::KeyUp: calls.KeyUp(event.Value); return;
    case Kind::Horn: calls.HornBlow(event.Value); return;
    case Kind::Signal: calls.SetSignal(event.Value); return;
    case Kind::Beacon: calls.SetBeaconData(PlayedBeacon); return;
    case Kind::DoorOpen: calls.DoorOpen(); return;
    case Kind::DoorClose: calls.DoorClose(); return;
    default: return;  // the indicator's calls and the clock, which ApplyEvent makes
    }
}

// Makes the call a scenario event stands for on a target that is called as
// the entry points are: the plug-in's own (a PluginApi), or a copy of the
// indicator that answers SetPower, SetBrake, SetReverser and Initialize. A
// `time` event is no call: it sets the host's clock, which the caller keeps.
// The player, the chart and the workbench's cab all apply events through it.
template <typename Calls>
void ApplyEvent(const ScenarioEvent& event, Calls& calls)
{
    using Kind = ScenarioEvent::Kind;
    switch (event.What) {
    case Kind::Power: calls.SetPower(event.Value); return;
    case Kind::Brake: calls.SetBrake(event.Value); return;
    case Kind::Reverser: calls.SetReverser(event.Value); return;
    case Kind::Initialize: calls.Initialize(0); return;
    case Kind::Time: return;
    default: break;
    }
    if constexpr (TakesEveryCall<Calls>)
        ApplyInertEvent(event, calls);
}
