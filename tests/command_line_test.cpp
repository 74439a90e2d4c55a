// veltrand-drive at the edges of its command line: every failure ends with a
// message and the documented status, and a run that fails leaves no chart
// behind, nor replaces one that was there.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "command_line.h"
#include "pe_image_maker.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* Scenario = "frames 0 100 step 50\nat 50 power 1\n";
// Written to chart.svg before every case. Afterwards it must still be there, byte for byte, unless
// the case sets ChartReplaced, so a failing run can neither overwrite nor delete a chart.
constexpr const char* OldChart = "<svg>an older chart</svg>";

// Fields in the order a case reads, not packed.
struct CommandCase {  // NOLINT(clang-analyzer-optin.performance.Padding)
    // Printed by PrintTo below, so a failure names its case rather than dumping the struct.
    const char* Name;
    // Every other argument is a name inside the scratch folder, which resolves there because the
    // driver is started in that folder.
    std::vector<std::string> Arguments;  // MODULE stands for a copy of the module, NOT_A_PLUGIN for another module
    // The cases expect 0, 1 or 2; every line the parser rejects expects 2, while a module that
    // cannot be loaded for a run expects 1.
    int Status;
    // Matched as a substring of standard error followed by standard output, so an empty message,
    // as in ChartOfASuccessfulRun, matches any output.
    const char* Message;         // part of what the program says
    // When true, chart.svg must begin with "<svg xmlns="; otherwise it must still equal OldChart.
    bool ChartReplaced = false;  // chart.svg, which holds OldChart before the run
};

// Several flags appear in every position on the line (--fix before, between and after --check and
// its path) so that order is tested, not just presence. HelpWinsOverAFixWithARun expects status 0
// and the help text even though --fix with a run is otherwise rejected.
const CommandCase CommandCases[] = {
    {"EmptyModule", {"", "run.scn"}, 2, "the PLUGIN is an empty argument"},
    {"EmptyScenario", {"MODULE", ""}, 2, "the SCENARIO is an empty argument"},
    {"EmptyCheck",
     {"--check", ""},
     2,
     "--check is followed by an empty argument; it needs a FOLDER, the PLUGIN or a FILE.ini"},
    {"EmptyChart", {"--svg", "", "MODULE", "run.scn"}, 2, "--svg is followed by an empty argument; it needs a FILE"},
    {"CheckWithoutItsPath", {"--check"}, 2, "--check needs a FOLDER, the PLUGIN or a FILE.ini"},
    {"NoArguments", {}, 2, "expected the PLUGIN (Veltrand.dll) and then a SCENARIO"},
    {"UnknownOption", {"--fast", "MODULE", "run.scn"}, 2, "unknown option --fast"},
    {"AllAndCsv", {"--all", "--csv", "MODULE", "run.scn"}, 2, "--all and --csv go alone"},
    {"CheckAndARun", {"--check", "MODULE", "run.scn"}, 2, "--check goes alone"},
    {"ThreeArguments", {"MODULE", "run.scn", "more"}, 2, "unexpected argument more"},
    {"MissingScenario", {"--svg", "chart.svg", "MODULE", "missing.scn"}, 2, "cannot read missing.scn: no such file"},
    {"ScenarioIsAFolder",
     {"--svg", "chart.svg", "MODULE", "folder"},
     2,
     "cannot read folder: it is a folder, not a file"},
    {"ScenarioThatDoesNotParse", {"--svg", "chart.svg", "MODULE", "bad.scn"}, 2, "bad.scn:1: expected"},
    {"MissingModule", {"--svg", "chart.svg", "missing.so", "run.scn"}, 1, "cannot load missing.so"},
    {"ModuleIsText", {"--svg", "chart.svg", "run.scn", "run.scn"}, 1, "cannot load run.scn: it is not a shared object"},
    {"ModuleWithoutTheEntryPoints",
     {"--svg", "chart.svg", "NOT_A_PLUGIN", "run.scn"},
     1,
     "it lacks SetVehicleSpec, which the simulator calls"},
    {"ChartIntoAMissingFolder", {"--svg", "no/chart.svg", "MODULE", "run.scn"}, 2, "cannot write no/chart.svg"},
    {"CheckOfAMissingModule", {"--check", "missing.so"}, 2, "cannot check missing.so: no such file"},
    {"CheckOfAFolderWithoutAPlugin", {"--check", "folder"}, 2, "folder: no DLL here, so no plug-in to check"},
    {"FolderDroppedOnTheProgram", {"folder"}, 2, "folder: no DLL here, so no plug-in to check"},
    {"SimulatorWithoutAFolder",
     {"--check", "clean.ini", "--simulator", "folder"},
     2,
     "--simulator goes with a vehicle folder"},
    {"SimulatorThatIsNoFolder",
     {"--check", "folder", "--simulator", "clean.ini"},
     2,
     "--simulator clean.ini is no folder"},
    {"CheckOfTextNamedLikeAModule", {"--check", "text.so"}, 2, "cannot check text.so: it is not a shared object"},
    {"ModuleIsAFolder", {"folder", "run.scn"}, 1, "cannot load folder: it is a folder, not the plug-in"},
    {"ModuleIsTextNamedLikeAModule", {"text.so", "run.scn"}, 1, "cannot load text.so: it is not a shared object"},
    {"OneFileIsChecked", {"clean.ini"}, 0, "No problems found. The panel shows the power notch at element 10"},
    {"OneModuleIsChecked", {"MODULE"}, 1, "# Veltrand.ini: not found; the plug-in creates it"},
    {"TimeUnitNamed", {"--time-unit", "ms", "--check", "clean.ini"}, 0, "rested longer than 0.25 s"},
    {"TimeUnitUnknown", {"--time-unit", "minutes", "MODULE", "run.scn"}, 2, "--time-unit takes ms (milliseconds) or s"},
    {"ChartOfASuccessfulRun", {"--svg", "chart.svg", "MODULE", "run.scn"}, 0, "", true},
    {"WindowsDllForAModule",
     {"windows.dll", "run.scn"},
     1,
     "cannot load windows.dll: it is a plug-in for another system than this one"},
    {"WindowsProgramForAModule",
     {"program.dll", "run.scn"},
     1,
     "cannot load program.dll: it is not a shared object, whatever its name says"},
    {"CheckOfAWindowsProgram",
     {"--check", "program.dll"},
     2,
     "cannot check program.dll: it is not a shared object, whatever its name says"},
    {"CheckOfADamagedWindowsDllIsACheckOfAModule", {"--check", "damaged.dll"}, 1, "# damaged.ini: not found"},
    {"FixAfterTheCheckedPath", {"--check", "clean.ini", "--fix"}, 0, "No problems found."},
    {"FixBetweenCheckAndItsPath", {"--check", "--fix", "clean.ini"}, 0, "No problems found."},
    {"FixBeforeCheck", {"--fix", "--check", "clean.ini"}, 0, "No problems found."},
    {"FixWithALonePath", {"--fix", "clean.ini"}, 0, "No problems found."},
    {"FixOfAFolderWithItsSimulator",
     {"--fix", "folder", "--simulator", "folder"},
     2,
     "folder: no DLL here, so no plug-in to check"},
    {"FixAndCheckWithoutAPath", {"--check", "--fix"}, 2, "--check needs a FOLDER, the PLUGIN or a FILE.ini"},
    {"FixAndCheckOfTwoPaths", {"--check", "--fix", "clean.ini", "run.scn"}, 2, "--check goes alone"},
    {"FixWithARun", {"--fix", "MODULE", "run.scn"}, 2, "--fix goes with a check"},
    {"FixWithAChartOfOneFile", {"--fix", "--svg", "chart.svg", "clean.ini"}, 2, "--fix goes with a check"},
    {"FixAlone", {"--fix"}, 2, "--fix goes with a check"},
    {"ChooseWithoutFix", {"--check", "clean.ini", "--choose"}, 2, "--choose goes with --fix"},
    {"SixtyFourWithoutInstall", {"--64", "folder"}, 2, "--64 goes with --install"},
    {"InstallWithoutItsFolder", {"--install"}, 2, "--install needs a vehicle FOLDER"},
    {"InstallWithAFix", {"--install", "folder", "--fix"}, 2, "--install goes alone, but for --64"},
    {"InstallIntoAFile", {"--install", "--64", "clean.ini"}, 2, "cannot check clean.ini: it is no folder"},
    {"HelpWinsOverAFixWithARun", {"--fix", "MODULE", "run.scn", "--help"}, 0, "  --fix            with a check"},
    {"FormatTextIsTheReport", {"--check", "clean.ini", "--format", "text"}, 0, "No problems found. The panel shows"},
    {"FormatJsonOfAFileDropped", {"--format", "json", "clean.ini"}, 0, "\n  \"exitStatus\": 0\n}\n"},
    {"FormatSarifOfAModule", {"--check", "MODULE", "--format", "sarif"}, 1, "\"exitCode\": 1"},
    {"FormatOfAMissingFile", {"--check", "missing.ini", "--format", "json"}, 2, "cannot check missing.ini"},
    {"FormatUnknown", {"--check", "clean.ini", "--format", "xml"}, 2, "--format takes text, json or sarif, not xml"},
    {"FormatWithoutItsName", {"--check", "clean.ini", "--format"}, 2, "--format needs a FORMAT, text, json or sarif"},
    {"FormatGivenTwice",
     {"--format", "json", "--check", "clean.ini", "--format", "sarif"},
     2,
     "--format is given twice"},
    {"FormatWithARun", {"--format", "json", "MODULE", "run.scn"}, 2, "--format goes with a check"},
    {"ChooseWithAReportForPrograms",
     {"--fix", "--choose", "clean.ini", "--format", "json"},
     2,
     "--choose asks its questions beside the text report"},
};

// Google Test calls this overload to print a parameter, here only its Name.
void PrintTo(const CommandCase& c, std::ostream* out) { *out << c.Name; }

// Runs the driver in the folder; answers its exit status (-1: it did not
// exit normally) and leaves its output in stdout.txt and stderr.txt.
int RunDriver(const fs::path& folder, const std::vector<std::string>& arguments)
{
    // argv[0] is the driver's own path, which is also the file execv runs.
    std::vector<std::string> words{VELTRAND_DRIVER_PATH};
    words.insert(words.end(), arguments.begin(), arguments.end());
    // argv holds pointers into the strings of words, so words must stay alive and unresized until
    // execv; data() gives the non-const char* execv takes.
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& word : words)
        argv.push_back(word.data());
    // execv reads the array up to a null pointer.
    argv.push_back(nullptr);
    // Both paths are built before fork, so the child only has to change folder, redirect and exec.
    const std::string errors = (folder / "stderr.txt").string();
    const std::string output = (folder / "stdout.txt").string();
    const pid_t child = fork();
    // In the child: a failed chdir or redirect exits with 127 before exec, and _exit skips the
    // parent's atexit handlers and the stdio buffers the child inherited.
    if (child == 0) {
        if (chdir(folder.c_str()) != 0 || !freopen(errors.c_str(), "w", stderr) ||
            !freopen(output.c_str(), "w", stdout))
            _exit(127);
        // execv returns only if it fails, which again ends the child with 127.
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    // Blocks until the child ends; a normal exit answers its code, a death by signal answers -1,
    // which matches no case's Status.
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class CommandLineTest : public testing::TestWithParam<CommandCase> {};

TEST_P(CommandLineTest, EndsWithAMessageAndItsStatus)
{
    // A folder per test name keeps each case's files and outputs apart.
    const TestFolder scratch(CurrentTestName());
    const fs::path& folder = scratch.Path();
    fs::copy_file(VELTRAND_MODULE_PATH, folder / "Veltrand.so");
    fs::copy_file(VELTRAND_NOT_A_PLUGIN_PATH, folder / "other.so");
    fs::create_directory(folder / "folder");
    std::ofstream(folder / "run.scn") << Scenario;
    std::ofstream(folder / "bad.scn") << "frames 0 100\n";
    // Settings text under a module's name, for the cases where the driver must tell text from a
    // shared object.
    std::ofstream(folder / "text.so") << "[DATA]\nPowerPanel=10\n";
    // NotchLag=250 is what TimeUnitNamed expects to see reported, with --time-unit ms, as 0.25 s.
    std::ofstream(folder / "clean.ini") << "[DATA]\nPowerPanel=10\nNotchLag=250\n";
    std::ofstream(folder / "chart.svg") << OldChart;
    // The same parts as windows.dll but with Dll cleared, so program.dll is a Windows program
    // rather than a DLL.
    PeParts program{32, {}, std::nullopt};
    program.Dll = false;
    const std::string windowsDll = MakePe({32, {}, std::nullopt});
    std::ofstream(folder / "windows.dll", std::ios::binary) << windowsDll;
    std::ofstream(folder / "program.dll", std::ios::binary) << MakePe(program);
    // The DLL cut to PeExportsAt / 4 bytes; the damaged case expects the driver to check it as a
    // module anyway and report damaged.ini as not found.
    std::ofstream(folder / "damaged.dll", std::ios::binary) << windowsDll.substr(0, PeExportsAt / 4);

    // A copy, since the placeholders are replaced in place.
    std::vector<std::string> arguments = GetParam().Arguments;
    for (std::string& argument : arguments)
        argument = argument == "MODULE" ? "Veltrand.so" : argument == "NOT_A_PLUGIN" ? "other.so" : argument;
    // EXPECT rather than ASSERT, so that a wrong status still leaves the message, chart and
    // temporary-file checks to run.
    EXPECT_EQ(RunDriver(folder, arguments), GetParam().Status);
    // Joined so the message may be on either stream.
    const std::string said = ReadFile(folder / "stderr.txt") + ReadFile(folder / "stdout.txt");
    EXPECT_NE(said.find(GetParam().Message), std::string::npos) << said;

    // Read for every case, including those whose driver never reaches the chart.
    const std::string chart = ReadFile(folder / "chart.svg");
    if (GetParam().ChartReplaced) {
        EXPECT_TRUE(chart.starts_with("<svg xmlns=")) << "the chart is drawn in place of the old one";
    } else {
        EXPECT_EQ(chart, OldChart) << "a failed run leaves the chart that was there";
    }
    // A name containing .tmp anywhere in the scratch folder fails the case, whether the run
    // succeeded or not.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos)
            << "no temporary file is left: " << entry.path();
}

INSTANTIATE_TEST_SUITE_P(Commands, CommandLineTest, testing::ValuesIn(CommandCases), NamedByCase{});

// What the parser makes of a line with --fix, before anything is run.
// Fields in the order a case reads, not packed.
struct FixCase {  // NOLINT(clang-analyzer-optin.performance.Padding)
    const char* Name;
    std::vector<const char*> Arguments;
    // The command the parser chose, which is compared even when the line has a problem.
    Options::Command What;
    // Compared only for a good line whose command is Check.
    const char* CheckPath;
    // Cases with a problem still expect true, so the parser records --fix before it rejects the
    // line.
    bool Fix;
    // Must be a prefix of the parser's problem text.
    const char* Problem;  // empty: the line is good
};

// A lone path ("vehicle") is parsed as a check, and -h turns any line into Help with no problem.
const FixCase FixCases[] = {
    {"AfterTheCheckedPath", {"--check", "vehicle", "--fix"}, Options::Command::Check, "vehicle", true, ""},
    {"BetweenCheckAndItsPath", {"--check", "--fix", "vehicle"}, Options::Command::Check, "vehicle", true, ""},
    {"BeforeCheck", {"--fix", "--check", "vehicle"}, Options::Command::Check, "vehicle", true, ""},
    {"WithALonePath", {"--fix", "vehicle"}, Options::Command::Check, "vehicle", true, ""},
    {"WithASimulator",
     {"--check", "--fix", "--simulator", "sim", "vehicle"},
     Options::Command::Check,
     "vehicle",
     true,
     ""},
    {"DroppedFileIsNoFix", {"vehicle"}, Options::Command::Check, "vehicle", false, ""},
    {"CheckIsNoFix", {"--check", "vehicle"}, Options::Command::Check, "vehicle", false, ""},
    {"CheckWithoutAPath", {"--check", "--fix"}, Options::Command::Check, "", true, "--check needs a FOLDER"},
    {"WithARun", {"--fix", "module.so", "run.scn"}, Options::Command::Run, "", true, "--fix goes with a check"},
    {"Alone", {"--fix"}, Options::Command::Run, "", true, "--fix goes with a check"},
    {"HelpWins", {"--fix", "module.so", "run.scn", "-h"}, Options::Command::Help, "", true, ""},
};

void PrintTo(const FixCase& c, std::ostream* out) { *out << c.Name; }

class FixOptionTest : public testing::TestWithParam<FixCase> {};

TEST_P(FixOptionTest, GoesOnlyWithACheck)
{
    // ParseOptions takes argc and argv as main receives them, so the program's name goes first.
    std::vector<const char*> argv{"veltrand-drive"};
    argv.insert(argv.end(), GetParam().Arguments.begin(), GetParam().Arguments.end());
    const ParsedOptions parsed = ParseOptions(static_cast<int>(argv.size()), argv.data());
    // find() == 0 requires a prefix; an empty expected problem is found at 0 in any text, so the
    // next line is what demands an empty problem.
    EXPECT_EQ(parsed.Problem.find(GetParam().Problem), 0u) << parsed.Problem;
    EXPECT_EQ(parsed.Problem.empty(), std::string(GetParam().Problem).empty()) << parsed.Problem;
    EXPECT_EQ(parsed.Chosen.What, GetParam().What);
    EXPECT_EQ(parsed.Chosen.Fix, GetParam().Fix);
    // A rejected line or another command leaves CheckPath unchecked.
    if (parsed.Problem.empty() && GetParam().What == Options::Command::Check) {
        EXPECT_EQ(parsed.Chosen.CheckPath, GetParam().CheckPath);
    }
}

INSTANTIATE_TEST_SUITE_P(Fix, FixOptionTest, testing::ValuesIn(FixCases), NamedByCase{});

// With --fix and a report for programs, the standard output holds the
// report alone, of the check after the fix, and the fix says what it
// changed on the error output.
TEST(FixWithAReportForPrograms, SaysItsChangesOnTheErrorOutput)
{
    const TestFolder scratch(CurrentTestName());
    const fs::path& folder = scratch.Path();
    // BreakPanel is a misspelled key, which the fix is expected to rename and the check before it
    // to report.
    std::ofstream(folder / "Veltrand.ini") << "[DATA]\nBreakPanel=11\n";
    EXPECT_EQ(RunDriver(folder, {"--fix", "Veltrand.ini", "--format", "json"}), 0);
    const std::string report = ReadFile(folder / "stdout.txt");
    // Standard output must be exactly one JSON object, with no fix messages before or after it.
    EXPECT_TRUE(report.starts_with("{\n") && report.ends_with("\n}\n")) << report;
    EXPECT_EQ(report.find(": fixed: "), std::string::npos) << report;
    // The key's problem must be gone from the report, which shows the report comes from the check
    // after the fix.
    EXPECT_EQ(report.find("unknown-key"), std::string::npos) << "the report is of the check after the fix: " << report;
    EXPECT_NE(ReadFile(folder / "stderr.txt").find("Veltrand.ini:2: fixed: "), std::string::npos);
    // The file itself is rewritten with only the key's name changed.
    EXPECT_EQ(ReadFile(folder / "Veltrand.ini"), "[DATA]\nBrakePanel=11\n");
}

// Matches exact text, spaces included: an option's description starts after a 19-character column
// (two spaces, the option, padding), and its continuation lines are indented to the same column.
// --simulator FOLDER is longer than the column and pushes its text further right.
TEST(Help, ListsEveryOptionInItsColumn)
{
    std::ostringstream help;
    PrintHelp(help);
    EXPECT_NE(help.str().find("\n  --time-unit UNIT the simulator's time unit, ms or s: times are then given in\n"
                              "                   seconds and as clock times\n"),
              std::string::npos)
        << help.str();
    EXPECT_NE(help.str().find("\n  --simulator FOLDER  with a FOLDER to check: the simulator's folder, for its "
                              "ATS.ini\n  --fix            with a check: make every change the check is sure of, "
                              "keeping a\n                   backup of each file it changes; then check again\n"),
              std::string::npos)
        << help.str();
    // The usage line for a check, with each optional part bracketed inside the one it belongs to.
    EXPECT_NE(help.str().find("--check FOLDER [--simulator FOLDER] [--fix [--choose]] [--format FORMAT]\n"),
              std::string::npos)
        << help.str();
}

}  // namespace
