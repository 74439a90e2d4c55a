// Linked into a module that keeps quiet: user-interface calls inside the
// loader's notification can deadlock, and a box at every thread start would
// stop the simulator until it is clicked away.

#include "module_startup.h"

void ShowModulePath(void*, const std::string&) {}
