#include "module.h"

#include <climits>
#include <cstdlib>
#include <dlfcn.h>

namespace platform {

// The module is whichever shared object holds this function; the handle the
// caller passes is not needed.
std::string ModuleFileName(void*)
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&ModuleFileName), &info) == 0 || info.dli_fname == nullptr)
        return {};
    char full[PATH_MAX];
    std::string path = realpath(info.dli_fname, full) != nullptr ? full : info.dli_fname;
    return path.size() < ModulePathLimit ? path : std::string();
}

}  // namespace platform
