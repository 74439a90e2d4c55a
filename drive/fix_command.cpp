#include "fix_command.h"

#include <algorithm>
#include <iostream>
#include <set>

#include "check_command.h"
#include "check_report.h"
#include "exit_status.h"
#include "input_file.h"
#include "install_command.h"
#include "plan_runner.h"
#include "write_plan.h"

namespace {

// A check is run again after the changes it asked for, as a rename can bring
// a file to light whose lines have sure fixes too; this bounds the rounds.
constexpr int MostFixRounds = 3;

// The most choices put to the author in one run: each finding is asked once,
// and a file has few.
constexpr int MostChoices = 64;

}  // namespace

namespace {

// Carries out a plan made of a check, and follows a file checked alone to
// its new name. Answers whether every file of the plan was made.
bool Carry(const WritePlan& plan, const PathCheck& check, std::string& checked,
           const std::function<void(const PlanStep& step)>& beforeStep, std::ostream& said)
{
    const bool made = RunPlan(plan, check.Folder, said, std::cerr, beforeStep);
    const bool alone = check.Check->OfALoneFile();
    for (const PlannedFile& file : plan.Files)
        if (alone && made && !file.Renamed.empty())
            checked = Utf8Path(PathFromUtf8(checked).parent_path() / PathFromUtf8(file.Renamed));
    return made;
}

// Puts each finding that offers choices to the chooser once, and makes the
// choice it answers. Answers whether every choice made was made whole.
bool MakeChoices(std::string& checked, const std::optional<std::string>& simulator, const MayReach& mayReach,
                 const std::function<void(const PlanStep& step)>& beforeStep, const Chooser& chooser,
                 std::ostream& said)
{
    std::set<std::string> asked;
    for (int round = 0; round < MostChoices; ++round) {
        const PathCheck check = CheckPath(checked, simulator);
        if (!check.Check || !check.View)
            return true;
        const std::vector<Finding> findings = check.Check->Findings();
        const auto next = std::find_if(findings.begin(), findings.end(), [&](const Finding& finding) {
            return !finding.Choices.empty() && !finding.Allowed && !asked.contains(FindingLine(finding));
        });
        if (next == findings.end())
            return true;
        asked.insert(FindingLine(*next));
        const std::optional<size_t> choice = chooser(*next);
        if (!choice || *choice >= next->Choices.size())
            continue;
        const FindingFix& chosen = next->Choices[*choice];
        if (chosen.Plugin) {
            if (!CarryPluginFix(check, chosen, said, beforeStep))
                return false;
            continue;
        }
        const WritePlan plan = PlanChoice(*check.Check, *check.View, *next, chosen, mayReach);
        if (!Carry(plan, check, checked, beforeStep, said))
            return false;
    }
    return true;
}

}  // namespace

int RunFix(const std::string& path, TimeUnit unit, const std::optional<std::string>& simulator,
           const MayReach& mayReach, const std::function<void(const PlanStep& step)>& beforeStep,
           const Chooser& chooser, ReportFormat format)
{
    // Where the report is for programs, the standard output holds it alone.
    std::ostream& said = format == ReportFormat::Text ? std::cout : std::cerr;
    std::string checked = path;
    bool failed = false;
    if (const PathCheck check = CheckPath(checked, simulator); check.Check)
        failed = !FinishLeftovers(check, said, beforeStep);
    for (int round = 0; round < MostFixRounds && !failed; ++round) {
        const PathCheck check = CheckPath(checked, simulator);
        if (!check.Check || !check.View)
            break;  // the check below says why
        const WritePlan plan = PlanFixes(*check.Check, *check.View, mayReach);
        failed = !Carry(plan, check, checked, beforeStep, said);
        if (plan.Files.empty())
            break;
    }
    // The sure fixes that put the plug-in in place: an older copy updated. A
    // DLL that cannot be read may be one, whose update is then not made.
    if (!failed)
        if (const PathCheck check = CheckPath(checked, simulator); check.Check) {
            failed = !NoUnreadableDlls(check);
            for (const Finding& finding : check.Check->Findings())
                if (const FindingFix* fix = SureFix(finding); fix != nullptr && fix->Plugin)
                    failed = !CarryPluginFix(check, *fix, said, beforeStep) || failed;
        }
    if (chooser && !failed)
        failed = !MakeChoices(checked, simulator, mayReach, beforeStep, chooser, said);
    const int status = RunSettingsCheck(checked, unit, simulator, format).Status;
    return failed ? ExitCannotRun : status;
}
