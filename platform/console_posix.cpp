#include "console.h"

#include <cstdlib>
#include <string>

#include <sys/ioctl.h>
#include <unistd.h>

namespace platform {

// A terminal outlives the programs run in it.
bool OwnsItsConsoleWindow() { return false; }

std::vector<std::string> Utf8Arguments(int argc, char** argv) { return {argv, argv + argc}; }

void ShowUtf8OnConsole() {}

size_t ConsoleWidth()
{
    winsize terminal{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &terminal) == 0 && terminal.ws_col > 0)
        return terminal.ws_col;
    // A shell keeps the width it last saw here, for the programs it starts.
    const char* columns = std::getenv("COLUMNS");
    if (columns == nullptr || *columns == '\0')
        return FallbackConsoleWidth;
    char* end = nullptr;
    const unsigned long width = std::strtoul(columns, &end, 10);
    return *end == '\0' && width > 0 ? static_cast<size_t>(width) : FallbackConsoleWidth;
}

}  // namespace platform
