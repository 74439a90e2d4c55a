#include "console.h"

namespace platform {

// A terminal outlives the programs run in it.
bool OwnsItsConsoleWindow() { return false; }

std::vector<std::string> Utf8Arguments(int argc, char** argv) { return {argv, argv + argc}; }

void ShowUtf8OnConsole() {}

}  // namespace platform
