// Linked into a module built to show its own path, to see which module a
// simulator loaded.

#include "module.h"
#include "module_startup.h"

void ShowModulePath(void* module, const std::string& path) { platform::ShowMessageBox(module, path.c_str(), "", 0); }
