#include "plan_runner.h"

#include <algorithm>
#include <system_error>

#include "disk_names.h"
#include "files.h"
#include "input_file.h"
#include "names.h"

namespace fs = std::filesystem;

namespace {

using Action = PlanStep::Action;

// Whether a name is taken in its folder as Windows compares names, whatever
// their letter case: the system here may tell "Veltrand.ini" and
// "VELTRAND.INI" apart, the simulator's does not.
bool TakenAsWindowsSees(const fs::path& path)
{
    std::error_code error;
    if (fs::symlink_status(platform::SystemPath(path), error).type() != fs::file_type::not_found)
        return true;
    const std::string name = Utf8Path(path.filename());
    const platform::FolderNames listed = platform::ListFolder(path.parent_path());
    return std::any_of(listed.Names.begin(), listed.Names.end(),
                       [&](const fs::path& other) { return profile::SameName(Utf8Path(other.filename()), name); });
}

constexpr const char* TakenProblem = "a file of that name is there already";

// Makes one step; answers the system's problem, if any.
std::string Make(const PlanStep& step, const fs::path& folder, bool& failed)
{
    const fs::path path = folder / PathFromUtf8(step.Name);
    const fs::path to = folder / PathFromUtf8(step.To);
    failed = true;
    switch (step.What) {
    case Action::Expect: {
        const platform::WholeFile now = platform::ReadWholeFile(path, UINT64_MAX);
        if (step.Absent) {
            failed = !now.Missing || TakenAsWindowsSees(path);
            return {};
        }
        if (!now.Bytes)
            return now.Problem;
        failed = step.Bytes && *now.Bytes != *step.Bytes;
        return {};
    }
    case Action::WriteNew:
        if (TakenAsWindowsSees(path))
            return TakenProblem;
        break;
    case Action::Rename:
        if (TakenAsWindowsSees(to))
            return TakenProblem;
        break;
    case Action::Replace:
        if (TakenAsWindowsSees(folder / PathFromUtf8(step.Backup)))
            return TakenProblem;
        break;
    case Action::MoveOver:
    case Action::Remove: break;
    }
    std::string problem;
    switch (step.What) {
    case Action::Expect: break;
    case Action::WriteNew: problem = platform::WriteNewFile(path, step.Bytes.value_or("")); break;
    case Action::Rename: problem = platform::RenameToFreeName(path, to); break;
    case Action::Replace: problem = platform::ReplaceKeepingBackup(path, to, folder / PathFromUtf8(step.Backup)); break;
    case Action::MoveOver: problem = platform::MoveOver(path, to); break;
    case Action::Remove: problem = platform::RemoveCreated(path); break;
    }
    failed = !problem.empty();
    return problem;
}

// Makes a file's steps in order; where one fails, puts the steps made
// before it back, newest first.
FileOutcome RunFile(const PlannedFile& file, const fs::path& folder,
                    const std::function<void(const PlanStep&)>& beforeStep)
{
    FileOutcome outcome;
    size_t made = 0;
    for (; made < file.Steps.size() && !outcome.FailedStep; ++made) {
        if (beforeStep)
            beforeStep(file.Steps[made]);
        bool failed = false;
        std::string problem = Make(file.Steps[made], folder, failed);
        if (failed) {
            outcome.FailedStep = made;
            outcome.Problem = std::move(problem);
        }
    }
    if (!outcome.FailedStep)
        return outcome;
    for (size_t step = *outcome.FailedStep; step-- > 0;)
        for (const PlanStep& undo : file.Steps[step].Undo) {
            bool failed = false;
            std::string problem = Make(undo, folder, failed);
            if (failed) {
                outcome.FailedUndo = &undo;
                outcome.UndoProblem = std::move(problem);
                return outcome;
            }
        }
    return outcome;
}

}  // namespace

bool RunPlan(const WritePlan& plan, const fs::path& folder, std::ostream& out, std::ostream& errors,
             const std::function<void(const PlanStep&)>& beforeStep)
{
    bool allMade = true;
    for (const LeftAlone& left : plan.Left) {
        (left.Failed ? errors << "veltrand-drive: " : out) << left.Shown << ": not fixed: " << left.Why << "\n";
        allMade = allMade && !left.Failed;
    }
    for (const PlannedFile& file : plan.Files) {
        const FileOutcome outcome = RunFile(file, folder, beforeStep);
        for (const std::string& said : OutcomeWords(file, outcome))
            (outcome.FailedStep ? errors << "veltrand-drive: " : out) << said << "\n";
        if (outcome.FailedStep)
            return false;
    }
    return allMade;
}
