// Installing and updating the plug-in as write plans, the changelog they
// quote, and the SHA-256 the program checks the package with: each against
// a table.

#include <algorithm>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "changelog.h"
#include "entry_point_list.h"
#include "folder_in_memory.h"
#include "leftovers.h"
#include "pe_image_maker.h"
#include "plugin_install.h"
#include "test_support.h"
#include "verdict.h"

namespace {

// Only the "## [version] - date" headings become entries, so the intro and [Unreleased] are
// dropped. CRLF lines come out as LF, and trailing blank lines before the next heading are cut to
// one newline. The link definition at the end stays in the last entry's text.
TEST(Changelog, EntriesAreTheVersionsUnderTheirHeadings)
{
    const std::vector<ChangelogEntry> entries = ParseChangelog("# Changelog\n\nIntro.\n\n## [Unreleased]\n\n- soon\n\n"
                                                               "## [1.1.0] - 2027-02-01\r\n\r\n### Fixed\r\n\r\n"
                                                               "- a fix\r\n\r\n## [1.0.0] - 2026-12-13\n\n### Added\n\n"
                                                               "- all\n\n[1.1.0]: https://example.org\n");
    ASSERT_EQ(entries.size(), 2U);
    EXPECT_EQ(entries[0].Version.Text(), "1.1.0");
    EXPECT_EQ(entries[0].Date, "2027-02-01");
    EXPECT_EQ(entries[0].Text, "### Fixed\n\n- a fix\n");
    EXPECT_EQ(entries[1].Version.Text(), "1.0.0");
    EXPECT_EQ(entries[1].Text, "### Added\n\n- all\n\n[1.1.0]: https://example.org\n");
}

// What an update says of its changes is plain words: no heading marks, no
// code marks, no link targets; an item that goes on over lines is one line.
TEST(Changelog, ChangesTextIsPlainWords)
{
    // The item "`NotchLag` read as" goes on to the next line, which checks that the two lines are
    // joined into one.
    const std::vector<ChangelogEntry> entries =
        ParseChangelog("## [1.1.0] - 2027-02-01\n\n### Fixed\n\n- `NotchLag` read as\n  milliseconds\n- a fix\n\n"
                       "### Added\n\n- the `--install` option\n\n[1.1.0]: https://example.org\n");
    // Each entry starts with "version (date):" and each "### Name" turns into "Name:". Backticks
    // are removed and the trailing link definition is left out.
    EXPECT_EQ(ChangesText(entries), "1.1.0 (2027-02-01):\nFixed:\n- NotchLag read as milliseconds\n- a fix\n"
                                    "Added:\n- the --install option\n");
}

TEST(Changelog, ChangesBetweenAreTheNewerEntriesUpToTheLater)
{
    // Changelog() is the built-in log with the newest entry first, which front() relies on.
    ASSERT_FALSE(Changelog().empty());
    const FileVersion newest = Changelog().front().Version;
    // ChangesBetween leaves out the from-version and includes the to-version. It is empty when the
    // two are equal or given in reverse order, as the next two lines check.
    const std::vector<ChangelogEntry> update = ChangesBetween(FileVersion{0, 9, 0, 0}, newest);
    ASSERT_FALSE(update.empty());
    EXPECT_EQ(update.front().Version, newest);
    EXPECT_TRUE(ChangesBetween(newest, newest).empty());
    EXPECT_TRUE(ChangesBetween(newest, FileVersion{0, 9, 0, 0}).empty());
    // UpdateWords heads the quoted changes with both version texts, here "0.9.0" and the newest
    // one.
    EXPECT_NE(UpdateWords(FileVersion{0, 9, 0, 0}, newest).find("What changed from 0.9.0 to " + newest.Text()),
              std::string::npos);
}

// Builds a PE that exports every name in EntryPointNames and carries version 1.minor.0. The minor
// number alone then sets it older, the same as or newer than Release (minor 2): for example, 1
// gives an update and 3 is kept.
std::string Dll(int bits, uint16_t minor)
{
    PeParts parts;
    parts.Bits = bits;
    parts.Exports.assign(std::begin(EntryPointNames), std::end(EntryPointNames));
    parts.Version = PeVersion{"Veltrand", 1, minor, 0};
    return MakePe(parts);
}

// Both release DLLs are at 1.2.0. Said labels a write by comparing its bytes with these two
// strings.
const ReleaseDlls Release{Dll(32, 2), Dll(64, 2)};

// Renders one step as a line of text. A write whose bytes match neither release DLL, such as a
// settings file, gets no label.
std::string Said(const PlanStep& step)
{
    using Action = PlanStep::Action;
    switch (step.What) {
    case Action::Expect: return "expect " + step.Name + (step.Absent ? " absent" : "");
    case Action::WriteNew:
        return "write " + step.Name +
               (step.Bytes == Release.Dll32   ? " (32-bit release)"
                : step.Bytes == Release.Dll64 ? " (64-bit release)"
                                              : "");
    case Action::Rename: return "rename " + step.Name + " to " + step.To;
    case Action::Replace: return "replace " + step.Name + " by " + step.To + " keeping " + step.Backup;
    case Action::MoveOver: return "move " + step.Name + " over " + step.To;
    case Action::Remove: return "remove " + step.Name;
    }
    // Reached only by a value outside the listed actions.
    return {};
}

// A plan as one line a step, each followed by its undo, then what is left.
std::vector<std::string> Said(const WritePlan& plan)
{
    // Steps come out in plan order, file by file, each followed by its undos. The LeftAlone notes
    // go last, so a refusal reads as a plan made only of "left:" lines.
    std::vector<std::string> said;
    for (const PlannedFile& file : plan.Files)
        for (const PlanStep& step : file.Steps) {
            said.push_back(Said(step));
            for (const PlanStep& undo : step.Undo)
                said.push_back("  undo: " + Said(undo));
        }
    for (const LeftAlone& left : plan.Left)
        said.push_back("left: " + left.Shown + ": " + left.Why);
    return said;
}

struct PluginPlanCase {
    std::string Name;
    std::vector<MadeEntry> Folder;
    PluginFix::Kind What;
    int Bits;
    std::string DllName;
    std::vector<std::string> Steps;
};

const std::string Settings = "[DATA]\r\nPowerPanel=10\r\n";

// An install writes each file as NAME.new and then renames it, and each step comes with its undo.
// An existing settings file, matched whatever its case, means no settings file is written. An
// existing DLL of the name, in any case, blocks the install. An update or replace keeps the old
// DLL as NAME.bak, or NAME.2.bak when .bak is taken, and ends by expecting that backup. A same,
// newer or same-width DLL gives only a note.
const std::vector<PluginPlanCase> PluginPlanCases = {
    {"install in an empty folder",
     {},
     PluginFix::Kind::Install,
     32,
     "Veltrand.dll",
     {"expect Veltrand.ini absent", "write Veltrand.ini.new", "  undo: remove Veltrand.ini.new",
      "rename Veltrand.ini.new to Veltrand.ini", "  undo: rename Veltrand.ini to Veltrand.ini.new",
      "expect Veltrand.dll absent", "write Veltrand.dll.new (32-bit release)", "  undo: remove Veltrand.dll.new",
      "rename Veltrand.dll.new to Veltrand.dll", "  undo: rename Veltrand.dll to Veltrand.dll.new"}},
    {"install for a 64-bit simulator beside a settings file",
     {{"veltrand.INI", Settings}},
     PluginFix::Kind::Install,
     64,
     "Veltrand.dll",
     {"expect Veltrand.dll absent", "write Veltrand.dll.new (64-bit release)", "  undo: remove Veltrand.dll.new",
      "rename Veltrand.dll.new to Veltrand.dll", "  undo: rename Veltrand.dll to Veltrand.dll.new"}},
    {"install onto a taken name",
     {{"VELTRAND.DLL", "notes"}},
     PluginFix::Kind::Install,
     32,
     "Veltrand.dll",
     {"left: Veltrand.dll: a file of that name is there already, and is no Veltrand plug-in the check could update; "
      "it is left as it is: remove or rename it first"}},
    {"install under a name that is no DLL's",
     {},
     PluginFix::Kind::Install,
     32,
     "sub/Class12.dll",
     {"left: sub/Class12.dll: the plug-in needs a plain file name ending in .dll"}},
    {"update of a renamed 32-bit DLL",
     {{"Class12.dll", Dll(32, 1)}, {"Class12.ini", Settings}, {"Class12.dll.bak", "older still"}},
     PluginFix::Kind::Update,
     32,
     "Class12.dll",
     {"expect Class12.dll", "write Class12.dll.new (32-bit release)", "  undo: remove Class12.dll.new",
      "replace Class12.dll by Class12.dll.new keeping Class12.dll.2.bak",
      "  undo: move Class12.dll.2.bak over Class12.dll", "expect Class12.dll.2.bak"}},
    {"update of a 64-bit DLL",
     {{"Class12.dll", Dll(64, 1)}},
     PluginFix::Kind::Update,
     64,
     "Class12.dll",
     {"expect Class12.dll", "write Class12.dll.new (64-bit release)", "  undo: remove Class12.dll.new",
      "replace Class12.dll by Class12.dll.new keeping Class12.dll.bak", "  undo: move Class12.dll.bak over Class12.dll",
      "expect Class12.dll.bak"}},
    {"a newer DLL kept",
     {{"Class12.dll", Dll(32, 3)}},
     PluginFix::Kind::Update,
     32,
     "Class12.dll",
     {"left: Class12.dll: it holds Veltrand 1.3.0, newer than 1.2.0: it is kept"}},
    {"the release's own version",
     {{"Class12.dll", Dll(32, 2)}},
     PluginFix::Kind::Update,
     32,
     "Class12.dll",
     {"left: Class12.dll: it holds Veltrand 1.2.0, the release's own version: nothing to update"}},
    {"the 64-bit DLL replaced by the 32-bit one",
     {{"Veltrand.dll", Dll(64, 2)}, {"Veltrand.ini", Settings}},
     PluginFix::Kind::Replace,
     32,
     "Veltrand.dll",
     {"expect Veltrand.dll", "write Veltrand.dll.new (32-bit release)", "  undo: remove Veltrand.dll.new",
      "replace Veltrand.dll by Veltrand.dll.new keeping Veltrand.dll.bak",
      "  undo: move Veltrand.dll.bak over Veltrand.dll", "expect Veltrand.dll.bak"}},
    {"an older 32-bit DLL replaced by the 64-bit one",
     {{"Class12.dll", Dll(32, 1)}, {"Class12.dll.bak", "older still"}},
     PluginFix::Kind::Replace,
     64,
     "Class12.dll",
     {"expect Class12.dll", "write Class12.dll.new (64-bit release)", "  undo: remove Class12.dll.new",
      "replace Class12.dll by Class12.dll.new keeping Class12.dll.2.bak",
      "  undo: move Class12.dll.2.bak over Class12.dll", "expect Class12.dll.2.bak"}},
    {"a replace of a DLL of that width already",
     {{"Veltrand.dll", Dll(32, 1)}},
     PluginFix::Kind::Replace,
     32,
     "Veltrand.dll",
     {"left: Veltrand.dll: it is the 32-bit DLL already: nothing to replace"}},
};

class PluginPlanTest : public testing::TestWithParam<PluginPlanCase> {};

TEST_P(PluginPlanTest, MakesTheStepsInOrder)
{
    // The fix's title is left empty; only the PluginFix inside it drives the plan.
    const MadeFolder folder{"", GetParam().Folder, true};
    const FolderView view = folder.AtHand();
    const FindingFix fix{"", PluginFix{GetParam().What, GetParam().Bits, GetParam().DllName}};
    // Comparing whole rendered lists checks the order of steps, not just their presence.
    EXPECT_EQ(Said(PlanPluginFix(view, fix, Release)), GetParam().Steps);
}

INSTANTIATE_TEST_SUITE_P(Plugin, PluginPlanTest, testing::ValuesIn(PluginPlanCases), NamedByCase{});

// What a run stopped at any step of a plan leaves, and what the next run
// makes of it: its own new file finished or removed, told by its bytes; a
// file of the same kind of name that no plan made, left as it is.
struct LeftoverCase {
    std::string Name;
    std::vector<MadeEntry> Folder;
    // An empty list means the next run leaves the folder as it is.
    std::vector<std::string> Steps;
};

// Misspelt and Mended stand for a settings file before and after a fix, so a leftover can be told
// apart by its bytes alone.
const std::string Misspelt = "[DATA]\r\nBreakPanel=11\r\n";
const std::string Mended = "[DATA]\r\nBrakePanel=11\r\n";

// A .new that a stopped plan would have written is removed if the original still holds the old
// contents, whether the .new is whole or cut short. It becomes the backup if the swap already
// happened, taking .2.bak when .bak is there, and it is renamed to the original's name when only
// the backup is left. Contents no plan would write, or a newer DLL, are left alone. An empty file
// with no original gets a note.
const std::vector<LeftoverCase> LeftoverCases = {
    {"a fix's new file cut short",
     {{"Class12.ini", Misspelt}, {"Class12.ini.new", Mended.substr(0, 9)}},
     {"expect Class12.ini.new", "remove Class12.ini.new"}},
    {"a fix's new file whole",
     {{"Class12.ini", Misspelt}, {"Class12.ini.new", Mended}},
     {"expect Class12.ini.new", "remove Class12.ini.new"}},
    {"a fix's old file swapped out",
     {{"Class12.ini", Mended}, {"Class12.ini.new", Misspelt}, {"Class12.ini.bak", "x"}},
     {"expect Class12.ini.new", "rename Class12.ini.new to Class12.ini.2.bak"}},
    {"an update's old DLL swapped out",
     {{"Class12.dll", Release.Dll32}, {"Class12.dll.new2", Dll(32, 1)}},
     {"expect Class12.dll.new2", "rename Class12.dll.new2 to Class12.dll.bak"}},
    {"a replace stopped between its two moves",
     {{"Class12.dll.bak", Dll(32, 1)}, {"Class12.dll.new", Release.Dll32}, {"Class12.ini", Mended}},
     {"expect Class12.dll.new", "rename Class12.dll.new to Class12.dll"}},
    {"an allow of the 64-bit DLL stopped between its two moves",
     {{"Class12.ini.bak", Mended}, {"Class12.ini.new", "; veltrand: allow other-width\r\n" + Mended}},
     {"expect Class12.ini.new", "rename Class12.ini.new to Class12.ini"}},
    {"a settings replace stopped between its two moves",
     {{"Class12.ini.bak", Misspelt}, {"Class12.ini.new", Mended}},
     {"expect Class12.ini.new", "rename Class12.ini.new to Class12.ini"}},
    {"an install's DLL cut short",
     {{"Veltrand.dll.new", Release.Dll64.substr(0, 100)}},
     {"expect Veltrand.dll.new", "remove Veltrand.dll.new"}},
    {"an install's settings file",
     {{"Veltrand.ini.new", EveryOutputOffText()}},
     {"expect Veltrand.ini.new", "remove Veltrand.ini.new"}},
    {"an author's own file of such a name",
     {{"Class12.ini", Mended}, {"Class12.ini.new", "[DATA]\r\nPowerPanel=3\r\n"}},
     {}},
    {"an empty file without its original",
     {{"Veltrand.dll.new", ""}},
     {"left: Veltrand.dll.new: it is empty: a run that was stopped may have left it; remove it unless a program of "
      "yours keeps it"}},
    {"a newer DLL beside the release's", {{"Class12.dll", Release.Dll32}, {"Class12.dll.new", Dll(32, 3)}}, {}},
    {"a replace's old 64-bit DLL swapped out",
     {{"Veltrand.dll", Release.Dll32}, {"Veltrand.dll.new", Dll(64, 2)}},
     {"expect Veltrand.dll.new", "rename Veltrand.dll.new to Veltrand.dll.bak"}},
    {"a replace's 32-bit DLL written beside an older 64-bit one",
     {{"Veltrand.dll", Dll(64, 1)}, {"Veltrand.dll.new", Release.Dll32}},
     {"expect Veltrand.dll.new", "remove Veltrand.dll.new"}},
    // The replace the check offers is toward the usual width: the
    // release's 32-bit DLL beside its 64-bit one is that replace's new file.
    {"the release's 32-bit DLL beside its 64-bit one",
     {{"Veltrand.dll", Release.Dll64}, {"Veltrand.dll.new", Release.Dll32}},
     {"expect Veltrand.dll.new", "remove Veltrand.dll.new"}},
    {"a replace to 64 bits stopped between its two moves",
     {{"Class12.dll.bak", Dll(32, 1)}, {"Class12.dll.new", Release.Dll64}},
     {"expect Class12.dll.new", "rename Class12.dll.new to Class12.dll"}},
    {"a replace of the 64-bit DLL stopped between its two moves",
     {{"Veltrand.dll.bak", Dll(64, 2)}, {"Veltrand.dll.new", Release.Dll32}},
     {"expect Veltrand.dll.new", "rename Veltrand.dll.new to Veltrand.dll"}},
};

class LeftoverTest : public testing::TestWithParam<LeftoverCase> {};

TEST_P(LeftoverTest, IsFinishedOrUndoneOnlyWhereAPlanMadeIt)
{
    const MadeFolder folder{"", GetParam().Folder, true};
    // The view alone is scanned; no fix is given, so every step comes from the names and bytes in
    // the folder.
    EXPECT_EQ(Said(PlanLeftovers(folder.AtHand(), Release)), GetParam().Steps);
}

INSTANTIATE_TEST_SUITE_P(Leftovers, LeftoverTest, testing::ValuesIn(LeftoverCases), NamedByCase{});

// What an install writes, what is left to the author, and what an update
// expects to find and says where the DLL is held open.
TEST(PluginPlan, InstallWritesTheReleaseAndTheSettingsAndSaysWhatIsLeft)
{
    // The folder's name, "Class 12", is the prefix of the path in the Done note.
    const MadeFolder folder{"Class 12", {}, true};
    const WritePlan plan = PlanInstall(folder.AtHand(), Release, 32, "Class12.dll", "[DATA]\r\nPowerPanel=12\r\n");
    ASSERT_EQ(plan.Files.size(), 1U);
    // Steps[0] is the check that the settings file is absent, so Steps[1] is the settings write,
    // as in the table's first case.
    EXPECT_EQ(plan.Files[0].Steps[1].Bytes, "[DATA]\r\nPowerPanel=12\r\n");
    EXPECT_EQ(plan.Files[0].Done.back(),
              "Class 12/Class12.dll: left to you: name Class12.dll as the vehicle's plug-in in the vehicle's own "
              "files, where your simulator looks for it; until then the simulator does not load it");
    // With no folder name, DLL name or settings text, the settings written are EveryOutputOffText:
    // every panel output -1, no holding-speed notches and NotchLag 100.
    const WritePlan off = PlanInstall(MadeFolder{}.AtHand(), Release, 32);
    EXPECT_EQ(off.Files[0].Steps[1].Bytes, EveryOutputOffText());
    EXPECT_EQ(EveryOutputOffText(), "[DATA]\r\nPowerPanel=-1\r\nBrakePanel=-1\r\nReverserPanel=-1\r\n"
                                    "HoldingSpeedNotchCount=0\r\nNotchLag=100\r\n");
}

TEST(PluginPlan, UpdateExpectsTheOldDllAndSaysToCloseTheSimulator)
{
    const std::string older = Dll(32, 1);
    const MadeFolder folder{"", {{"Class12.dll", older}}, true};
    // The extra words given here show up inside the parenthesis of the failure message below.
    const WritePlan plan = PlanUpdate(folder.AtHand(), Release, "Class12.dll", {"press Update again"});
    ASSERT_EQ(plan.Files.size(), 1U);
    // The first expect and the final backup expect both carry the old DLL's bytes. The backup is
    // therefore checked against exactly what was replaced.
    EXPECT_EQ(plan.Files[0].Steps[0].Bytes, older);
    EXPECT_EQ(plan.Files[0].Steps.back().Bytes, older);
    FileOutcome held;
    // Counting steps without their undos, index 2 is the replace (expect, write, replace). A
    // failure there leads to "nothing was changed".
    held.FailedStep = 2;
    held.Problem = "another program has the file open";
    EXPECT_EQ(OutcomeWords(plan.Files[0], held),
              std::vector<std::string>{"cannot update Class12.dll: it cannot be replaced (if the simulator is "
                                       "running, close the simulator and press Update again): another program has "
                                       "the file open; nothing was changed"});
}

TEST(PluginFinding, OlderDllGetsTheSureUpdateAndAFolderWithoutOneTheInstallChoices)
{
    Checker checker = TestChecker();
    // With the release at 1.0.0, the 0.9.0 DLL below is older and draws an OlderPlugin finding
    // whose update keeps its width (64) and its name.
    checker.Release = FileVersion{1, 0, 0, 0};
    PeParts parts;
    parts.Bits = 64;
    parts.Exports.assign(std::begin(EntryPointNames), std::end(EntryPointNames));
    parts.Version = PeVersion{"Veltrand", 0, 9, 0};
    const MadeFolder vehicle{"vehicle", {{"Class12.dll", MakePe(parts)}}, true};
    const FolderCheck check = CheckVehicleFolder(vehicle.AtHand(), nullptr, checker);
    const std::vector<Finding> findings = check.Findings();
    const auto update = std::find_if(findings.begin(), findings.end(),
                                     [](const Finding& finding) { return finding.Code == FindingCode::OlderPlugin; });
    ASSERT_NE(update, findings.end());
    ASSERT_TRUE(update->Fix && std::holds_alternative<PluginFix>(update->Fix->Does));
    EXPECT_EQ(update->Fix->Title, "update to 1.0.0");
    EXPECT_EQ(std::get<PluginFix>(update->Fix->Does).Bits, 64);
    EXPECT_EQ(std::get<PluginFix>(update->Fix->Does).DllName, "Class12.dll");

    // In a 32-bit simulator the sure replace puts the release in the older
    // copy's place: no update besides, which would write the DLL twice.
    const MadeFolder simulator{"simulator", {{"Program.exe", Dll(32, 2)}}, true};
    // The simulator's one program is a 32-bit PE, which fixes the simulator's width at 32 for the
    // check of the 64-bit DLL.
    const FolderView simulatorView = simulator.AtHand();
    const std::vector<Finding> replaced = CheckVehicleFolder(vehicle.AtHand(), &simulatorView, checker).Findings();
    std::vector<FindingCode> sure;
    for (const Finding& finding : replaced)
        if (SureFix(finding) != nullptr)
            sure.push_back(finding.Code);
    // Only OtherWidth has a sure fix; the OlderPlugin update no longer does.
    EXPECT_EQ(sure, std::vector<FindingCode>{FindingCode::OtherWidth});

    // A vehicle folder with no DLL gives just NoPlugin, with the 32-bit install offered first and
    // the 64-bit one second.
    const FolderCheck empty = CheckVehicleFolder(MadeFolder{"vehicle", {}, true}.AtHand(), nullptr, checker);
    const std::vector<Finding> none = empty.Findings();
    ASSERT_EQ(none.size(), 1U);
    EXPECT_EQ(none[0].Code, FindingCode::NoPlugin);
    ASSERT_EQ(none[0].Choices.size(), 2U);
    EXPECT_EQ(std::get<PluginFix>(none[0].Choices[0].Does).Bits, 32);
    // The check below uses a fresh TestChecker, whose release is not set here, and is expected to
    // offer no install choices.
    EXPECT_EQ(std::get<PluginFix>(none[0].Choices[1].Does).Bits, 64);
    // Without the release at hand, nothing is offered that could not be made.
    EXPECT_TRUE(CheckVehicleFolder(MadeFolder{"vehicle", {}, true}.AtHand(), nullptr, TestChecker())
                    .Findings()[0]
                    .Choices.empty());
}

// A plug-in of the other width than the simulator's: the simulator's width
// told by its programs where its folder is given (all of one width), else
// the usual 32 bits; the fix that puts the release's DLL of that width in
// its place sure where the programs tell it, else a choice beside the
// author's allow, written at the top of the settings file.
struct WidthCase {
    std::string Name;
    int DllBits;
    std::vector<int> ProgramBits;  // the simulator's programs; none: no simulator's folder given
    bool Found;
    bool Sure;
    std::string Verdict;
};

// The fix is sure only when every given program has one width. Programs of both widths count as no
// simulator given, so the allow is offered beside the replace. A 32-bit DLL with no simulator
// folder raises nothing, since 32 bits is the width assumed.
const std::vector<WidthCase> WidthCases = {
    {"a 64-bit DLL, the simulator not given",
     64,
     {},
     true,
     false,
     "1 problem found: put the 32-bit Veltrand DLL in the place of vehicle/Veltrand.dll, or, if your simulator is "
     "64-bit, allow it, and check again."},
    {"a 64-bit DLL in a 32-bit simulator",
     64,
     {32},
     true,
     true,
     "1 problem found: put the 32-bit Veltrand DLL in the place of vehicle/Veltrand.dll, and check again."},
    {"a 64-bit DLL in a 64-bit simulator", 64, {64, 64}, false, false, ""},
    {"a 32-bit DLL in a 64-bit simulator",
     32,
     {64},
     true,
     true,
     "1 problem found: put the 64-bit Veltrand DLL in the place of vehicle/Veltrand.dll, and check again."},
    {"a 32-bit DLL, the simulator not given", 32, {}, false, false, ""},
    {"a 64-bit DLL, the simulator's programs of both widths",
     64,
     {32, 64},
     true,
     false,
     "1 problem found: put the 32-bit Veltrand DLL in the place of vehicle/Veltrand.dll, or, if your simulator is "
     "64-bit, allow it, and check again."},
};

class WidthTest : public testing::TestWithParam<WidthCase> {};

TEST_P(WidthTest, OffersTheWayOut)
{
    const WidthCase& row = GetParam();
    Checker checker = TestChecker();
    // The release, 1.2.0, equals the DLLs' version, so no update finding mixes with the width
    // finding.
    checker.Release = FileVersion{1, 2, 0, 0};
    const MadeFolder vehicle{"vehicle", {{"Veltrand.dll", Dll(row.DllBits, 2)}, {"Veltrand.ini", Settings}}, true};
    std::vector<MadeEntry> programs;
    // Names the programs Program0.exe, Program1.exe and so on, each a PE of the row's width, so
    // the names never clash.
    for (const int bits : row.ProgramBits)
        programs.push_back({"Program" + std::to_string(programs.size()) + ".exe", Dll(bits, 2)});
    const MadeFolder simulator{"simulator", programs, true};
    const FolderView simulatorView = simulator.AtHand();
    const FolderCheck check =
        CheckVehicleFolder(vehicle.AtHand(), row.ProgramBits.empty() ? nullptr : &simulatorView, checker);
    ASSERT_EQ(check.Plugins.size(), 1U);
    // The width finding is read from the plug-in's settings findings; Verdict summarises those
    // same settings.
    const std::vector<Finding>& findings = check.Plugins[0].Settings.Findings;
    const auto width = std::find_if(findings.begin(), findings.end(),
                                    [](const Finding& finding) { return finding.Code == FindingCode::OtherWidth; });
    ASSERT_EQ(width != findings.end(), row.Found);
    if (!row.Found)
        return;
    EXPECT_EQ(Verdict(check.Plugins[0].Settings), row.Verdict);
    const int other = row.DllBits == 32 ? 64 : 32;
    // A sure row holds the replace in Fix; otherwise it is the first of the choices.
    const FindingFix& replace = row.Sure ? *width->Fix : width->Choices.at(0);
    ASSERT_TRUE(std::holds_alternative<PluginFix>(replace.Does));
    EXPECT_EQ(std::get<PluginFix>(replace.Does).What, PluginFix::Kind::Replace);
    EXPECT_EQ(std::get<PluginFix>(replace.Does).Bits, other);
    EXPECT_EQ(replace.Title, "put the " + std::to_string(other) +
                                 "-bit Veltrand DLL here under the same name, keeping the " +
                                 std::to_string(row.DllBits) + "-bit one as Veltrand.dll.bak");
    if (row.Sure) {
        EXPECT_TRUE(width->Choices.empty());
        return;
    }
    ASSERT_EQ(width->Choices.size(), 2U);
    const FindingFix& allow = width->Choices[1];
    EXPECT_EQ(allow.Title, "allow it");
    ASSERT_TRUE(std::holds_alternative<TextEditFix>(allow.Does));
    const auto& edits = std::get<TextEditFix>(allow.Does);
    EXPECT_EQ(edits.In, "vehicle/Veltrand.ini");
    ASSERT_EQ(edits.Edits.size(), 1U);
    EXPECT_EQ(edits.Edits[0].Line, 1U);
    EXPECT_EQ(edits.Edits[0].Text, "; veltrand: allow other-width\r\n");
    // The comment written, the check finds the DLL allowed.
    const std::string allowed = profile::Edited(Settings, edits.Edits);
    const MadeFolder written{"vehicle", {{"Veltrand.dll", Dll(row.DllBits, 2)}, {"Veltrand.ini", allowed}}, true};
    const FolderCheck after = CheckVehicleFolder(written.AtHand(), nullptr, checker);
    EXPECT_FALSE(HasProblems(after.Plugins.at(0).Settings));
}

INSTANTIATE_TEST_SUITE_P(Width, WidthTest, testing::ValuesIn(WidthCases), NamedByCase{});

}  // namespace
