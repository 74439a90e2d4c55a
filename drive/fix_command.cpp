#include "fix_command.h"

#include <iostream>

#include "check_command.h"
#include "exit_status.h"
#include "input_file.h"
#include "plan_runner.h"
#include "write_plan.h"

namespace {

// A check is run again after the changes it asked for, as a rename can bring
// a file to light whose lines have sure fixes too; this bounds the rounds.
constexpr int MostFixRounds = 3;

}  // namespace

int RunFix(const std::string& path, TimeUnit unit, const std::optional<std::string>& simulator,
           const MayReach& mayReach, const std::function<void(const PlanStep& step)>& beforeStep)
{
    std::string checked = path;
    bool failed = false;
    for (int round = 0; round < MostFixRounds && !failed; ++round) {
        const PathCheck check = CheckPath(checked, simulator);
        if (!check.Check || !check.View)
            break;  // the check below says why
        const WritePlan plan = PlanFixes(*check.Check, *check.View, mayReach);
        failed = !RunPlan(plan, check.Folder, std::cout, std::cerr, beforeStep);
        // A file checked alone is checked again under its new name.
        const bool alone = check.Check->Plugins.size() == 1 && check.Check->Plugins[0].Name.empty();
        for (const PlannedFile& file : plan.Files)
            if (alone && !file.Renamed.empty() && !failed)
                checked = Utf8Path(PathFromUtf8(checked).parent_path() / PathFromUtf8(file.Renamed));
        if (plan.Files.empty())
            break;
    }
    const int status = RunSettingsCheck(checked, unit, simulator).Status;
    return failed ? ExitCannotRun : status;
}
