#pragma once

#include <functional>

#include "chart_model.h"
#include "command_line.h"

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
int RunScenario(const Options& options, const std::function<void(double share)>& progress = {},
                ChartModel* kept = nullptr);
