// The folder check on vehicle folders made in memory, read as the workbench
// page reads them: from a listing without sizes, round by round, each round
// given only the sizes and bytes the last one asked for. Each case must come
// out as the check made in one go with every byte at hand: the same outcome,
// findings and report; and the rounds must never ask twice for the same
// bytes.

#include <gtest/gtest.h>

#include <iterator>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "check_report.h"
#include "entry_point_list.h"
#include "folder_in_memory.h"
#include "pe_image_maker.h"
#include "test_support.h"

namespace {

// Rounds enough for any case here: a DLL takes a handful, and the settings
// files one more.
constexpr int MostRounds = 20;

// Builds a PE image of the given width that exports every name in EntryPointNames and carries a
// version resource with the given product name and major version. Product "Veltrand" makes the DLL
// this check takes for its plug-in, and any other product makes another maker's DLL.
std::string PluginDll(int bits, const std::string& product, uint16_t major)
{
    PeParts parts;
    parts.Bits = bits;
    parts.Exports.assign(std::begin(EntryPointNames), std::end(EntryPointNames));
    parts.Version = PeVersion{product, major, 0, 0};
    return MakePe(parts);
}

// These are built once, when the tests start, and shared by every case. Veltrand and Veltrand64
// differ only in width, and Another differs only in its product and version.
const std::string Veltrand = PluginDll(32, "Veltrand", 1);
const std::string Veltrand64 = PluginDll(64, "Veltrand", 1);
const std::string Another = PluginDll(32, "Doors and horns", 2);
const std::string CutShort = Veltrand.substr(0, 1000);  // within the headers' block
const std::string TextFile = "[DATA]\r\nPowerPanel=10\r\n";
const std::string Settings = "[DATA]\r\nPowerPanel=10\r\nBrakePanel=11\r\n";
// 2 MiB of 'x', which is 1 << 21 = 2,097,152 bytes. Only its size matters: the case that uses it
// expects a "too-large" finding.
const std::string TooLargeFile(size_t{1} << 21, 'x');

// A subfolder carries no bytes. Its type alone marks it as a folder in the listing.
MadeEntry Subfolder(const std::string& name) { return {name, "", FolderEntry::Type::Folder}; }

// One row of the table: the folders to make, and what the check must report for them.
struct FolderCase {
    std::string Name;
    std::vector<MadeEntry> Vehicle;  // each case holds a DLL, so that the first round must read
    // Nothing here means no simulator folder is given. The `{}` in most rows leaves the optional
    // empty.
    std::optional<std::vector<MadeEntry>> Simulator;
    // The outcome expected from the check made in one go. The round-by-round test only compares
    // against that outcome.
    FolderCheck::Outcome Result;
    // This lists every finding, notes included. The ATS.ini row ends with NoProblems yet still
    // lists two "simulator-value" findings, so codes and outcome are checked apart.
    std::vector<std::string> Codes;  // of the findings, in the report's order
};

// A failing case is named, not dumped byte by byte.
void PrintTo(const FolderCase& c, std::ostream* out) { *out << c.Name; }

using Outcome = FolderCheck::Outcome;

// Each row is run through all three tests below. Keeping a DLL in every vehicle folder means the
// first round always has bytes to ask for.
const std::vector<FolderCase> Cases = {
    {"plug-in and its settings", {{"Veltrand.dll", Veltrand}, {"Veltrand.ini", Settings}}, {}, Outcome::NoProblems, {}},
    {"no settings file", {{"Veltrand.dll", Veltrand}, {"sounds.txt", "engine.wav\n"}}, {}, Outcome::Problems, {}},
    {"renamed plug-in", {{"Class12.dll", Veltrand}, {"Class12.ini", Settings}}, {}, Outcome::NoProblems, {}},
    {"beside a plug-in of another maker",
     {{"Veltrand.dll", Veltrand}, {"Veltrand.ini", Settings}, {"Doors.dll", Another}, {"Doors.ini", "[DOORS]\r\n"}},
     {},
     Outcome::NoProblems,
     {}},
    {"two plug-ins",
     {{"Veltrand.dll", Veltrand}, {"Veltrand.ini", Settings}, {"Class12.dll", Veltrand}, {"Class12.ini", "[DATA]\r\n"}},
     {},
     Outcome::Problems,
     {}},
    {"64-bit plug-in",
     {{"Veltrand.dll", Veltrand64}, {"Veltrand.ini", Settings}},
     {},
     Outcome::Problems,
     {"other-width"}},
    {"damaged and false DLLs",
     {{"Veltrand.dll", Veltrand}, {"Broken.dll", CutShort}, {"Notes.dll", TextFile}, {"Veltrand.ini", Settings}},
     {},
     Outcome::Problems,
     {"damaged-dll", "not-a-dll"}},
    {"only a plug-in of another maker",
     {{"Doors.dll", Another}, {"readme.txt", "A vehicle.\r\n"}},
     {},
     Outcome::NothingToCheck,
     {"no-plugin"}},
    {"only DLLs no simulator loads",
     {{"Broken.dll", CutShort}, {"Notes.dll", TextFile}},
     {},
     Outcome::NothingToCheck,
     {"damaged-dll", "not-a-dll", "no-plugin"}},
    {"subfolder beside the plug-in",
     {{"Veltrand.dll", Veltrand}, Subfolder("sounds"), {"Veltrand.ini", Settings}},
     {},
     Outcome::NoProblems,
     {}},
    {"subfolder named as the settings file",
     {{"Veltrand.dll", Veltrand}, Subfolder("Veltrand.ini")},
     {},
     Outcome::Problems,
     {"not-a-file"}},
    {"settings file far too large",
     {{"Veltrand.dll", Veltrand}, {"Veltrand.ini", TooLargeFile}},
     {},
     Outcome::Problems,
     {"too-large"}},
    {"look-alike settings file",
     {{"Veltrand.dll", Veltrand}, {"Veltrand.ini.txt", Settings}},
     {},
     Outcome::Problems,
     {"look-alike"}},
    {"mistakes in the settings",
     {{"Veltrand.dll", Veltrand}, {"Veltrand.ini", "[DATA]\r\nPowerPanel=1,000\r\nBreakPanel=11\r\nPowerPanel=3\r\n"}},
     {},
     Outcome::Problems,
     {"grouped-digits", "element-off", "unknown-key", "repeated-key"}},
    {"ATS.ini in the simulator folder",
     {{"Veltrand.dll", Veltrand}, {"Veltrand.ini", "[DATA]\r\nPowerPanel=10\r\n"}},
     {{{"ATS.ini", "[DATA]\r\nBrakePanel=11\r\nNotchLag=300\r\n"}}},
     Outcome::NoProblems,
     {"simulator-value", "simulator-value"}},
    {"mistake in the ATS.ini of the simulator folder",
     {{"Veltrand.dll", Veltrand}, {"Veltrand.ini", Settings}},
     {{{"ATS.ini", "[DATA]\r\nNotchLag=-5\r\n"}}},
     Outcome::Problems,
     {"negative-notch-lag", "simulator-value"}},
    {"simulator folder without ATS.ini",
     {{"Veltrand.dll", Veltrand}, {"Veltrand.ini", Settings}},
     {{{"Train.exe", "MZ"}, Subfolder("Scenarios")}},
     Outcome::NoProblems,
     {}},
};

// The made folders of one case. SimulatorOrNone points into this object, so the pointer holds only
// while the Folders it came from lives. Each test keeps it in a local for the whole test.
struct Folders {
    MadeFolder Vehicle;
    std::optional<MadeFolder> Simulator;
    const MadeFolder* SimulatorOrNone() const { return Simulator ? &*Simulator : nullptr; }
};

Folders FoldersOf(const FolderCase& c)
{
    // ListsSizes keeps its default of false. The listing therefore gives no sizes, and the rounds
    // must ask for them as the page's would.
    Folders folders{{"vehicle", c.Vehicle}, std::nullopt};
    if (c.Simulator)
        folders.Simulator = MadeFolder{"simulator", *c.Simulator};
    return folders;
}

// Each finding as its code and the line an editor jumps to, which holds its
// path, line and text.
std::vector<std::string> FindingsOf(const FolderCheck& check)
{
    // Each line joins the code with FindingLine's path, line and text. A finding that matches in
    // code alone but differs in where or what it says still fails the comparison.
    std::vector<std::string> lines;
    for (const Finding& finding : check.Findings())
        lines.push_back(std::string(CodeName(finding.Code)) + " " + FindingLine(finding));
    return lines;
}

std::vector<std::string> CodesOf(const FolderCheck& check)
{
    std::vector<std::string> codes;
    for (const Finding& finding : check.Findings())
        codes.emplace_back(CodeName(finding.Code));
    return codes;
}

// The report is written with TimeUnit::Unnamed, the same unit the round-by-round test uses on both
// sides, so two reports differ only where the checks differ.
std::string ReportOf(const FolderCheck& check)
{
    std::ostringstream report;
    WriteReport(check, TimeUnit::Unnamed, report);
    return report.str();
}

class FolderCheckTest : public testing::TestWithParam<FolderCase> {};

TEST_P(FolderCheckTest, InOneGoComesOutAsExpected)
{
    const Folders folders = FoldersOf(GetParam());
    const FolderCheck check = CheckAtOnce(folders.Vehicle, folders.SimulatorOrNone());
    EXPECT_EQ(check.Result, GetParam().Result) << ReportOf(check);
    EXPECT_EQ(CodesOf(check), GetParam().Codes) << ReportOf(check);
    // With every size and byte at hand, a finished check has nothing left to ask for.
    EXPECT_TRUE(check.Needed.Empty());
}

TEST_P(FolderCheckTest, RoundByRoundComesOutAsInOneGo)
{
    const Folders folders = FoldersOf(GetParam());
    const FolderCheck atOnce = CheckAtOnce(folders.Vehicle, folders.SimulatorOrNone());
    const FolderCheck inRounds = CheckRoundByRound(folders.Vehicle, folders.SimulatorOrNone(), MostRounds).Check;
    // The test stops here if the rounds ran out. Comparing an Incomplete check with the one made
    // in one go would only repeat the same failure less clearly.
    ASSERT_NE(inRounds.Result, Outcome::Incomplete) << "unfinished after " << MostRounds << " rounds";
    EXPECT_EQ(inRounds.Result, atOnce.Result);
    EXPECT_EQ(FindingsOf(inRounds), FindingsOf(atOnce));
    EXPECT_EQ(ReportOf(inRounds), ReportOf(atOnce));
}

TEST_P(FolderCheckTest, EachRoundAsksOnlyForWhatItWasNotGiven)
{
    const Folders folders = FoldersOf(GetParam());
    const CheckedInRounds rounds = CheckRoundByRound(folders.Vehicle, folders.SimulatorOrNone(), MostRounds);
    // The first ask comes from a listing without sizes, so it is never empty. The last ask is
    // empty only when the check finished within MostRounds.
    ASSERT_GE(rounds.Asked.size(), 2u) << "the listing gives no sizes, so the first round cannot finish";
    EXPECT_FALSE(rounds.Asked.front().Empty());
    EXPECT_TRUE(rounds.Asked.back().Empty());
    // Sizes and ranges are keyed by the folder's index and the entry's index. A range counts as
    // asked again only when its offset and length both match one given earlier.
    std::set<std::tuple<size_t, size_t>> sizesGiven;                     // folder, entry
    std::set<std::tuple<size_t, size_t, uint64_t, size_t>> rangesGiven;  // folder, entry, offset, length
    // Each round's asks are checked against earlier rounds before they are added. That order keeps
    // a round from being compared with itself, so a repeat inside one round is not counted.
    for (size_t round = 0; round < rounds.Asked.size(); ++round) {
        const Wanted& asked = rounds.Asked[round];
        // The loop runs over both folder roles even when a case has no simulator folder. For such
        // a case the simulator's lists are expected to stay empty.
        for (size_t folder = 0; folder < FolderRoleCount; ++folder) {
            for (const size_t entry : asked.Sizes[folder])
                EXPECT_FALSE(sizesGiven.contains({folder, entry}))
                    << "round " << round + 1 << " asks again for the size of entry " << entry;
            for (const Wanted::Range& range : asked.Ranges[folder])
                EXPECT_FALSE(rangesGiven.contains({folder, range.Entry, range.Offset, range.Length}))
                    << "round " << round + 1 << " asks again for " << range.Length << " bytes at " << range.Offset
                    << " of entry " << range.Entry;
        }
        // These are recorded only after the round is checked, as CheckRoundByRound gives them to
        // the held bytes before the next round.
        for (size_t folder = 0; folder < FolderRoleCount; ++folder) {
            for (const size_t entry : asked.Sizes[folder])
                sizesGiven.insert({folder, entry});
            for (const Wanted::Range& range : asked.Ranges[folder])
                rangesGiven.insert({folder, range.Entry, range.Offset, range.Length});
        }
    }
}

// NamedByCase names each instance after the row's Name. PrintTo keeps failure output to that name
// instead of the folders' bytes.
INSTANTIATE_TEST_SUITE_P(Folders, FolderCheckTest, testing::ValuesIn(Cases), NamedByCase{});

}  // namespace
