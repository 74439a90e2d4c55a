/*
 * Defines IndicatorState's operations. SetPower and SetBrake store a notch and stamp its due time
 * from the latest frame's time. Elapse records each frame's time and lets a shown number catch up
 * once that time passes the due time. It then writes the numbers at the panel elements the
 * settings name.
 */
#include "notch_indicator.h"

#include "panel_outputs.h"

void IndicatorState::SetPower(int32_t notch, const IndicatorSettings& settings)
{
    PowerNotch = notch;
    // LastTime is the time of the latest Elapse, so the lag counts from the last frame, not from
    // the moment of the call.
    PowerDueTime = WrappingAdd(LastTime, ReadSetting(settings.NotchLag));
}

void IndicatorState::SetBrake(int32_t notch, const IndicatorSettings& settings)
{
    BrakeNotch = notch;
    BrakeDueTime = WrappingAdd(LastTime, ReadSetting(settings.NotchLag));
}

void IndicatorState::SetReverser(int32_t position) { ReverserPosition = position; }

void IndicatorState::Initialize(int32_t)
{
    PowerDueTime = 0;
    BrakeDueTime = 0;
}

HandleSet IndicatorState::Elapse(const VehicleState& state, PanelArray panel, SoundArray,
                                 const IndicatorSettings& settings)
{
    LastTime = state.Time;
    const HandleSet handles{BrakeNotch, PowerNotch, ReverserPosition, 0};

    // With NotchLag 200 and a move stamped at LastTime 1000, the due time is 1200; a frame at 1200
    // keeps the old number, and one at 1201 shows the new notch.
    if (PowerFollowsAt(LastTime))
        ShownPower = WrappingAdd(PowerNotch, PanelOffsetOf(settings, Output::Power));
    if (BrakeFollowsAt(LastTime))
        ShownBrake = BrakeNotch;

    // Each index is read once, so a reload on another thread cannot make an
    // index check and its write disagree.
    const int32_t shown[OutputCount] = {ShownPower, ShownBrake,
                                        WrappingAdd(ReverserPosition, PanelOffsetOf(settings, Output::Reverser))};
    for (const PanelOutput& output : PanelOutputs)
        if (const int32_t index = PanelIndexOf(settings, output.Which); IsPanelIndex(index))
            panel[index] = shown[static_cast<size_t>(output.Which)];
    return handles;
}
