#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>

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

// The guide for vehicle authors, beside the page in the package
// (scripts/make-package.py): the page links each finding's code to its row
// there (GuideAnchorPrefix, finding.h).
constexpr const char* GuideFile = "README.html";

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

// The names the page knows each value of a cab frame by.
struct ShownName {
    Shown Value;
    const char* Name;
};

constexpr ShownName ShownNames[] = {
    {Shown::PowerHandle, "powerHandle"},       {Shown::BrakeHandle, "brakeHandle"},
    {Shown::ReverserHandle, "reverserHandle"}, {Shown::PowerElement, "powerElement"},
    {Shown::PowerValue, "powerValue"},         {Shown::BrakeElement, "brakeElement"},
    {Shown::BrakeValue, "brakeValue"},         {Shown::ReverserElement, "reverserElement"},
    {Shown::ReverserValue, "reverserValue"},   {Shown::PowerWait, "powerWait"},
    {Shown::BrakeWait, "brakeWait"},           {Shown::NotchLag, "notchLag"},
};
static_assert(std::size(ShownNames) == static_cast<size_t>(Shown::Count), "every value of a frame has its name");

// A folder the page opens: the vehicle's, or the simulator's, for ATS.ini.
enum class FolderCode : int32_t { Vehicle = 0, Simulator = 1 };

// An entry of a folder's listing, as the page gives it.
enum class EntryCode : int32_t { File = 0, Folder = 1 };

// What a check of the folders answers where some bytes were not at hand yet:
// the page reads what veltrand_folder_wanted lists, gives it, and checks
// again. Any other answer is the exit status of the program's check.
constexpr int32_t FolderIncomplete = -1;

// A row of what a check still needs, as veltrand_folder_wanted lists them.
enum class WantedField : size_t { Folder, Entry, Offset, Length, Count };
// The offset of a row that asks for the file's size, not for its bytes.
constexpr double WantsSize = -1;

// A file's size, where the listing leaves it out.
constexpr double SizeLeftOut = -1;
// The count of bytes that gives a folder's own file back to the check in
// place of the editor's text.
constexpr int32_t NoEdit = -1;
// An entry the check did not read.
constexpr int32_t NoEntry = -1;

// The steps of a write plan (check/writes/write_plan.h) that the page carries out
// for Save into the folder, by the names the engine's plan gives them, in
// the order of PlanStep::Action.
enum class PlanAction : size_t { Expect, WriteNew, Rename, Replace, MoveOver, Remove, Count };
constexpr const char* PlanActionNames[] = {"expect", "writeNew", "rename", "replace", "moveOver", "remove"};
static_assert(std::size(PlanActionNames) == static_cast<size_t>(PlanAction::Count), "every step has its name");
// The step the page names where none failed: every step, or every undo, was made.
constexpr int32_t NoStep = -1;
// The count of bytes of a file that was not there.
constexpr int32_t NoFile = -1;

// The widths of the plug-in's DLLs the page carries: the usual one, which
// the page offers first, and the other.
constexpr int32_t UsualWidth = 32;
constexpr int32_t OtherWidth = 64;

// The fix the page asks for: a finding's index in the last check's report,
// with the fix's index among its fixes (FixesOf, finding.h), or this as the
// finding's, for every sure fix of the editor's file.
constexpr int32_t FixAll = -1;

// The longest span of the live chart the page may ask for: the engine takes
// it as a 32-bit number.
constexpr int32_t LongestSpan = std::numeric_limits<int32_t>::max();

}  // namespace page
