#include "fix_command.h"

#include <algorithm>
#include <iostream>
#include <set>
#include <variant>

#include "check_command.h"
#include "check_report.h"
#include "exit_status.h"
#include "finding_words.h"
#include "input_file.h"
#include "install_command.h"
#include "library_command.h"
#include "module_file.h"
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

// The check of path that a fix plans from. Where it cannot be made, or a
// file it needs could not be read (a plan made without it would judge the
// folder by what is missing), says why on the error output, and answers
// nothing: the fix stops there, and the check after it says what is left.
std::optional<PathCheck> CheckToFix(const std::string& path, const std::optional<std::string>& simulator)
{
    PathCheck check = CheckPath(path, simulator);
    if (!check.Check || !check.View) {
        if (!check.Problem.empty())
            std::cerr << "veltrand-drive: cannot fix " << path << ": " << check.Problem << "\n";
        return std::nullopt;
    }
    bool unread = !check.View->Unlisted.empty();
    if (unread)
        std::cerr << "veltrand-drive: cannot fix " << path << ": its folder cannot be listed (" << check.View->Unlisted
                  << ")\n";
    for (const Finding& finding : check.Check->Findings())
        if (finding.Code == FindingCode::Unreadable || finding.Code == FindingCode::UnreadableDll) {
            std::cerr << "veltrand-drive: cannot fix " << path << ": " << PlaceOf(finding) << ": " << finding.Text
                      << "\n";
            unread = true;
        }
    if (unread)
        return std::nullopt;
    return check;
}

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
        const std::optional<PathCheck> checking = CheckToFix(checked, simulator);
        if (!checking)
            return false;
        const PathCheck& check = *checking;
        const std::vector<Finding> findings = check.Check->Findings();
        const auto next = std::find_if(findings.begin(), findings.end(), [&](const Finding& finding) {
            return !ChoicesOf(finding).empty() && !asked.contains(FindingLine(finding));
        });
        if (next == findings.end())
            return true;
        asked.insert(FindingLine(*next));
        const std::vector<const FindingFix*> choices = ChoicesOf(*next);
        const std::optional<size_t> choice = chooser(*next);
        if (!choice || *choice >= choices.size())
            continue;
        const FindingFix& chosen = *choices[*choice];
        if (std::holds_alternative<PluginFix>(chosen.Does)) {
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

namespace {

// Makes every fix of the path's check the author asked for (the sure ones,
// then the updates, then the choices where chooser is given), saying each;
// answers whether any could not be made. Where the first check fails, says
// nothing and answers first's problem through first.
bool FixPath(std::string& checked, const PathCheck& first, const std::optional<std::string>& simulator,
             const MayReach& mayReach, const std::function<void(const PlanStep& step)>& beforeStep,
             const Chooser& chooser, std::ostream& said)
{
    bool failed = !FinishLeftovers(first, said, beforeStep);
    for (int round = 0; round < MostFixRounds && !failed; ++round) {
        const std::optional<PathCheck> check = CheckToFix(checked, simulator);
        if (!check)
            return true;
        const WritePlan plan = PlanFixes(*check->Check, *check->View, mayReach);
        failed = !Carry(plan, *check, checked, beforeStep, said);
        if (plan.Files.empty())
            break;
    }
    // The sure fixes that put the plug-in in place: an older copy updated. A
    // DLL that cannot be read may be one, whose update is then not made: the
    // check to fix from says so, and stops.
    if (!failed) {
        const std::optional<PathCheck> check = CheckToFix(checked, simulator);
        failed = !check;
        if (check)
            for (const Finding& finding : check->Check->Findings())
                if (const FindingFix* fix = SureFix(finding);
                    fix != nullptr && std::holds_alternative<PluginFix>(fix->Does))
                    failed = !CarryPluginFix(*check, *fix, said, beforeStep) || failed;
    }
    if (chooser && !failed)
        failed = !MakeChoices(checked, simulator, mayReach, beforeStep, chooser, said);
    return failed;
}

// The library as it now stands, from a check of its own folder made anew,
// which may fail as any read may; then which folders could not be fixed.
// Answers the exit status of the library's fix.
int SayLibraryFixed(const std::string& path, const std::vector<std::string>& unfixed, TimeUnit unit,
                    ReportFormat format, std::ostream& said)
{
    const PathCheck again = CheckPath(path, std::nullopt);
    const std::optional<LibraryWalk> now = again.Check ? WalkLibrary(path, again) : std::nullopt;
    if (!now) {
        said << "veltrand-drive: cannot check " << path << " again after the fixes";
        said << (again.Problem.empty() ? std::string() : ": " + again.Problem) << "\n";
    }
    const std::optional<int> status = now ? std::optional(PrintLibrary(*now, format, unit)) : std::nullopt;
    if (!unfixed.empty()) {
        said << "Not every fix could be made in " << finding_words::Listed(unfixed)
             << ", as said above; what was made elsewhere stands.\n";
        return ExitCannotRun;
    }
    said << "Every sure fix was made in each vehicle folder that holds Veltrand.\n";
    return status.value_or(ExitCannotRun);
}

// --check LIBRARY --fix: each vehicle folder's fixes, one folder after
// another, each by its own plans, so that one that fails changes nothing
// there and stops nothing else; then the library's check as it now stands,
// and which folders could not be fixed. A folder the walk could not list is
// one of those, said as the walk said it. A vehicle folder without the
// plug-in gets what a run stopped midway left there finished or undone, and
// with chooser, the offer to install.
int FixLibrary(const std::string& path, const LibraryWalk& walk, TimeUnit unit, const MayReach& mayReach,
               const std::function<void(const PlanStep& step)>& beforeStep, const Chooser& chooser, ReportFormat format,
               ReadIn where)
{
    std::ostream& said = format == ReportFormat::Text ? std::cout : std::cerr;
    std::vector<std::string> unfixed;
    std::vector<std::string> vehicles;
    for (const LibraryLine& line : walk.Lines()) {
        if (line.What == LibraryLine::Kind::NotWalked) {
            said << LibraryLineText(line, walk.By()) << "; nothing there was fixed\n";
            unfixed.push_back(line.Path);
        } else if (line.What != LibraryLine::Kind::Link && (vehicles.empty() || vehicles.back() != line.Path)) {
            // A folder without the plug-in too: a run stopped midway may have
            // left its update there, which this run finishes or undoes.
            vehicles.push_back(line.Path);
        }
    }
    for (std::string vehicle : vehicles) {
        const std::string shown = vehicle;
        const PathCheck first = CheckPath(vehicle, std::nullopt);
        if (!first.Check || !first.View) {
            said << "veltrand-drive: cannot fix " << vehicle << ": " << first.Problem << "; nothing was changed\n";
            unfixed.push_back(shown);
        } else if (FixPath(vehicle, first, std::nullopt, mayReach, beforeStep, chooser, said)) {
            unfixed.push_back(shown);
        }
        // The vehicle as it now stands: the files read and what is left to
        // do, without the values, which its own check gives.
        if (const PathCheck now = CheckPath(vehicle, std::nullopt); now.Check && !now.Check->Plugins.empty()) {
            Report report = ReportOf(*now.Check, unit, where);
            for (ReportSection& section : report.Sections)
                section.Values.clear();
            WriteReport(report, said);
            said << "\n";
        }
    }
    return SayLibraryFixed(path, unfixed, unit, format, said);
}

}  // namespace

int RunFix(const std::string& path, TimeUnit unit, const std::optional<std::string>& simulator,
           const MayReach& mayReach, const std::function<void(const PlanStep& step)>& beforeStep,
           const Chooser& chooser, ReportFormat format, ReadIn where)
{
    // Where the report is for programs, the standard output holds it alone.
    std::ostream& said = format == ReportFormat::Text ? std::cout : std::cerr;
    std::string checked = path;
    // Nothing to fix where nothing can be checked: the check below says why.
    const PathCheck first = CheckPath(checked, simulator);
    if (!simulator && first.Check && first.Check->Plugins.empty())
        if (const std::optional<LibraryWalk> library = WalkLibrary(path, first))
            return FixLibrary(path, *library, unit, mayReach, beforeStep, chooser, format, where);
    const bool fixable = first.Check && first.View;
    const bool failed = fixable && FixPath(checked, first, simulator, mayReach, beforeStep, chooser, said);
    const int status = RunSettingsCheck(checked, unit, simulator, format, where).Status;
    // A first check of a path that is there, which failed (a read that
    // failed once): the fix was not tried, and the reason is said. (Of a
    // path that is not there, the check says all.)
    if (!fixable && !first.Problem.empty() && KindOf(PathFromUtf8(path)).What != FileKind::Missing) {
        std::cerr << "veltrand-drive: cannot fix " << path << ": " << first.Problem << "; nothing was changed\n";
        return ExitCannotRun;
    }
    return failed ? ExitCannotRun : status;
}

int RunChoices(const std::string& path, TimeUnit unit, const std::optional<std::string>& simulator,
               const MayReach& mayReach, const Chooser& chooser)
{
    std::string checked = path;
    const PathCheck first = CheckPath(checked, simulator);
    const bool fixable = first.Check && first.View;
    bool failed = fixable && !FinishLeftovers(first, std::cout);
    if (fixable && !failed)
        failed = !MakeChoices(checked, simulator, mayReach, {}, chooser, std::cout);
    std::cout << "\n";
    const int status = RunSettingsCheck(checked, unit, simulator, ReportFormat::Text, ReadIn::Window).Status;
    return failed ? ExitCannotRun : status;
}
