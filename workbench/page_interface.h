#pragma once

#include <cstddef>
#include <cstdint>

// What the workbench page and its engine share: where the page lays out the
// simulator's folders in the engine's file system, the codes it passes, and
// where each value of a cab frame stands. The build writes these into the
// page as the constant PageInterface (page_interface.cpp), so that the page
// spells none of them itself.
namespace page {

// The vehicle folder, with the module in it, and the simulator's folder,
// which is the working directory.
constexpr const char* VehicleFolder = "/vehicle";
constexpr const char* SimulatorFolder = "/simulator";
constexpr const char* ModulePath = "/vehicle/Veltrand.dll";
constexpr const char* ScenarioPath = "/simulator/scenario.scn";
constexpr const char* ChartPath = "/simulator/chart.svg";

// The simulator's time unit, as the page passes it: the unit's code.
enum class UnitCode : int32_t { Unnamed = 0, Milliseconds = 1, Seconds = 2 };

// The report of a replay: the frames that changed anything, every frame, or CSV.
enum class FormatCode : int32_t { ChangedFrames = 0, AllFrames = 1, Csv = 2 };

// What a cab frame shows, in this order: the three handles as Elapse handed
// them back; for each output its element (-1: off) and what the element
// shows; the time left of the power and brake waits (0: following); and the
// settle delay.
enum class Shown : size_t {
    PowerHandle,
    BrakeHandle,
    ReverserHandle,
    PowerElement,
    PowerValue,
    BrakeElement,
    BrakeValue,
    ReverserElement,
    ReverserValue,
    PowerWait,
    BrakeWait,
    NotchLag,
    Count
};

// A folder the page opens: the vehicle's, or the simulator's, for ATS.ini.
enum class FolderCode : int32_t { Vehicle = 0, Simulator = 1 };

// An entry of a folder's listing, as the page gives it.
enum class EntryCode : int32_t { File = 0, Folder = 1 };

// What a check of the folders answers where some bytes were not at hand yet:
// the page reads the ranges veltrand_folder_wanted lists, a line "FOLDER
// ENTRY OFFSET LENGTH" each, gives them, and checks again. Any other answer
// is the exit status of the program's check.
constexpr int32_t FolderIncomplete = -1;

}  // namespace page
