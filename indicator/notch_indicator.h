#pragma once

#include <cstdint>

#include "host_records.h"
#include "indicator_settings.h"
#include "panel_outputs.h"

// The notch indicator: remembers the handle positions the host reports and,
// on every frame, writes three numbers into the host's panel array at the
// elements the settings name (see panel_outputs.h):
//   - the shown power number: the power notch plus HoldingSpeedNotchCount,
//   - the shown brake number: the brake notch,
//   - the reverser position plus one.
//
// The settle rule: a notch movement stamps its due time as the time of the
// latest frame plus NotchLag, and the shown number follows its handle only at
// frames whose time is greater than the due time; a further movement
// restarts the wait. Initialize sets both due times to 0, which releases the
// shown numbers at the next frame whose time is above 0. A clock that goes
// back keeps the old number until it passes the due time again. The
// reverser number follows at once.
//
// The settings are read afresh at every call, so a reload takes effect at the
// next call. All sums wrap in two's complement; comparisons are signed. No
// operation allocates, touches a file or calls the platform. The operations
// are defined here, inline, so that an entry point compiles to the rule itself
// rather than to a call into another library.
struct IndicatorState {
    int32_t LastTime = 0;          // Time of the latest Elapse
    int32_t PowerNotch = 0;        // latest power notch
    int32_t BrakeNotch = 0;        // latest brake notch
    int32_t ReverserPosition = 0;  // latest reverser position
    int32_t PowerDueTime = 0;      // ShownPower follows PowerNotch at frames later than this
    int32_t BrakeDueTime = 0;      // ShownBrake follows BrakeNotch at frames later than this
    int32_t ShownPower = 0;        // power number last computed for the panel
    int32_t ShownBrake = 0;        // brake number last computed for the panel

    // Stores the notch and stamps its due time as LastTime + NotchLag.
    void SetPower(int32_t notch, const IndicatorSettings& settings);
    void SetBrake(int32_t notch, const IndicatorSettings& settings);

    // Stores the position; the reverser number is never delayed.
    void SetReverser(int32_t position);

    // Clears both due times. The argument is ignored; notches, shown numbers
    // and LastTime keep their values.
    void Initialize(int32_t ignored);

    // Whether the shown power (brake) number follows its handle at a frame at
    // this host time.
    bool PowerFollowsAt(int32_t time) const { return PowerDueTime < time; }
    bool BrakeFollowsAt(int32_t time) const { return BrakeDueTime < time; }

    // The per-frame step: records the frame's time, updates the shown numbers
    // that follow their handles, writes the enabled outputs in the order of
    // PanelOutputs (so with equal indices the later one wins) and hands the
    // handle positions back unchanged. The sound array is never touched; the
    // panel array is touched only when an output is enabled.
    HandleSet Elapse(const VehicleState& state, PanelArray panel, SoundArray sound, const IndicatorSettings& settings);
};

inline void IndicatorState::SetPower(int32_t notch, const IndicatorSettings& settings)
{
    PowerNotch = notch;
    PowerDueTime = WrappingAdd(LastTime, ReadSetting(settings.NotchLag));
}

inline void IndicatorState::SetBrake(int32_t notch, const IndicatorSettings& settings)
{
    BrakeNotch = notch;
    BrakeDueTime = WrappingAdd(LastTime, ReadSetting(settings.NotchLag));
}

inline void IndicatorState::SetReverser(int32_t position) { ReverserPosition = position; }

inline void IndicatorState::Initialize(int32_t)
{
    PowerDueTime = 0;
    BrakeDueTime = 0;
}

inline HandleSet IndicatorState::Elapse(const VehicleState& state, PanelArray panel, SoundArray,
                                        const IndicatorSettings& settings)
{
    LastTime = state.Time;
    const HandleSet handles{BrakeNotch, PowerNotch, ReverserPosition, 0};

    // Chosen rather than branched to, so that a frame runs one straight line:
    // a jump on every frame cost a host more than the two stores it saves.
    const int32_t power = WrappingAdd(PowerNotch, PanelOffsetOf(settings, Output::Power));
    ShownPower = PowerFollowsAt(LastTime) ? power : ShownPower;
    ShownBrake = BrakeFollowsAt(LastTime) ? BrakeNotch : ShownBrake;

    // Each index is read once, so a reload on another thread cannot make an
    // index check and its write disagree.
    const int32_t shown[OutputCount] = {ShownPower, ShownBrake,
                                        WrappingAdd(ReverserPosition, PanelOffsetOf(settings, Output::Reverser))};
    // Unrolled, the table of outputs folds away: each output's setting is
    // read straight from its field.
#pragma GCC unroll 3
    for (const PanelOutput& output : PanelOutputs)
        if (const int32_t index = PanelIndexOf(settings, output.Which); IsPanelIndex(index))
            // The host supplies a panel array wherever an output is on.
            panel[index] = shown[static_cast<size_t>(output.Which)];  // NOLINT(clang-analyzer-core.NullDereference)
    return handles;
}
