// veltrand-drive: loads a plug-in module and plays a scenario against it the
// way the host simulator would, printing what the module returned and wrote
// into the panel array as each frame runs; or checks a module's settings
// files without loading it.

#include <exception>
#include <iostream>

#include "check_command.h"
#include "command_line.h"
#include "exit_status.h"
#include "run_command.h"

int main(int argc, char** argv)
{
    const ParsedOptions parsed = ParseOptions(argc, argv);
    if (!parsed.Problem.empty()) {
        std::cerr << "veltrand-drive: " << parsed.Problem << "\n" << Usage << "Try 'veltrand-drive --help'.\n";
        return ExitCannotRun;
    }
    const Options& options = parsed.Chosen;
    try {
        switch (options.What) {
        case Options::Command::Help: PrintHelp(std::cout); return ExitDone;
        case Options::Command::Version: std::cout << "veltrand-drive " << VELTRAND_VERSION << "\n"; return ExitDone;
        case Options::Command::Check: return RunSettingsCheck(options.CheckPath);
        case Options::Command::Run: return RunScenario(options);
        }
    } catch (const std::exception& failure) {
        // A file-system error the commands do not foresee: a message, never
        // an abort.
        std::cerr << "veltrand-drive: " << failure.what() << "\n";
    }
    return ExitCannotRun;
}
