#pragma once

#include <exception>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "exit_status.h"
#include "frame_report.h"
#include "host_time.h"
#include "vehicle_folder.h"
#include "write_plan.h"

// What the engine's parts share: the commands (engine_commands.cpp), the
// folders (engine_folder.cpp), the cab (engine_cab.cpp), the saves
// (engine_plan.cpp), install and update (engine_install.cpp) and the library
// (engine_library.cpp). The page
// lays out a vehicle folder and the simulator's folder in the in-memory file
// system of a WebAssembly instance, as the simulator has them on disk, then
// calls the functions each part marks EMSCRIPTEN_KEEPALIVE.

// Puts the stand-in for the linked-in module where the loader looks for it.
void PlaceTheModule();

// The unit and the report format of the page's codes (page_interface.h).
TimeUnit UnitFrom(int unit);
FrameReport::Format FormatFrom(int format);

// Runs a command as the program does: a failure the command does not
// foresee is a message and the program's status, never an abort.
template <typename Command>
int Guarded(const Command& command)
{
    PlaceTheModule();
    try {
        const int status = command();
        std::cout.flush();
        return status;
    } catch (const std::exception& failure) {
        std::cerr << "veltrand-drive: " << failure.what() << "\n";
        return ExitCannotRun;
    }
}

// Prints a finished check as the program does and keeps it for the page to
// draw; editorPath: the settings file the editor holds, as the check names
// it. Answers the program's exit status.
int KeepCheck(const FolderCheck& check, TimeUnit unit, const std::string& editorPath);

// The checker the page's checks are made by: this workbench, with the
// version of the release's DLLs it carries (engine_install.cpp), so that a
// folder is offered an install or an update of them.
Checker PageChecker();

// Keeps a complete check of the vehicle folder, for what the page offers
// there (veltrand_install_offer).
void KeepVehicleCheck(const FolderCheck& check);

// Holds a write plan for the page to carry out (engine_plan.cpp): answers
// it as JSON, as veltrand_save_plan does.
const char* HoldPlan(WritePlan plan);

// The names of a listing the page gives, one a line.
std::vector<std::string> NamesIn(std::string_view text);
