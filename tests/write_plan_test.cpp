// The write plan against a table of changes: the steps in their order, the
// names they take, and what is left alone, written as one line per step.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test_support.h"
#include "write_plan.h"

namespace {

struct PlanCase {
    std::string Name;
    std::vector<std::string> Names;  // the folder's listing
    std::vector<FileChange> Changes;
    std::vector<std::string> Steps;  // each file's steps, each followed by its undo, then "left: SHOWN"
};

const std::string Old = "[DATA]\r\nBreakPanel=11\r\n";
const std::string New = "[DATA]\r\nBrakePanel=11\r\n";

FileChange Change(const std::string& name, std::optional<std::string> expected, const std::string& newName,
                  std::optional<std::string> newBytes)
{
    FileChange change;
    change.Name = name;
    change.Shown = name;
    change.Expected = std::move(expected);
    change.NewName = newName;
    change.NewBytes = std::move(newBytes);
    return change;
}

std::string Said(const PlanStep& step)
{
    using Action = PlanStep::Action;
    switch (step.What) {
    case Action::Expect: return "expect " + step.Name + (step.Absent ? " absent" : "");
    case Action::WriteNew: return "write " + step.Name;
    case Action::Rename: return "rename " + step.Name + " to " + step.To;
    case Action::Replace: return "replace " + step.Name + " by " + step.To + " keeping " + step.Backup;
    case Action::MoveOver: return "move " + step.Name + " over " + step.To;
    case Action::Remove: return "remove " + step.Name;
    }
    return {};
}

std::vector<std::string> Said(const WritePlan& plan)
{
    std::vector<std::string> said;
    for (const PlannedFile& file : plan.Files)
        for (const PlanStep& step : file.Steps) {
            said.push_back(Said(step));
            for (const PlanStep& undo : step.Undo)
                said.push_back("  undo: " + Said(undo));
        }
    for (const LeftAlone& left : plan.Left)
        said.push_back("left: " + left.Shown);
    return said;
}

std::vector<PlanCase> PlanCases()
{
    return {
        {"new_bytes",
         {"Veltrand.dll", "Veltrand.ini"},
         {Change("Veltrand.ini", Old, "", New)},
         {"expect Veltrand.ini", "write Veltrand.ini.new", "  undo: remove Veltrand.ini.new",
          "replace Veltrand.ini by Veltrand.ini.new keeping Veltrand.ini.bak",
          "  undo: move Veltrand.ini.bak over Veltrand.ini", "expect Veltrand.ini.bak"}},
        // Windows takes these names for the ones the plan would make.
        {"names_taken_whatever_their_case",
         {"Veltrand.ini", "VELTRAND.INI.BAK", "veltrand.ini.NEW"},
         {Change("Veltrand.ini", Old, "", New)},
         {"expect Veltrand.ini", "write Veltrand.ini.new2", "  undo: remove Veltrand.ini.new2",
          "replace Veltrand.ini by Veltrand.ini.new2 keeping Veltrand.ini.2.bak",
          "  undo: move Veltrand.ini.2.bak over Veltrand.ini", "expect Veltrand.ini.2.bak"}},
        {"renamed_and_new_bytes",
         {"Class12.dll", "Veltrand.ini"},
         {Change("Veltrand.ini", Old, "Class12.ini", New)},
         {"expect Veltrand.ini", "rename Veltrand.ini to Class12.ini", "  undo: rename Class12.ini to Veltrand.ini",
          "write Class12.ini.new", "  undo: remove Class12.ini.new",
          "replace Class12.ini by Class12.ini.new keeping Class12.ini.bak",
          "  undo: move Class12.ini.bak over Class12.ini", "expect Class12.ini.bak"}},
        {"a_file_that_was_not_there",
         {"Veltrand.dll"},
         {Change("Veltrand.ini", std::nullopt, "", New)},
         {"expect Veltrand.ini absent", "write Veltrand.ini.new", "  undo: remove Veltrand.ini.new",
          "rename Veltrand.ini.new to Veltrand.ini", "  undo: rename Veltrand.ini to Veltrand.ini.new"}},
        {"rename_onto_a_name_alike_but_for_case",
         {"Class12.dll", "CLASS12.INI", "Veltrand.ini"},
         {Change("Veltrand.ini", Old, "Class12.ini", std::nullopt)},
         {"left: Veltrand.ini"}},
        {"two_changes_of_one_file",
         {"Veltrand.ini"},
         {Change("Veltrand.ini", Old, "", New), Change("veltrand.ini", Old, "Class12.ini", std::nullopt)},
         {"left: Veltrand.ini", "left: veltrand.ini"}},
        // A link's target inside the folder: its backup beside it.
        {"a_file_in_a_subfolder",
         {"Veltrand.ini"},
         {Change("settings/real.ini", Old, "", New)},
         {"expect settings/real.ini", "write settings/real.ini.new", "  undo: remove settings/real.ini.new",
          "replace settings/real.ini by settings/real.ini.new keeping settings/real.ini.bak",
          "  undo: move settings/real.ini.bak over settings/real.ini", "expect settings/real.ini.bak"}},
    };
}

class PlanTable : public testing::TestWithParam<PlanCase> {};

TEST_P(PlanTable, StepsInTheirOrderUnderFreeNames)
{
    EXPECT_EQ(Said(PlanChanges(GetParam().Names, GetParam().Changes)), GetParam().Steps);
}

INSTANTIATE_TEST_SUITE_P(Plans, PlanTable, testing::ValuesIn(PlanCases()), NamedByCase{});

// The words of a file's outcome: its changes when every step was made; else
// what failed, and that nothing was changed, or where the bytes are now.
TEST(PlanWords, EachOutcomeSaysWhatIsTrue)
{
    FileChange change = Change("Veltrand.ini", Old, "", New);
    change.Done = {"Veltrand.ini:2: fixed: write BrakePanel"};
    const WritePlan plan = PlanChanges({"Veltrand.ini"}, {change});
    const PlannedFile& file = plan.Files.at(0);
    EXPECT_EQ(OutcomeWords(file, {}),
              (std::vector<std::string>{"Veltrand.ini:2: fixed: write BrakePanel",
                                        "Veltrand.ini: the file as it was is kept as Veltrand.ini.bak"}));
    EXPECT_EQ(OutcomeWords(file, {2, "the disk is full", nullptr, ""}),
              (std::vector<std::string>{
                  "cannot fix Veltrand.ini: it cannot be replaced: the disk is full; nothing was changed"}));
    EXPECT_EQ(OutcomeWords(file, {3, "", file.Steps[2].Undo.data(), "the disk could not read or write it"}),
              (std::vector<std::string>{
                  "cannot fix Veltrand.ini: the file changed while it was being fixed; and the file as it was could "
                  "not be put back: it is kept as Veltrand.ini.bak (the disk could not read or write it)"}));
}

// What each file's steps will do, said before they are made, as the page
// lists them: the rename, then the new bytes written in its place or where
// there was no file, said to come from where the change says.
struct ToDoCase {
    std::string Name;
    FileChange Change;
    std::vector<std::string> ToDo;
};

FileChange FromTheEditor(FileChange change)
{
    change.WrittenFrom = "the editor";
    return change;
}

std::vector<ToDoCase> ToDoCases()
{
    return {
        {"renamed_and_written",
         FromTheEditor(Change("Veltrand.ini", Old, "Class12.ini", New)),
         {"Rename Veltrand.ini to Class12.ini",
          "Write Class12.ini from the editor, keeping the old one as Class12.ini.bak"}},
        {"written_where_there_was_none",
         FromTheEditor(Change("Class12.ini", std::nullopt, "", New)),
         {"Write Class12.ini from the editor"}},
        {"renamed_alone",
         Change("Veltrand.ini", Old, "Class12.ini", std::nullopt),
         {"Rename Veltrand.ini to Class12.ini"}},
        {"written_from_nowhere_said",
         Change("Veltrand.ini", Old, "", New),
         {"Write Veltrand.ini, keeping the old one as Veltrand.ini.2.bak"}},
    };
}

class ToDoTable : public testing::TestWithParam<ToDoCase> {};

TEST_P(ToDoTable, SaysEachStepBeforeItIsMade)
{
    const WritePlan plan = PlanChanges({"Veltrand.ini", "Veltrand.ini.bak"}, {GetParam().Change}, Saving);
    ASSERT_EQ(plan.Files.size(), 1U);
    EXPECT_EQ(plan.Files[0].ToDo, GetParam().ToDo);
}

INSTANTIATE_TEST_SUITE_P(Plans, ToDoTable, testing::ValuesIn(ToDoCases()), NamedByCase{});

// Changes made with the next are one file, all or nothing: the steps of the
// first come first and say which file they are about, the words of both
// are said in order, and where one of them is left alone, both are.
TEST(PlanWords, ChangesMadeWithTheNextAreOneFile)
{
    FileChange settings = Change("Class12.ini", std::nullopt, "", New);
    settings.WithNext = true;
    settings.Done = {"Class12.ini: written"};
    FileChange dll = Change("Class12.dll", std::nullopt, "", "MZ");
    dll.Done = {"Class12.dll: installed"};
    const WritePlan plan = PlanChanges({"Veltrand.ini"}, {settings, dll});
    ASSERT_EQ(plan.Files.size(), 1U);
    const PlannedFile& file = plan.Files[0];
    EXPECT_EQ(file.Shown, "Class12.dll");
    EXPECT_EQ(Said(plan),
              (std::vector<std::string>{
                  "expect Class12.ini absent", "write Class12.ini.new", "  undo: remove Class12.ini.new",
                  "rename Class12.ini.new to Class12.ini", "  undo: rename Class12.ini to Class12.ini.new",
                  "expect Class12.dll absent", "write Class12.dll.new", "  undo: remove Class12.dll.new",
                  "rename Class12.dll.new to Class12.dll", "  undo: rename Class12.dll to Class12.dll.new"}));
    EXPECT_EQ(OutcomeWords(file, {}), (std::vector<std::string>{"Class12.ini: written", "Class12.dll: installed"}));
    EXPECT_EQ(OutcomeWords(file, {1, "the disk is full", nullptr, ""}),
              (std::vector<std::string>{"cannot fix Class12.dll: Class12.ini: its new bytes cannot be written beside "
                                        "it: the disk is full; nothing was changed"}));
    EXPECT_EQ(OutcomeWords(file, {5, "the disk is full", nullptr, ""}),
              (std::vector<std::string>{"cannot fix Class12.dll: it cannot be made: the disk is full; nothing was "
                                        "changed"}));

    FileChange renamed = Change("Veltrand.ini", Old, "Class12.ini", std::nullopt);
    renamed.WithNext = true;
    const WritePlan left = PlanChanges({"Veltrand.ini", "Class12.ini"}, {renamed, dll});
    EXPECT_TRUE(left.Files.empty());
    EXPECT_EQ(Said(left), (std::vector<std::string>{"left: Veltrand.ini", "left: Class12.dll"}));
}

// Where a file cannot be replaced, the words say what the author does, as
// the change gives them.
TEST(PlanWords, AFileNotReplacedSaysWhatToDo)
{
    FileChange change = Change("Class12.dll", "MZ old", "", "MZ new");
    change.IfNotReplaced = "if the simulator is running, close the simulator and run the fix again";
    const WritePlan plan = PlanChanges({"Class12.dll"}, {change});
    EXPECT_EQ(OutcomeWords(plan.Files.at(0), {2, "another program has the file open", nullptr, ""}),
              (std::vector<std::string>{"cannot fix Class12.dll: it cannot be replaced (if the simulator is running, "
                                        "close the simulator and run the fix again): another program has the file "
                                        "open; nothing was changed"}));
}

}  // namespace
