// The workbench page's way into the module and the tools: the page lays out
// a vehicle folder and the simulator's folder in the in-memory file system
// of a fresh WebAssembly instance, as the simulator has them on disk, then
// calls one of these. Each prints what veltrand-drive prints for the same
// files and answers its exit status.

#include <exception>
#include <fstream>
#include <iostream>
#include <string>

#include "check_command.h"
#include "command_line.h"
#include "exit_status.h"
#include "run_command.h"

namespace {

// Where the page puts the module, its settings and the run's chart.
constexpr const char* ModulePath = "/vehicle/Veltrand.dll";
constexpr const char* ScenarioPath = "/simulator/scenario.scn";
constexpr const char* ChartPath = "/simulator/chart.svg";

// The module is linked in; a file that starts as a Windows DLL does stands
// for it in the vehicle folder, where the loader looks for it.
void PlaceTheModule()
{
    std::string header(0x48, '\0');
    header.replace(0, 2, "MZ");
    header[0x3C] = 0x40;  // where the PE header starts
    header.replace(0x40, 4, std::string("PE\0\0", 4));
    header[0x44] = 0x4C;  // machine: 32-bit x86
    header[0x45] = 0x01;
    std::ofstream(ModulePath, std::ios::binary) << header;
}

int Guarded(int (*command)(TimeUnit), TimeUnit unit)
{
    PlaceTheModule();
    try {
        const int status = command(unit);
        std::cout.flush();
        return status;
    } catch (const std::exception& failure) {
        std::cerr << "veltrand-drive: " << failure.what() << "\n";
        return ExitCannotRun;
    }
}

TimeUnit UnitFrom(int unit)
{
    return unit == 1 ? TimeUnit::Milliseconds : unit == 2 ? TimeUnit::Seconds : TimeUnit::Unnamed;
}

}  // namespace

extern "C" {

// veltrand-drive --check /vehicle/Veltrand.dll, from /simulator. unit: 0
// unnamed, 1 milliseconds, 2 seconds.
int veltrand_check(int unit)
{
    return Guarded([](TimeUnit u) { return RunSettingsCheck(ModulePath, u); }, UnitFrom(unit));
}

// veltrand-drive --svg /simulator/chart.svg /vehicle/Veltrand.dll
// /simulator/scenario.scn, from /simulator; format: 0 changed frames, 1
// every frame, 2 CSV.
int veltrand_replay(int format, int unit)
{
    static int chosenFormat = 0;
    chosenFormat = format;
    return Guarded(
        [](TimeUnit u) {
            Options options;
            options.Format = chosenFormat == 1   ? FrameReport::Format::AllFrames
                             : chosenFormat == 2 ? FrameReport::Format::Csv
                                                 : FrameReport::Format::ChangedFrames;
            options.Unit = u;
            options.ModulePath = ModulePath;
            options.ScenarioPath = ScenarioPath;
            options.SvgPath = ChartPath;
            return RunScenario(options);
        },
        UnitFrom(unit));
}

}  // extern "C"
