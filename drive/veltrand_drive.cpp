// veltrand-drive: loads a plug-in module and plays a scenario against it the
// way the host simulator would, printing what the module returned and wrote
// into the panel array as each frame runs; or checks, without loading
// anything, a vehicle folder, a module or a settings file, and with --fix
// makes the changes that check is sure of.

#include <exception>
#include <iostream>

#include "check_command.h"
#include "command_line.h"
#include "console.h"
#include "exit_status.h"
#include "fix_command.h"
#include "run_command.h"

namespace {

// What an author sees who starts the program from the desktop with nothing
// to check.
constexpr const char* HowToUse = "veltrand-drive checks the settings of the Veltrand plug-in for your simulator.\n"
                                 "Drop the vehicle folder, Veltrand.dll or your Veltrand.ini on veltrand-drive.exe\n"
                                 "to check it.\n";

int Run(int argc, char** argv, bool ownsWindow)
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
        case Options::Command::Check:
            if (options.Fix)
                return RunFix(options.CheckPath, options.Unit, options.SimulatorFolder);
            return RunSettingsCheck(options.CheckPath, options.Unit, options.SimulatorFolder).Status;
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
    const bool ownsWindow = platform::OwnsItsConsoleWindow();
    const int status = Run(argc, argv, ownsWindow);
    if (ownsWindow) {
        std::cout << "\nPress Enter to close this window." << std::flush;
        std::cin.get();
    }
    return status;
}
