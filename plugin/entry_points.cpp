/*
 * Defines the sixteen exported entry points over one module-wide IndicatorState. Initialize,
 * Elapse, SetPower, SetBrake and SetReverser forward to it, Elapse and the two notch setters also
 * handing it GlobalSettings. Elapse returns the handle set the indicator computes, and every other
 * entry point returns without acting.
 */
#include "entry_points.h"

#include "module_startup.h"
#include "notch_indicator.h"

namespace {

// The module's one indicator, all zero from the moment the module is loaded.
constinit IndicatorState Indicator{};

}  // namespace

extern "C" {

int32_t VELTRAND_CALL GetPluginVersion() { return PluginVersion; }

void VELTRAND_CALL Initialize(int32_t value) { Indicator.Initialize(value); }

HandleSet VELTRAND_CALL Elapse(VehicleState state, PanelArray panel, SoundArray sound)
{
    return Indicator.Elapse(state, panel, sound, GlobalSettings);
}

void VELTRAND_CALL SetPower(int32_t notch) { Indicator.SetPower(notch, GlobalSettings); }
void VELTRAND_CALL SetBrake(int32_t notch) { Indicator.SetBrake(notch, GlobalSettings); }
void VELTRAND_CALL SetReverser(int32_t position) { Indicator.SetReverser(position); }

void VELTRAND_CALL Load() {}
void VELTRAND_CALL Dispose() {}
void VELTRAND_CALL SetVehicleSpec(VehicleSpec) {}
void VELTRAND_CALL KeyDown(int32_t) {}
void VELTRAND_CALL KeyUp(int32_t) {}
void VELTRAND_CALL HornBlow(int32_t) {}
void VELTRAND_CALL DoorOpen() {}
void VELTRAND_CALL DoorClose() {}
void VELTRAND_CALL SetSignal(int32_t) {}
void VELTRAND_CALL SetBeaconData(BeaconData) {}
}
