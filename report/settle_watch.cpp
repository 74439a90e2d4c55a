/*
 * Plays a run's movements and frames on its own indicator state to find the power and brake
 * movements the panel has not shown. Event applies each movement and keeps the latest one per
 * handle, with the due time it set. Frame elapses the state and drops each movement whose handle
 * the shown number now follows. Initialize forgets them all.
 */
#include "settle_watch.h"

#include <algorithm>
#include <optional>

#include "panel_outputs.h"

namespace {

// The output a movement moves, where it is on; nothing for the reverser,
// which follows at once.
std::optional<Output> SettlingOutput(ScenarioEvent::Kind what)
{
    if (what == ScenarioEvent::Kind::Power)
        return Output::Power;
    if (what == ScenarioEvent::Kind::Brake)
        return Output::Brake;
    return std::nullopt;
}

}  // namespace

void SettleWatch::Frame(int32_t time)
{
    framed_ = true;
    // The panel values are thrown away; only the state's timing is used.
    int32_t panel[PanelElementCount] = {};
    VehicleState vehicle{};
    vehicle.Time = time;
    state_.Elapse(vehicle, panel, nullptr, settings_);
    std::erase_if(pending_, [&](const Unshown& movement) {
        return movement.Movement.What == ScenarioEvent::Kind::Power ? state_.PowerFollowsAt(time)
                                                                    : state_.BrakeFollowsAt(time);
    });
}

void SettleWatch::Event(const ScenarioEvent& event, int32_t hostTime)
{
    switch (event.What) {
    case ScenarioEvent::Kind::Power: state_.SetPower(event.Value, settings_); break;
    case ScenarioEvent::Kind::Brake: state_.SetBrake(event.Value, settings_); break;
    case ScenarioEvent::Kind::Initialize:
        state_.Initialize(0);
        pending_.clear();
        return;
    default: return;
    }
    // The state has already taken the movement, so a movement of an output that is off still moves
    // the indicator.
    const std::optional<Output> output = SettlingOutput(event.What);
    if (!output || !IsPanelIndex(PanelIndexOf(settings_, *output)))
        return;  // an output that is off shows nothing, and waits for nothing
    // A newer movement replaces the pending one of its handle. Its due time is read after the set
    // call, so it is the new one.
    std::erase_if(pending_, [&](const Unshown& movement) { return movement.Movement.What == event.What; });
    pending_.push_back(
        {event, hostTime, event.What == ScenarioEvent::Kind::Power ? state_.PowerDueTime : state_.BrakeDueTime});
}

std::vector<SettleWatch::Unshown> SettleWatch::Left() const { return framed_ ? pending_ : std::vector<Unshown>(); }

std::string SettleWatch::Words(const Unshown& movement) const
{
    return std::string(movement.Movement.What == ScenarioEvent::Kind::Power ? "power " : "brake ") +
           std::to_string(movement.Movement.Value) + " at " + std::to_string(movement.At) + " would show after " +
           std::to_string(movement.ShowsAfter) + "; the last frame is at " + std::to_string(state_.LastTime);
}
