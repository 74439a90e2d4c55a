#include "console.h"

#include <windows.h>

namespace platform {

// A command prompt is a second program in the window; a program started
// from Explorer is alone in the window made for it.
bool OwnsItsConsoleWindow()
{
    DWORD processes[2] = {};
    return GetConsoleProcessList(processes, 2) == 1;
}

}  // namespace platform
