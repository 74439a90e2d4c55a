#pragma once

#include <functional>
#include <ostream>
#include <string>

#include "check_command.h"
#include "host_time.h"
#include "write_plan.h"

// Installing and updating the plug-in in a vehicle folder, from the package
// the program came in (release_package.h), as the write plans of
// plugin_install.h carried out by the plan runner.

// Makes a fix that puts the plug-in in place (a PluginFix) in the folder
// of check: with the release's DLL of the fix's width, where the package
// holds it undamaged; where it does not, says why on the error output and
// changes nothing. Prints what was made, or what failed, as RunPlan does.
// Answers whether it was made (a DLL the plan leaves alone, such as a newer
// one, is no failure); a fix of another kind makes nothing and answers true.
bool CarryPluginFix(const PathCheck& check, const FindingFix& fix, std::ostream& said,
                    const std::function<void(const PlanStep&)>& beforeStep = {});

// Finishes or undoes what a run that was stopped midway left in the folder
// of check (leftovers.h), saying what it did as RunPlan does. Answers
// whether every such file was finished or undone.
bool FinishLeftovers(const PathCheck& check, std::ostream& said,
                     const std::function<void(const PlanStep&)>& beforeStep = {});

// Says on the error output, for each DLL of check's folder that cannot be
// read, that the plug-in is neither installed beside it nor updated, since
// it may be an older copy of it. Answers whether there was none.
bool NoUnreadableDlls(const PathCheck& check);

// veltrand-drive --install [--64] FOLDER: where a run before was stopped
// midway, first finishes or undoes what it left; where FOLDER holds no Veltrand
// plug-in, writes the package's DLL of that width (32 or 64) there as
// Veltrand.dll, and Veltrand.ini beside it with every output off (one that is
// there already is kept), then says what is left to the author; where it
// holds an older Veltrand, updates it as the fix does; where it holds one as
// new or newer, says so and changes nothing. Then checks the folder as it
// stands on the disk. Answers that check's exit status, or ExitCannotRun
// where nothing could be installed, or an update failed (a damaged package,
// a name taken, a DLL held open, a folder that cannot be written, a DLL
// that cannot be read), which leaves the folder as it was and says why.
int RunInstall(const std::string& folder, int bits, TimeUnit unit);
