// veltrand-drive: loads a plug-in module and plays a scenario against it the
// way the host simulator would, printing what the module returned and wrote
// into the panel array as each frame runs; or checks, without loading
// anything, a vehicle folder, a module or a settings file, and with --fix
// makes the changes that check is sure of.

#include <algorithm>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "check_command.h"
#include "check_report.h"
#include "command_line.h"
#include "console.h"
#include "exit_status.h"
#include "finding_words.h"
#include "fix_command.h"
#include "install_command.h"
#include "library_command.h"
#include "run_command.h"
#include "window_lines.h"

namespace {

// What an author sees who starts the program from the desktop with nothing
// to check.
constexpr const char* HowToUse = "veltrand-drive checks the settings of the Veltrand plug-in for your simulator.\n"
                                 "Drop the vehicle folder, Veltrand.dll or your Veltrand.ini on veltrand-drive.exe\n"
                                 "to check it.\n";

// Whether the author typed yes; Enter alone is no.
bool AnswersYes()
{
    std::string answer;
    ReadAnswerLine(answer);
    return answer == "y" || answer == "Y" || answer == "yes";
}

// --choose: puts a finding's choices to the author, one a line, and reads
// the number of the one meant; Enter alone leaves the finding as it is.
std::optional<size_t> AskWhichChoice(const Finding& finding)
{
    const std::vector<const FindingFix*> choices = ChoicesOf(finding);
    std::cout << "\n" << FindingLine(finding) << "\n";
    for (size_t choice = 0; choice < choices.size(); ++choice)
        std::cout << "  " << choice + 1 << ") " << choices[choice]->Title << "\n";
    std::cout << "Which? Type its number and press Enter (Enter alone leaves it as it is): " << std::flush;
    std::string answer;
    if (!ReadAnswerLine(answer))
        return std::nullopt;
    size_t number = 0;
    for (const char c : answer) {
        if (c < '0' || c > '9' || number > choices.size())
            return std::nullopt;
        number = number * 10 + static_cast<size_t>(c - '0');
    }
    if (number == 0 || number > choices.size())
        return std::nullopt;
    return number - 1;
}

// "1 problem", "2 notes".
std::string Counted(size_t count, const std::string& what)
{
    return std::to_string(count) + " " + what + (count == 1 ? "" : "s");
}

// A fix that would reach past the folder asks again, naming the file.
bool AskToReach(const std::string& shown, const std::string& why)
{
    std::cout << shown << ": " << why << ".\n"
              << "Fix it all the same? Type y and press Enter (Enter alone leaves it as it is): " << std::flush;
    return AnswersYes();
}

// In a window of its own, after a check, the program offers what the check
// can do for the author: first the fixes it is sure of, made only on the
// author's word; then each finding that gives a choice, put to the author
// one by one as --choose does. Enter alone leaves everything as it is.
// Answers the status of what was done.
int OfferFixes(const Options& options, const CheckRun& checked)
{
    size_t problems = 0;
    size_t notes = 0;
    size_t choices = 0;
    for (const Finding& finding : checked.Findings) {
        if (SureFix(finding) != nullptr)
            ++(finding.Level() == Severity::Problem ? problems : notes);
        if (!ChoicesOf(finding).empty())
            ++choices;
    }
    const Chooser chooser = choices > 0 ? Chooser(AskWhichChoice) : Chooser();
    if (problems + notes > 0) {
        std::vector<std::string> fixable;
        if (problems > 0)
            fixable.push_back(Counted(problems, "problem"));
        if (notes > 0)
            fixable.push_back(Counted(notes, "note"));
        std::cout << "\nThe check is sure how to fix " << finding_words::Listed(fixable)
                  << " of these; a copy of each file as it was is kept beside it.\n"
                  << "Fix now? Type y and press Enter (Enter alone changes nothing): " << std::flush;
        if (AnswersYes()) {
            std::cout << "\n";
            return RunFix(options.CheckPath, options.Unit, options.SimulatorFolder, AskToReach, {}, chooser,
                          ReportFormat::Text, ReadIn::Window);
        }
    }
    if (choices == 0)
        return checked.Status;
    std::cout << "\n"
              << (choices == 1 ? std::string("One of these gives") : std::to_string(choices) + " of these give")
              << " you a choice of what to do" << (choices == 1 ? "" : ", each put to you in turn")
              << "; Enter alone leaves " << (choices == 1 ? "it" : "each") << " as it is.\n";
    return RunChoices(options.CheckPath, options.Unit, options.SimulatorFolder, AskToReach, chooser);
}

// A library dropped on the program's window: its lines, then, where a
// vehicle has something to fix, update or install, the offer to go through
// every vehicle folder, its sure fixes made and each choice put to the
// author in turn (an install where Veltrand is missing, the 64-bit copy's
// way out). Answers the status of what was done.
int OfferLibraryFixes(const Options& options, const LibraryWalk& walk)
{
    const int status = PrintLibrary(walk, ReportFormat::Text, options.Unit);
    const std::vector<LibraryLine> lines = walk.Lines();
    const bool work = std::any_of(lines.begin(), lines.end(), [](const LibraryLine& line) {
        return line.NeedsWork() || line.Against == Standing::Older || line.What == LibraryLine::Kind::NotInstalled;
    });
    if (!work)
        return status;
    std::cout << "\nThe check can go through each vehicle folder: make the fixes it is sure of, a copy of each file "
                 "as it was kept beside it, and put each choice to you in turn (Enter alone leaves that one as it "
                 "is).\n"
              << "Go through them now? Type y and press Enter (Enter alone changes nothing): " << std::flush;
    if (!AnswersYes())
        return status;
    std::cout << "\n";
    return RunFix(options.CheckPath, options.Unit, std::nullopt, AskToReach, {}, Chooser(AskWhichChoice),
                  ReportFormat::Text, ReadIn::Window);
}

int Run(int argc, const char* const* argv, bool ownsWindow)
{
    if (argc == 1 && ownsWindow) {
        std::cout << HowToUse;
        return ExitDone;
    }
    const ParsedOptions parsed = ParseOptions(argc, argv);
    if (!parsed.Problem.empty()) {
        std::cerr << "veltrand-drive: " << parsed.Problem << "\n" << Usage() << "Try 'veltrand-drive --help'.\n";
        return ExitCannotRun;
    }
    const Options& options = parsed.Chosen;
    try {
        switch (options.What) {
        case Options::Command::Help: PrintHelp(std::cout); return ExitDone;
        case Options::Command::Version: std::cout << "veltrand-drive " << VELTRAND_VERSION << "\n"; return ExitDone;
        case Options::Command::Check: {
            const ReportFormat format = options.CheckFormat.value_or(ReportFormat::Text);
            if (options.Fix)
                return RunFix(options.CheckPath, options.Unit, options.SimulatorFolder, {}, {},
                              options.Choose ? Chooser(AskWhichChoice) : Chooser(), format);
            // Fixes are offered to an author reading the text, never inside a report for programs.
            const bool offer = ownsWindow && format == ReportFormat::Text;
            if (const std::optional<LibraryWalk> library = WalkLibrary(options.CheckPath))
                return offer ? OfferLibraryFixes(options, *library) : PrintLibrary(*library, format, options.Unit);
            const CheckRun checked = RunSettingsCheck(options.CheckPath, options.Unit, options.SimulatorFolder, format,
                                                      offer ? ReadIn::Window : ReadIn::CommandPrompt);
            return offer ? OfferFixes(options, checked) : checked.Status;
        }
        case Options::Command::Install:
            return RunInstall(options.InstallFolder, options.SixtyFourBit ? 64 : 32, options.Unit);
        case Options::Command::Run: return RunScenario(options);
        }
    } catch (const std::exception& failure) {
        // A file-system error the commands do not foresee: a message, never
        // an abort.
        std::cerr << "veltrand-drive: " << failure.what() << "\n";
    }
    return ExitCannotRun;
}

}  // namespace

// Started from the desktop, the program keeps its window open until the
// author has read what it says.
int main(int argc, char** argv)
{
    platform::ShowUtf8OnConsole();
    const bool ownsWindow = platform::OwnsItsConsoleWindow();
    // A person reads the program's own window: its lines break between words.
    if (ownsWindow)
        WrapWindowLines(platform::ConsoleWidth());
    // The arguments as UTF-8, as every name is within the program: a folder
    // named in any language, typed or dropped.
    const std::vector<std::string> arguments = platform::Utf8Arguments(argc, argv);
    std::vector<const char*> pointers;
    pointers.reserve(arguments.size());
    for (const std::string& argument : arguments)
        pointers.push_back(argument.c_str());
    const int status = Run(static_cast<int>(pointers.size()), pointers.data(), ownsWindow);
    if (ownsWindow) {
        std::cout << "\nPress Enter to close this window." << std::flush;
        std::string ignored;
        ReadAnswerLine(ignored);
    }
    return status;
}
