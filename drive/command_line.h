#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "report_formats.h"
#include "run_command.h"

// What veltrand-drive was asked to do: a run's options (run_command.h),
// whose time unit a check takes too, and the other commands' own.
struct Options : RunOptions {
    enum class Command { Run, Check, Install, Help, Version };
    Command What = Command::Run;
    std::string CheckPath;                       // Check: a vehicle folder, a module or a settings file
    std::optional<std::string> SimulatorFolder;  // Check of a folder: the simulator's, for its ATS.ini
    bool Fix = false;                            // Check: make every change it is sure of, then check again
    bool Choose = false;                         // Fix: then ask the author about each choice
    std::string InstallFolder;                   // Install: the vehicle folder
    bool SixtyFourBit = false;                   // Install: the 64-bit DLL
    std::optional<ReportFormat> CheckFormat;     // Check: the report's format, where named; else text
};

// The options, or what is wrong with the command line.
struct ParsedOptions {
    Options Chosen;
    std::string Problem;  // empty: the command line is good
};

// Reads the command line. One file and nothing else is a check of that file:
// what a file dropped on the program gives it, which is never a fix. --fix
// goes only with a check: --check PATH --fix, --check --fix PATH and
// --fix PATH all check PATH and fix it; so does --format. --help and
// --version win over anything else on the line, even a mistake.
ParsedOptions ParseOptions(int argc, const char* const* argv);

// The usage lines, each ending in a line end, for a mistake in the command.
std::string Usage();

// The whole help: the usage, what each command does, the options, the
// scenario's instructions and events, and the exit statuses.
void PrintHelp(std::ostream& out);
