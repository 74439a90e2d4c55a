#include "command_line.h"

#include <string_view>
#include <vector>

#include "scenario.h"

const char* const Usage =
    "usage: veltrand-drive [--all | --csv] [--svg FILE] MODULE SCENARIO\n"
    "       veltrand-drive --check FOLDER [--simulator FOLDER] | --check MODULE | --check FILE.ini\n";

namespace {

constexpr size_t EventColumn = 15;  // where the meaning of an event word starts in the help

// Takes the value of an option that needs one, or says what is missing.
std::string TakeValue(const std::vector<std::string>& arguments, size_t& i, std::string_view what, std::string& value)
{
    if (i + 1 >= arguments.size())
        return arguments[i] + " needs " + std::string(what);
    value = arguments[++i];
    if (value.empty())
        return arguments[i - 1] + " is followed by an empty argument; it needs " + std::string(what);
    return {};
}

std::string ParseArgument(const std::vector<std::string>& arguments, size_t& i, Options& options,
                          std::vector<std::string>& positional)
{
    const std::string& argument = arguments[i];
    if (argument == "--help" || argument == "-h" || argument == "--version")
        return {};  // decided once every argument is read
    if (argument == "--all" || argument == "--csv") {
        if (options.Format != FrameReport::Format::ChangedFrames)
            return "--all and --csv go alone";
        options.Format = argument == "--all" ? FrameReport::Format::AllFrames : FrameReport::Format::Csv;
        return {};
    }
    if (argument == "--check") {
        options.What = Options::Command::Check;
        return TakeValue(arguments, i, "a FOLDER, a MODULE or a FILE.ini", options.CheckPath);
    }
    if (argument == "--simulator") {
        std::string folder;
        std::string problem = TakeValue(arguments, i, "the simulator's FOLDER", folder);
        options.SimulatorFolder = folder;
        return problem;
    }
    if (argument == "--time-unit") {
        std::string name;
        if (std::string problem = TakeValue(arguments, i, "a UNIT, ms or s", name); !problem.empty())
            return problem;
        const std::optional<TimeUnit> unit = TimeUnitNamed(name);
        if (!unit)
            return "--time-unit takes ms (milliseconds) or s (seconds), not " + name;
        options.Unit = *unit;
        return {};
    }
    if (argument == "--svg") {
        std::string svg;
        std::string problem = TakeValue(arguments, i, "a FILE", svg);
        options.SvgPath = svg;
        return problem;
    }
    if (argument.size() > 1 && argument[0] == '-')
        return "unknown option " + argument;
    positional.push_back(argument);
    return {};
}

// What is wrong with the positional arguments of a run.
std::string CheckRunArguments(const std::vector<std::string>& positional, Options& options)
{
    if (positional.size() > 2)
        return "unexpected argument " + positional[2];
    if (positional.empty())
        return "expected a MODULE and a SCENARIO";
    if (positional[0].empty())
        return "the MODULE is an empty argument";
    if (positional.size() < 2)
        return "expected a SCENARIO after the MODULE";
    if (positional[1].empty())
        return "the SCENARIO is an empty argument";
    options.ModulePath = positional[0];
    options.ScenarioPath = positional[1];
    return {};
}

}  // namespace

ParsedOptions ParseOptions(int argc, const char* const* argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    ParsedOptions parsed;
    Options& options = parsed.Chosen;
    std::vector<std::string> positional;
    for (size_t i = 0; i < arguments.size(); ++i)
        if (std::string problem = ParseArgument(arguments, i, options, positional);
            !problem.empty() && parsed.Problem.empty())
            parsed.Problem = problem;

    // --help and --version win over anything else, even a mistake.
    for (const std::string& argument : arguments)
        if (argument == "--help" || argument == "-h" || argument == "--version") {
            options.What = argument == "--version" ? Options::Command::Version : Options::Command::Help;
            parsed.Problem.clear();
            return parsed;
        }
    if (!parsed.Problem.empty())
        return parsed;
    if (options.What == Options::Command::Check) {
        if (!positional.empty() || options.SvgPath || options.Format != FrameReport::Format::ChangedFrames)
            parsed.Problem = "--check goes alone";
        return parsed;
    }
    if (options.SimulatorFolder && positional.size() != 1)
        parsed.Problem = "--simulator goes with a check of a vehicle folder";
    if (!parsed.Problem.empty())
        return parsed;
    if (positional.size() == 1 && !positional[0].empty() && !options.SvgPath &&
        options.Format == FrameReport::Format::ChangedFrames) {
        options.What = Options::Command::Check;
        options.CheckPath = positional[0];
        return parsed;
    }
    parsed.Problem = CheckRunArguments(positional, options);
    return parsed;
}

void PrintHelp(std::ostream& out)
{
    out << Usage
        << "       veltrand-drive FILE\n"
           "\n"
           "Checks the settings of the Veltrand plug-in, and tries the plug-in out the way the\n"
           "simulator drives it.\n"
           "\n"
           "veltrand-drive FOLDER, or a vehicle folder dropped on veltrand-drive.exe, checks the\n"
           "folder: it finds the plug-in there by what its DLL says of itself, whatever its name,\n"
           "says which file it is, its width and its version, and checks the settings file that\n"
           "plug-in reads; --simulator FOLDER names the simulator's folder, for its ATS.ini.\n"
           "veltrand-drive FILE checks that file: the plug-in (Veltrand.dll) or a settings file\n"
           "(Veltrand.ini). Nothing is loaded, created or changed. For the plug-in it says which\n"
           "settings files it would read, started from this folder: ATS.ini here, then the .ini\n"
           "beside the plug-in. Then come the five values it would run with, where each comes\n"
           "from, every likely mistake as FILE:LINE: warning: TEXT, and last a verdict in words.\n"
           "--check FOLDER and --check FILE do the same.\n"
           "\n"
           "veltrand-drive MODULE SCENARIO loads the plug-in the way the simulator does and plays\n"
           "the scenario, a text file of frames and handle movements. It says which settings\n"
           "files the plug-in read and the values it runs with, then prints the frames at which\n"
           "anything changed: the power, brake and reverser handles as the plug-in handed them\n"
           "back, and every panel element it wrote.\n"
           "\n"
           "options:\n"
           "  --all            print every frame, not only those at which something changed\n"
           "  --csv            print every frame as comma-separated values, for a spreadsheet;\n"
           "                   the lines about the settings then go to the error output\n"
           "  --svg FILE       also draw the run as a chart into FILE, for a web browser\n"
           "  --time-unit UNIT the simulator's time unit, ms or s: times are then given in\n"
           "                   seconds and as clock times\n"
           "  --check FILE     check FILE, or a FOLDER, as above\n"
           "  --simulator FOLDER  with a FOLDER to check: the simulator's folder, for its ATS.ini\n"
           "  --help           print this help\n"
           "  --version        print the version\n"
           "\n"
           "A scenario has one instruction a line; '#' starts a comment; any letter case:\n"
           "  frames FROM TO step STEP   a frame at FROM, FROM+STEP, ... up to TO (simulator time)\n"
           "  at TIME EVENT [NUMBER]     an event just after the frame at TIME; it must fall within\n"
           "                             some 'frames' range, no later than its last frame\n"
           "events:\n";
    for (const EventWord& word : EventWords) {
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
           "     cannot be read, understood or written, or a folder without the plug-in\n";
}
