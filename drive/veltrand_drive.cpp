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
#include "fix_command.h"
#include "install_command.h"
#include "library_command.h"
#include "run_command.h"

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
    std::getline(std::cin, answer);
    return answer == "y" || answer == "Y" || answer == "yes";
}

// --choose: puts a finding's choices to the author, one a line, and reads
// the number of the one meant; Enter alone leaves the finding as it is.
std::optional<size_t> AskWhichChoice(const Finding& finding)
{
    std::cout << "\n" << FindingLine(finding) << "\n";
    for (size_t choice = 0; choice < finding.Choices.size(); ++choice)
        std::cout << "  " << choice + 1 << ") " << finding.Choices[choice].Title << "\n";
    std::cout << "Which? Type its number and press Enter (Enter alone leaves it as it is): " << std::flush;
    std::string answer;
    if (!std::getline(std::cin, answer))
        return std::nullopt;
    size_t number = 0;
    for (const char c : answer) {
        if (c < '0' || c > '9' || number > finding.Choices.size())
            return std::nullopt;
        number = number * 10 + static_cast<size_t>(c - '0');
    }
    if (number == 0 || number > finding.Choices.size())
        return std::nullopt;
    return number - 1;
}

// In a window of its own, after a check that found what it can fix, the
// program offers the fixes, and the choices of the problems that have some
// (the 64-bit copy's), and makes them only on the author's word; Enter
// alone leaves everything as it is. Answers the status of what was done.
int OfferFixes(const Options& options, const CheckRun& checked)
{
    const auto fixable = std::count_if(checked.Findings.begin(), checked.Findings.end(),
                                       [](const Finding& finding) { return SureFix(finding) != nullptr; });
    const auto choosable = std::count_if(checked.Findings.begin(), checked.Findings.end(), [](const Finding& finding) {
        return finding.IsProblem() && SureFix(finding) == nullptr && !finding.Choices.empty();
    });
    if (fixable + choosable == 0)
        return checked.Status;
    const auto problems = [](std::ptrdiff_t count) {
        return count == 1 ? std::string("1 of these problems") : std::to_string(count) + " of these problems";
    };
    std::cout << "\n";
    if (fixable > 0)
        std::cout << problems(fixable) << " can be fixed for you; a copy of each file as it was is kept beside it.\n";
    if (choosable > 0)
        std::cout << problems(choosable) << (choosable == 1 ? " has" : " have")
                  << " fixes to choose from, each asked in turn; a copy of each file as it was is kept beside it.\n";
    std::cout << "Fix now? Type y and press Enter (Enter alone changes nothing): " << std::flush;
    if (!AnswersYes())
        return checked.Status;
    std::cout << "\n";
    // A fix that would reach past the folder asks again, naming the file.
    const MayReach mayReach = [](const std::string& shown, const std::string& why) {
        std::cout << shown << ": " << why << ".\n"
                  << "Fix it all the same? Type y and press Enter (Enter alone leaves it as it is): " << std::flush;
        return AnswersYes();
    };
    return RunFix(options.CheckPath, options.Unit, options.SimulatorFolder, mayReach, {},
                  choosable > 0 ? Chooser(AskWhichChoice) : Chooser());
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
            if (format == ReportFormat::Text)
                if (const std::optional<int> library = RunLibraryCheck(options.CheckPath))
                    return *library;
            const CheckRun checked = RunSettingsCheck(options.CheckPath, options.Unit, options.SimulatorFolder, format);
            // Fixes are offered to an author reading the text, never inside a report for programs.
            return ownsWindow && format == ReportFormat::Text ? OfferFixes(options, checked) : checked.Status;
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
        std::cin.get();
    }
    return status;
}
