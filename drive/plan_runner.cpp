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

constexpr const char* TakenProblem = "a file of that name is there already";

// Why a name cannot be taken in its folder, as Windows compares names,
// whatever their letter case (the system here may tell "Veltrand.ini" and
// "VELTRAND.INI" apart, the simulator's does not); empty where it is free.
// A name the system cannot even look at (too long, say) says why.
std::string WhyTaken(const fs::path& path)
{
    std::error_code error;
    const fs::file_type type = fs::symlink_status(platform::SystemPath(path), error).type();
    if (type != fs::file_type::not_found)
        return error && type == fs::file_type::none ? platform::ProblemOf(error) : TakenProblem;
    const std::string name = Utf8Path(path.filename());
    const platform::FolderNames listed = platform::ListFolder(path.parent_path());
    const bool taken = std::any_of(listed.Names.begin(), listed.Names.end(), [&](const fs::path& other) {
        return profile::SameName(Utf8Path(other.filename()), name);
    });
    return taken ? TakenProblem : "";
}

// Why a step that removes or renames a file the plan made must leave it:
// where the step says what the file holds, the name holds something else
// now (another program's file) or cannot be read. Empty where it may go on.
std::string WhyNotOurs(const PlanStep& step, const fs::path& path)
{
    if (!step.Bytes)
        return {};
    const platform::WholeFile now = platform::ReadWholeFile(path, UINT64_MAX);
    if (now.Missing && step.What == Action::Remove)
        return {};
    if (!now.Bytes)
        return now.Missing ? "the file or its folder is no longer there" : now.Problem;
    return *now.Bytes == *step.Bytes ? "" : "another program put a file of its own there; it is left as it is";
}

// Makes one step; answers the system's problem, if any. reached: whether
// the step got as far as changing the disk.
std::string Make(const PlanStep& step, const fs::path& folder, bool& failed, bool* reached = nullptr)
{
    const fs::path path = folder / PathFromUtf8(step.Name);
    const fs::path to = folder / PathFromUtf8(step.To);
    failed = true;
    switch (step.What) {
    case Action::Expect: {
        const platform::WholeFile now = platform::ReadWholeFile(path, UINT64_MAX);
        if (step.Absent) {
            // A name that cannot be looked at may be taken: the step fails,
            // saying why.
            failed = !now.Missing || !WhyTaken(path).empty();
            return now.Missing || now.Bytes ? std::string() : now.Problem;
        }
        if (!now.Bytes)
            return now.Problem;
        failed = step.Bytes && *now.Bytes != *step.Bytes;
        return {};
    }
    case Action::WriteNew:
        if (std::string taken = WhyTaken(path); !taken.empty())
            return taken;
        break;
    case Action::Rename:
        if (std::string taken = WhyTaken(to); !taken.empty())
            return taken;
        if (std::string theirs = WhyNotOurs(step, path); !theirs.empty())
            return theirs;
        break;
    case Action::Replace:
        if (std::string taken = WhyTaken(folder / PathFromUtf8(step.Backup)); !taken.empty())
            return taken;
        break;
    case Action::Remove:
        if (std::string theirs = WhyNotOurs(step, path); !theirs.empty())
            return theirs;
        break;
    case Action::MoveOver: {
        // The name it goes back over holds the plan's new file, or nothing.
        PlanStep over = step;
        over.What = Action::Remove;
        if (std::string theirs = WhyNotOurs(over, to); !theirs.empty())
            return theirs;
        break;
    }
    }
    if (reached != nullptr)
        *reached = true;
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
        bool reached = false;
        std::string problem = Make(file.Steps[made], folder, failed, &reached);
        if (failed) {
            outcome.FailedStep = made;
            outcome.Problem = std::move(problem);
            // A replace that failed once it had moved the old file aside,
            // and could not move it back (another program took the name
            // meanwhile), is put back by its own undo, which says so where
            // it cannot.
            const PlanStep& step = file.Steps[made];
            if (reached && step.What == Action::Replace && !WhyTaken(folder / PathFromUtf8(step.Backup)).empty())
                ++made;
        }
    }
    if (!outcome.FailedStep)
        return outcome;
    // Each undo puts back only what the plan made, told by its bytes, so
    // where one fails the others still go on: the first failure is said.
    for (size_t step = made - 1; step-- > 0;)
        for (const PlanStep& undo : file.Steps[step].Undo) {
            bool failed = false;
            std::string problem = Make(undo, folder, failed);
            if (failed && outcome.FailedUndo == nullptr) {
                outcome.FailedUndo = &undo;
                outcome.UndoProblem = std::move(problem);
            }
        }
    return outcome;
}

}  // namespace

bool RunPlan(const WritePlan& plan, const fs::path& folder, std::ostream& out, std::ostream& errors,
             const std::function<void(const PlanStep&)>& beforeStep)
{
    const platform::FolderWrites writes(folder);
    if (!writes.Held()) {
        errors << "veltrand-drive: cannot change " << Utf8Path(folder)
               << ": another run of veltrand-drive is changing it now; try again once it is done; nothing was "
                  "changed\n";
        return false;
    }
    bool allMade = true;
    for (const LeftAlone& left : plan.Left) {
        const bool failed = left.Failed || !left.Refused.empty();
        (failed ? errors << "veltrand-drive: " : out) << LeftWords(left) << "\n";
        allMade = allMade && !failed;
    }
    for (const PlannedFile& file : plan.Files) {
        const FileOutcome outcome = RunFile(file, folder, beforeStep);
        for (const std::string& said : OutcomeWords(file, outcome))
            (outcome.FailedStep ? errors << "veltrand-drive: " : out) << said << "\n";
        // What was done is said before the next file is touched: a run that
        // is stopped there has said all it did.
        out.flush();
        if (outcome.FailedStep)
            return false;
    }
    return allMade;
}
