#include "module_wasm.h"
#include "module.h"

namespace platform {

// The path the host attached the linked module with.
std::string ModuleFileName(void*)
{
    return LinkedModulePath.size() < ModulePathLimit ? LinkedModulePath : std::string();
}

}  // namespace platform
