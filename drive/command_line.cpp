#include "command_line.h"

#include <string_view>
#include <vector>

#include "scenario.h"

const char* const Usage = "usage: veltrand-drive [--all | --csv] [--svg FILE] MODULE SCENARIO\n"
                          "       veltrand-drive --check MODULE | --check FILE.ini\n";

namespace {

constexpr size_t EventColumn = 14;  // where the meaning of an event word starts in the help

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
        return TakeValue(arguments, i, "a MODULE or a FILE.ini", options.CheckPath);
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
        << "\n"
           "Loads MODULE (Veltrand.dll, or Veltrand.so on Linux) the way the simulator does, from\n"
           "this working directory, and plays SCENARIO against it. Prints the settings the module\n"
           "runs with, then the frames at which anything changed: the handles Elapse returned\n"
           "and every panel element the module wrote.\n"
           "\n"
           "options:\n"
           "  --all       print every frame, not only those at which something changed\n"
           "  --csv       print every frame as comma-separated values; the settings lines go\n"
           "              to standard error, so that standard output is the CSV alone\n"
           "  --svg FILE  also draw the run as an SVG chart into FILE\n"
           "  --check MODULE\n"
           "              do not load MODULE: say which settings files it would read when loaded\n"
           "              from this working directory (./ATS.ini, then the .ini beside it), the\n"
           "              values it would end up with and where each comes from, and every\n"
           "              likely mistake in the files, as PATH:LINE: warning: TEXT\n"
           "  --check FILE.ini\n"
           "              the same for one settings file alone, over the defaults\n"
           "  --help      print this help and exit\n"
           "  --version   print the version and exit\n"
           "\n"
           "A scenario file has one instruction a line; '#' starts a comment:\n"
           "  frames FROM TO step STEP   an Elapse at host time FROM, FROM+STEP, ... up to TO\n"
           "  at TIME EVENT [NUMBER]     an event just after the frame at TIME; every TIME must\n"
           "                             lie within some 'frames' range\n"
           "events:\n";
    for (const EventWord& word : EventWords) {
        const std::string name = std::string(word.Word) + (word.Number.empty() ? "" : " N");
        out << "  " << name << std::string(name.size() < EventColumn ? EventColumn - name.size() : 1, ' ')
            << (word.Number.empty() ? std::string() : "N: " + std::string(word.Number)) << "\n";
    }
    out << "  (initialize calls Initialize; time N makes the host clock read N from here on;\n"
           "   beacon, door-open and door-close call the entry points the module ignores)\n"
           "\n"
           "exit status:\n"
           "  0  the run completed; with --check, nothing was found\n"
           "  1  the module could not be loaded, lacks an entry point, or wrote into the sound\n"
           "     array; with --check, there are warnings\n"
           "  2  a usage error, or a file that cannot be read, parsed or written\n";
}
