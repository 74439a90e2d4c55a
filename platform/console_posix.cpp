#include "console.h"

namespace platform {

// A terminal outlives the programs run in it.
bool OwnsItsConsoleWindow() { return false; }

}  // namespace platform
