/*
 * Parses the command line into Options and writes the usage and help text, all from one table of
 * option rows. ParseOptions reads every argument through ParseArgument, which looks each up in
 * Rows, takes its value where one is needed, and lets the row's Apply function change the options;
 * only the first problem is kept. Once every argument is read, --help or --version wins outright.
 * Then the combinations are tested: an install, a check, a lone file taken as a check, or a run of
 * PLUGIN and SCENARIO. Usage and PrintHelp spell the options from the same rows.
 */
#include "command_line.h"

#include <array>
#include <string_view>
#include <vector>

#include "scenario.h"

namespace {

// What an option does to the options: the problem in words, or empty.
using ApplyOption = std::string (*)(Options& options, const std::string& value);

// One option of the command line. The parser, the usage and the help's list
// of options are all made from these rows.
struct OptionRow {
    std::string_view Name{};   // as typed: "--svg"
    std::string_view Value{};  // the name of its value in the help ("FILE"); empty: it takes none
    std::string_view Needs{};  // what its value is, for "--svg needs a FILE"
    std::string_view Help{};   // its words in the help, a line each; empty: not listed
    // Rows without an Answer must set this, since ParseArgument calls it without a null test once
    // the Answer test has passed; --help, -h and --version leave it null.
    ApplyOption Apply = nullptr;
    // --help and --version: what the program does instead of anything else,
    // decided once every argument is read.
    std::optional<Options::Command> Answer{};
    // --check: when the argument after it is another option, its value is
    // the one path that stands alone (--check --fix PATH).
    bool ValueMayBeTheLonePath = false;
};

// Shared by --all and --csv. Options start at ChangedFrames, so any second frame format fails:
// --all --csv, --csv --all and even --all twice all answer the same problem.
std::string ChooseFormat(Options& options, FrameReport::Format format)
{
    if (options.Format != FrameReport::Format::ChangedFrames)
        return "--all and --csv go alone";
    options.Format = format;
    return {};
}

std::string ChooseAllFrames(Options& options, const std::string&)
{
    return ChooseFormat(options, FrameReport::Format::AllFrames);
}

std::string ChooseCsv(Options& options, const std::string&) { return ChooseFormat(options, FrameReport::Format::Csv); }

// A later --svg replaces an earlier one; nothing here looks at the file.
std::string ChooseChart(Options& options, const std::string& path)
{
    options.SvgPath = path;
    return {};
}

std::string ChooseTimeUnit(Options& options, const std::string& name)
{
    // A name TimeUnitNamed does not know leaves Unit as it was and is reported back in the
    // problem.
    const std::optional<TimeUnit> unit = TimeUnitNamed(name);
    if (!unit)
        return "--time-unit takes ms (milliseconds) or s (seconds), not " + name;
    options.Unit = *unit;
    return {};
}

std::string ChooseCheck(Options& options, const std::string& path)
{
    // path is empty when --check was followed by another option; CheckArgumentsOfACheck then takes
    // the path from the positional arguments.
    options.What = Options::Command::Check;
    options.CheckPath = path;
    return {};
}

std::string ChooseInstall(Options& options, const std::string& folder)
{
    // As with --check, folder may be empty here and is then filled from the lone positional
    // argument by CheckArgumentsOfAnInstall.
    options.What = Options::Command::Install;
    options.InstallFolder = folder;
    return {};
}

std::string ChooseSimulator(Options& options, const std::string& folder)
{
    // Tested later only against the count of positional arguments, and refused with --install.
    options.SimulatorFolder = folder;
    return {};
}

// An option that turns a choice on: --fix, --choose.
template <bool Options::*Choice>
std::string TurnOn(Options& options, const std::string&)
{
    // Instantiated once for each bool field of Options: TurnOn<&Options::Fix> sets Fix, and so on;
    // a repeat sets it again.
    options.*Choice = true;
    return {};
}

std::string ChooseReportFormat(Options& options, const std::string& name)
{
    const std::optional<ReportFormat> format = ReportFormatNamed(name);
    if (!format)
        return "--format takes " + ReportFormatNames() + ", not " + name;
    // The same format given twice is accepted; only two different ones are refused, as in --format
    // json --format sarif.
    if (options.CheckFormat && *options.CheckFormat != *format)
        return "--format is given twice";
    options.CheckFormat = format;
    return {};
}

constexpr OptionRow All{
    .Name = "--all", .Help = "print every frame, not only those at which something changed", .Apply = ChooseAllFrames};
constexpr OptionRow Csv{.Name = "--csv",
                        .Help = "print every frame as comma-separated values, for a spreadsheet;\n"
                                "the lines about the settings stay on screen, so that \"> run.csv\"\n"
                                "saves the table alone",
                        .Apply = ChooseCsv};
constexpr OptionRow Svg{.Name = "--svg",
                        .Value = "FILE",
                        .Needs = "a FILE",
                        .Help = "also draw the run as a chart into FILE, for a web browser",
                        .Apply = ChooseChart};
constexpr OptionRow Unit{.Name = "--time-unit",
                         .Value = "UNIT",
                         .Needs = "a UNIT, ms or s",
                         .Help = "the simulator's time unit, ms or s: times are then given in\n"
                                 "seconds and as clock times",
                         .Apply = ChooseTimeUnit};
// For --check --fix PATH, the next argument is a row name, so --check takes no value and PATH,
// left positional, becomes the path.
constexpr OptionRow Check{.Name = "--check",
                          .Value = "FILE",
                          .Needs = "a FOLDER, the PLUGIN or a FILE.ini",
                          .Help = "check FILE, or a FOLDER, as above",
                          .Apply = ChooseCheck,
                          .ValueMayBeTheLonePath = true};
constexpr OptionRow Simulator{.Name = "--simulator",
                              .Value = "FOLDER",
                              .Needs = "the simulator's FOLDER",
                              .Help = "with a FOLDER to check: the simulator's folder, for its ATS.ini",
                              .Apply = ChooseSimulator};
constexpr OptionRow Fix{.Name = "--fix",
                        .Help = "with a check: make every change the check is sure of, keeping a\n"
                                "backup of each file it changes; then check again",
                        .Apply = TurnOn<&Options::Fix>};
constexpr OptionRow Choose{.Name = "--choose",
                           .Help = "with --fix: then ask, for each mistake that may mean one of\n"
                                   "several things, which one you mean (Enter alone leaves it)",
                           .Apply = TurnOn<&Options::Choose>};
constexpr OptionRow Format{.Name = "--format",
                           .Value = "FORMAT",
                           .Needs = "a FORMAT, text, json or sarif",
                           .Help = "with a check: print its report as text (the default), as json,\n"
                                   "or as sarif for code scanning; with --fix, what the fix\n"
                                   "changed stays on screen, so that \"> report.json\" saves the\n"
                                   "report alone",
                           .Apply = ChooseReportFormat};
// Likewise --install --64 FOLDER leaves FOLDER positional for CheckArgumentsOfAnInstall.
constexpr OptionRow Install{.Name = "--install",
                            .Value = "FOLDER",
                            .Needs = "a vehicle FOLDER",
                            .Help = "put the plug-in from this package in FOLDER, which holds none:\n"
                                    "Veltrand.dll, and Veltrand.ini beside it with every output off;\n"
                                    "an older Veltrand there is updated instead",
                            .Apply = ChooseInstall,
                            .ValueMayBeTheLonePath = true};
constexpr OptionRow SixtyFour{.Name = "--64",
                              .Help = "with --install: the 64-bit DLL, for a 64-bit simulator",
                              .Apply = TurnOn<&Options::SixtyFourBit>};
// No Apply: ParseArgument returns before reaching it for any row with an Answer.
constexpr OptionRow Help{.Name = "--help", .Help = "print this help", .Answer = Options::Command::Help};
// Empty Help: -h is parsed but not listed among the options in the help.
constexpr OptionRow ShortHelp{.Name = "-h", .Answer = Options::Command::Help};
constexpr OptionRow Version{.Name = "--version", .Help = "print the version", .Answer = Options::Command::Version};

// In the help's order.
constexpr std::array Rows{All,    Csv,    Svg,     Unit,      Check, Simulator, Fix,
                          Choose, Format, Install, SixtyFour, Help,  ShortHelp, Version};

constexpr size_t OptionIndent = 2;   // where an option starts in the help
constexpr size_t OptionColumn = 17;  // where its words start, after the indent
constexpr size_t OptionGap = 2;      // between an option too long for the column and its words
constexpr size_t EventColumn = 15;   // where the meaning of an event word starts in the help

// An exact, case-sensitive match: "--SVG" or "--svg=out.svg" finds no row and, starting with '-',
// is an unknown option. The pointer is into the static Rows.
const OptionRow* RowNamed(std::string_view argument)
{
    for (const OptionRow& row : Rows)
        if (row.Name == argument)
            return &row;
    return nullptr;
}

// An option as the usage and the help spell it: "--svg FILE".
std::string Spelled(const OptionRow& row)
{
    return std::string(row.Name) + (row.Value.empty() ? "" : " " + std::string(row.Value));
}

// Takes the value of an option that needs one, or says what is missing.
std::string TakeValue(const std::vector<std::string>& arguments, size_t& i, const OptionRow& row, std::string& value)
{
    // The option is the last argument, so there is nothing to take: "--svg" at the end gives
    // "--svg needs a FILE".
    if (i + 1 >= arguments.size())
        return arguments[i] + " needs " + std::string(row.Needs);
    // Advancing i consumes the value, so ParseOptions's loop does not read it as an argument of
    // its own; a value starting with '-' is taken as it is.
    value = arguments[++i];
    // An empty value is refused; after the increment, arguments[i - 1] names the option in the
    // message.
    if (value.empty())
        return arguments[i - 1] + " is followed by an empty argument; it needs " + std::string(row.Needs);
    return {};
}

std::string ParseArgument(const std::vector<std::string>& arguments, size_t& i, Options& options,
                          std::vector<std::string>& positional)
{
    const std::string& argument = arguments[i];
    const OptionRow* row = RowNamed(argument);
    if (row == nullptr) {
        // A lone "-" and an empty argument are kept as positional; CheckRunArguments and the
        // check's tests then judge empty ones.
        if (argument.size() > 1 && argument[0] == '-')
            return "unknown option " + argument;
        positional.push_back(argument);
        return {};
    }
    if (row->Answer)
        return {};  // decided once every argument is read
    std::string value;
    // Only for --check and --install: when the next argument names a known option, the value is
    // left for a positional argument and Apply gets an empty string. An unknown next option, such
    // as --foo, is still taken as the value.
    const bool valueLater = row->ValueMayBeTheLonePath && i + 1 < arguments.size() && RowNamed(arguments[i + 1]);
    // Ordinary rows always take the next argument: "--svg --fix" takes "--fix" as the file.
    if (!row->Value.empty() && !valueLater)
        if (std::string problem = TakeValue(arguments, i, *row, value); !problem.empty())
            return problem;
    return row->Apply(options, value);
}

// What is wrong with a check asked for by --check. Its path, where it does
// not follow --check, is the one argument that stands alone.
std::string CheckArgumentsOfACheck(std::vector<std::string> positional, Options& options)
{
    // Without a path after --check, the first positional argument is the path, and any further one
    // is refused below.
    if (options.CheckPath.empty()) {
        if (positional.empty() || positional[0].empty())
            return std::string(Check.Name) + " needs " + std::string(Check.Needs);
        options.CheckPath = positional[0];
        positional.erase(positional.begin());
    }
    // Run-only choices are refused too: --svg, --all or --csv with a check answer "--check goes
    // alone".
    if (!positional.empty() || options.SvgPath || options.Format != FrameReport::Format::ChangedFrames)
        return "--check goes alone";
    return {};
}

// What is wrong with an install asked for by --install. Its folder, where it
// does not follow --install, is the one argument that stands alone.
std::string CheckArgumentsOfAnInstall(std::vector<std::string> positional, Options& options)
{
    // Exactly one positional argument is the folder here; none or two both answer that --install
    // needs a folder.
    if (options.InstallFolder.empty()) {
        if (positional.size() != 1 || positional[0].empty())
            return std::string(Install.Name) + " needs " + std::string(Install.Needs);
        options.InstallFolder = positional[0];
        positional.clear();
    }
    // --choose needs no test of its own here: without --fix it was already refused, and --fix is
    // refused here.
    if (!positional.empty() || options.Fix || options.CheckFormat || options.SimulatorFolder || options.SvgPath ||
        options.Format != FrameReport::Format::ChangedFrames)
        return "--install goes alone, but for --64";
    return {};
}

// What is wrong with the positional arguments of a run.
std::string CheckRunArguments(const std::vector<std::string>& positional, Options& options)
{
    // Tested in this order, so "a b c" answers unexpected argument c before any emptiness test,
    // and an empty first of two answers that the PLUGIN is empty.
    if (positional.size() > 2)
        return "unexpected argument " + positional[2];
    if (positional.empty())
        return "expected the PLUGIN (Veltrand.dll) and then a SCENARIO";
    if (positional[0].empty())
        return "the PLUGIN is an empty argument";
    if (positional.size() < 2)
        return "expected a SCENARIO after the PLUGIN";
    if (positional[1].empty())
        return "the SCENARIO is an empty argument";
    options.ModulePath = positional[0];
    options.ScenarioPath = positional[1];
    return {};
}

}  // namespace

// argv[0], the program's own name, is skipped.
ParsedOptions ParseOptions(int argc, const char* const* argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    ParsedOptions parsed;
    Options& options = parsed.Chosen;
    std::vector<std::string> positional;
    // Every argument is read even after a problem, so later ones still set their options; only the
    // first problem is kept.
    for (size_t i = 0; i < arguments.size(); ++i)
        if (std::string problem = ParseArgument(arguments, i, options, positional);
            !problem.empty() && parsed.Problem.empty())
            parsed.Problem = problem;

    // --help and --version win over anything else, even a mistake.
    for (const std::string& argument : arguments)
        if (const OptionRow* row = RowNamed(argument); row != nullptr && row->Answer) {
            // The first answering argument in order wins, so --version --help prints the version;
            // the raw arguments are scanned, so a --help taken as another option's value still
            // answers.
            options.What = *row->Answer;
            parsed.Problem.clear();
            return parsed;
        }
    if (options.Choose && !options.Fix)
        parsed.Problem = "--choose goes with --fix";
    // Its questions would stand in the middle of a report for programs.
    else if (options.Choose && options.CheckFormat.value_or(ReportFormat::Text) != ReportFormat::Text)
        parsed.Problem = "--choose asks its questions beside the text report, not with --format json or sarif";
    else if (options.SixtyFourBit && options.What != Options::Command::Install)
        parsed.Problem = "--64 goes with --install";
    // The three tests above form one chain, so at most one of their problems is reported, in that
    // order.
    if (!parsed.Problem.empty())
        return parsed;
    // What holds one command, so of --check and --install the later one on the line decides which
    // arguments are tested.
    if (options.What == Options::Command::Install) {
        parsed.Problem = CheckArgumentsOfAnInstall(positional, options);
        return parsed;
    }
    if (options.What == Options::Command::Check) {
        parsed.Problem = CheckArgumentsOfACheck(positional, options);
        return parsed;
    }
    // With no check asked for, --simulator needs exactly one positional argument, which the
    // lone-file rule below can then take as a check.
    if (options.SimulatorFolder && positional.size() != 1)
        parsed.Problem = "--simulator goes with a check of a vehicle folder";
    if (!parsed.Problem.empty())
        return parsed;
    // One file and nothing else is a check of it: a file dropped on the
    // program, which is never a fix unless --fix says so.
    if (positional.size() == 1 && !positional[0].empty() && !options.SvgPath &&
        options.Format == FrameReport::Format::ChangedFrames) {
        // A single path with no run options: "veltrand-drive FOLDER" is the same as "--check
        // FOLDER".
        options.What = Options::Command::Check;
        options.CheckPath = positional[0];
        return parsed;
    }
    // --fix and --format reach here only on a run of PLUGIN and SCENARIO, which takes neither.
    if (options.Fix) {
        parsed.Problem = "--fix goes with a check";
        return parsed;
    }
    if (options.CheckFormat) {
        parsed.Problem = "--format goes with a check";
        return parsed;
    }
    parsed.Problem = CheckRunArguments(positional, options);
    return parsed;
}

// Built from the rows, so the three check lines share one tail, " [--fix [--choose]] [--format
// FORMAT]", while the LIBRARY line has none.
std::string Usage()
{
    const std::string check(Check.Name);
    const std::string fix = " [" + Spelled(Fix) + " [" + Spelled(Choose) + "]] [" + Spelled(Format) + "]";
    return "usage: veltrand-drive [" + Spelled(All) + " | " + Spelled(Csv) + "] [" + Spelled(Svg) +
           "] PLUGIN SCENARIO\n" + "       veltrand-drive " + check + " FOLDER [" + Spelled(Simulator) + "]" + fix +
           "\n" + "       veltrand-drive " + check + " PLUGIN" + fix + "\n" + "       veltrand-drive " + check +
           " FILE.ini" + fix + "\n" + "       veltrand-drive " + check + " LIBRARY\n" + "       veltrand-drive " +
           std::string(Install.Name) + " [" + std::string(SixtyFour.Name) + "] FOLDER\n";
}

// Writes the usage, a fixed description, the options from Rows, the scenario syntax and the exit
// statuses, in that order.
void PrintHelp(std::ostream& out)
{
    out << Usage()
        << "       veltrand-drive FILE\n"
           "\n"
           "Checks the settings of the Veltrand plug-in, and tries the plug-in out the way the\n"
           "simulator drives it.\n"
           "\n"
           "veltrand-drive FOLDER, or a vehicle folder dropped on veltrand-drive.exe, checks the\n"
           "folder: it finds the plug-in there by what its DLL says of itself, whatever its name,\n"
           "says which file it is, whether 32-bit or 64-bit, its version, and checks the settings\n"
           "file that plug-in reads; --simulator FOLDER names the simulator's folder, for its\n"
           "ATS.ini.\n"
           "veltrand-drive FILE checks that file: the plug-in (Veltrand.dll) or a settings file\n"
           "(Veltrand.ini). Nothing is loaded, created or changed. For the plug-in it says which\n"
           "settings files it would read, started from this folder: ATS.ini here, then the .ini\n"
           "beside the plug-in. Then come the five values it would run with, where each comes\n"
           "from, every likely mistake as FILE:LINE: warning: TEXT, and last a verdict in words.\n"
           "--check FOLDER and --check FILE do the same. --format json prints the same report\n"
           "as JSON, and --format sarif as a SARIF 2.1.0 log, for a build pipeline or code\n"
           "scanning; the exit status is the same.\n"
           "\n"
           "To put the plug-in of this package into a vehicle folder: --install FOLDER, for a\n"
           "32-bit simulator (the usual one), or --install --64 FOLDER, for a 64-bit one (or\n"
           "--check FOLDER --fix --choose, which asks). To update an older Veltrand: --check\n"
           "FOLDER --fix. The DLL keeps its name and stays 32-bit or 64-bit, the old one is\n"
           "kept as NAME.dll.bak, the settings file is left alone, and a newer Veltrand is never\n"
           "replaced. The package's DLLs are checked against its SHA256SUMS.txt first.\n"
           "\n"
           "--check LIBRARY, a folder that holds no plug-in but vehicle folders in any of its\n"
           "subfolders, checks every vehicle folder in it: one line for each copy of Veltrand\n"
           "(its folder, DLL, 32-bit or 64-bit, version and number of problems), one for each\n"
           "folder that could not be read, and a summary.\n"
           "\n"
           "veltrand-drive PLUGIN SCENARIO loads the plug-in (Veltrand.dll) the way the simulator\n"
           "does and plays the scenario, a text file of frames and handle movements. It says which\n"
           "settings files the plug-in read and the values it runs with, then prints the frames\n"
           "at which anything changed: the power, brake and reverser handles, and every panel\n"
           "element the plug-in wrote.\n"
           "\n"
           "options:\n";
    for (const OptionRow& row : Rows) {
        // Only rows with Help text are listed, each once, in the order of Rows.
        if (row.Help.empty())
            continue;
        const std::string option = Spelled(row);
        // Words start after 19 characters (indent 2 plus column 17): "--svg FILE", 10 characters,
        // gets 7 spaces; "--simulator FOLDER", 18 characters, is too long and gets a gap of 2.
        out << std::string(OptionIndent, ' ') << option
            << std::string(option.size() < OptionColumn ? OptionColumn - option.size() : OptionGap, ' ');
        // Each line break in Help is followed by 19 spaces, so continuation lines line up under
        // the column even when the first line started later.
        for (const char c : row.Help)
            out << c << (c == '\n' ? std::string(OptionIndent + OptionColumn, ' ') : "");
        out << "\n";
    }
    out << "\n"
           "A scenario has one instruction a line; '#' starts a comment; any letter case:\n"
           "  frames FROM TO step STEP   a frame at FROM, FROM+STEP, ... up to TO (simulator time)\n"
           "  at TIME EVENT [NUMBER]     the event happens at TIME (after a frame at TIME, if there\n"
           "                             is one); TIME lies within a 'frames' line, no later than\n"
           "                             its last frame\n"
           "events:\n";
    for (const EventWord& word : EventWords) {
        // Words that take a number read "WORD N"; a name of 15 characters or more is followed by a
        // single space.
        const std::string name = std::string(word.Word) + (word.Number.empty() ? "" : " N");
        out << "  " << name << std::string(name.size() < EventColumn ? EventColumn - name.size() : 1, ' ')
            << word.Meaning << "\n";
    }
    out << "\n"
           "exit status (what the program answers, for scripts):\n"
           "  0  nothing to fix: the check found no problem, or the run completed\n"
           "  1  something to fix: the check found problems, or the plug-in could not be loaded,\n"
           "     lacks a function the simulator calls, or wrote where it must not\n"
           "  2  the command could not be carried out: a mistake in the command, a file that\n"
           "     cannot be read, understood or written, or a folder without the plug-in\n"
           "--install answers as the check of the folder after it, or 2 where nothing could be\n"
           "installed (a damaged package, a name taken, a folder that cannot be written). A check\n"
           "of a LIBRARY answers 0 where no copy found has problems, 1 where one has or a folder\n"
           "could not be read, and 2 where no copy of Veltrand was found.\n";
}
