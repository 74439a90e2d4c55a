#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "frame_report.h"
#include "host_time.h"

// What veltrand-drive was asked to do.
struct Options {
    enum class Command { Run, Check, Help, Version };
    Command What = Command::Run;
    FrameReport::Format Format = FrameReport::Format::ChangedFrames;
    TimeUnit Unit = TimeUnit::Unnamed;           // the simulator's time unit, if the author named it
    std::string CheckPath;                       // Check: a vehicle folder, a module or a settings file
    std::optional<std::string> SimulatorFolder;  // Check of a folder: the simulator's, for its ATS.ini
    std::optional<std::string> SvgPath;          // Run: where to draw the chart
    std::string ModulePath;                      // Run
    std::string ScenarioPath;                    // Run
};

// The options, or what is wrong with the command line.
struct ParsedOptions {
    Options Chosen;
    std::string Problem;  // empty: the command line is good
};

// One file and nothing else is a check of that file: what a file dropped on
// the program gives it.
ParsedOptions ParseOptions(int argc, const char* const* argv);

// The two usage lines, and the whole help.
extern const char* const Usage;
void PrintHelp(std::ostream& out);
