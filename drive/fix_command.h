#pragma once

#include <functional>
#include <optional>
#include <string>

#include "host_time.h"
#include "report_formats.h"
#include "write_plan.h"

// veltrand-drive --check PATH --fix, for vehicle authors: makes every change
// the check of PATH is sure of, in the author's own files, as one write plan
// (write_plan.h) for each round of the check: every settings file the check
// read in PATH's folder, fixed, its old file kept beside it under a name the
// plug-in never reads, and the sure renames, each to a free name. Nothing is
// changed that changed since the check read it, and nothing outside that
// folder. Prints each change as PATH:LINE: fixed: WHAT and each file left
// alone with why, then the check of PATH as it now stands (under its new
// name, where a file checked alone was renamed), in format; where that is
// not text, the lines of the fix go to the error output, so that the
// standard output holds the report alone. Answers that check's exit
// status, or ExitCannotRun where a change could not be made, which leaves
// that file as it was and says why. A file outside the folder (where a link
// leads) or with other names (hard links) is left alone and said, unless
// mayReach, where given, brings the author's word for it. beforeStep, where
// given, runs before each step of a plan (for the tests, which change files
// there).
// Then the sure fixes that put the plug-in in place: each older Veltrand of
// the folder updated to the package's, and a copy of the other width than
// the simulator's programs replaced by the package's of theirs
// (install_command.h).
// Then, where chooser is given (--choose), each finding that offers choices
// is put to it in turn, and the choice it answers (an index into the
// finding's choices, ChoicesOf in finding.h; nothing: leave it) is made the
// same way. The check's text is in the words of where it is read (where).
// Where PATH is a library (library_command.h), each of its vehicle folders
// is fixed so, one after another, by plans of its own, and each said as it
// then stands; then the library's check, and which folders could not be
// fixed (ExitCannotRun where one could not), in format.
using Chooser = std::function<std::optional<size_t>(const Finding& finding)>;
int RunFix(const std::string& path, TimeUnit unit, const std::optional<std::string>& simulator,
           const MayReach& mayReach = {}, const std::function<void(const PlanStep& step)>& beforeStep = {},
           const Chooser& chooser = {}, ReportFormat format = ReportFormat::Text, ReadIn where = ReadIn::CommandPrompt);

// The choices alone, for an author in the program's own window who has
// declined the sure fixes: where a run before was stopped midway, first
// finishes or undoes what it left; then puts each finding of path that
// offers choices to chooser in turn and makes the choice it answers, as
// RunFix does; then checks path as it stands, in the window's words.
// Answers as RunFix does.
int RunChoices(const std::string& path, TimeUnit unit, const std::optional<std::string>& simulator,
               const MayReach& mayReach, const Chooser& chooser);
