#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "chart_model.h"
#include "frame_report.h"
#include "host_time.h"

// What a replay is asked: the module and the scenario, how to report the
// frames, and where to draw the chart. The program's command line gives it
// (command_line.h), and the workbench page its own.
struct RunOptions {
    FrameReport::Format Format = FrameReport::Format::ChangedFrames;
    TimeUnit Unit = TimeUnit::Unnamed;   // the simulator's time unit, if the author named it
    std::optional<std::string> SvgPath;  // where to draw the chart, if anywhere
    std::string ModulePath;
    std::string ScenarioPath;
    // The name to show in place of a file's path, where the author knows the
    // file by another (the workbench's editors, a file opened there).
    std::map<std::string, std::string> ShownAs;
};

// veltrand-drive MODULE SCENARIO: loads the module the way the host does,
// from the current working directory, and plays the scenario against it.
// Prints the settings the module runs with, then the report of its frames
// as they run, and, when asked, draws the chart into a file: written beside
// it under another name and put in its place only when the run succeeded,
// so that a failed run leaves no chart, not even an empty one.
//
// With progress given, it is told how far a long run has come, from 0 to 1
// (the workbench page's progress bar). With kept given, the chart of a run
// that succeeded is left there too, to be drawn again (the page draws it at
// the width of its column).
//
// Returns the exit status (exit_status.h); every failure is also a message
// on the standard error.
int RunScenario(const RunOptions& options, const std::function<void(double share)>& progress = {},
                ChartModel* kept = nullptr);
