#pragma once

#include <filesystem>
#include <functional>
#include <ostream>

#include "write_plan.h"

// Carries out a write plan (write_plan.h) in a folder on the disk, through
// platform/: each file's steps in order, and where one fails, the undo of
// each step made, newest first. Prints each file's outcome in the plan's
// words: what was made, and what the plan leaves alone, to out; what failed
// to errors, after the program's name. beforeStep, where given, runs before each step (for the tests,
// which change files there). Answers whether every file of the plan was
// made (a file the plan leaves alone is no failure: the check after says
// what is left).
bool RunPlan(const WritePlan& plan, const std::filesystem::path& folder, std::ostream& out, std::ostream& errors,
             const std::function<void(const PlanStep&)>& beforeStep = {});
