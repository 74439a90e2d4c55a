#pragma once

// The sixteen entry points of the host's plug-in convention, the one list of
// them: each as X(result, name, parameters), in the order the
// host's convention lists them. The declarations, the host's lookup, the
// record of them a host holds and the WebAssembly build's table of linked
// entry points are all made from it; the build takes the Linux export list
// from it, and a test holds Veltrand.def and every built module's export
// table against it. Keep one entry to a line: the build reads the names from
// the lines that begin with "X(".
#define VELTRAND_ENTRY_POINTS(X)                                                                                       \
    X(int32_t, GetPluginVersion, ())                                                                                   \
    X(void, SetVehicleSpec, (VehicleSpec vehicle))                                                                     \
    X(void, Initialize, (int32_t value))                                                                               \
    X(HandleSet, Elapse, (VehicleState state, PanelArray panel, SoundArray sound))                                     \
    X(void, SetPower, (int32_t notch))                                                                                 \
    X(void, SetBrake, (int32_t notch))                                                                                 \
    X(void, SetReverser, (int32_t position))                                                                           \
    X(void, KeyDown, (int32_t key))                                                                                    \
    X(void, KeyUp, (int32_t key))                                                                                      \
    X(void, HornBlow, (int32_t horn))                                                                                  \
    X(void, SetSignal, (int32_t signal))                                                                               \
    X(void, SetBeaconData, (BeaconData beacon))                                                                        \
    X(void, DoorOpen, ())                                                                                              \
    X(void, DoorClose, ())                                                                                             \
    X(void, Load, ())                                                                                                  \
    X(void, Dispose, ())

// The entry points' names, in the list's order, and how many there are.
#define VELTRAND_ENTRY_POINT_NAME(result, name, parameters) #name,
constexpr const char* EntryPointNames[] = {VELTRAND_ENTRY_POINTS(VELTRAND_ENTRY_POINT_NAME)};
#undef VELTRAND_ENTRY_POINT_NAME
constexpr int EntryPointCount = static_cast<int>(sizeof EntryPointNames / sizeof EntryPointNames[0]);
