#include "module.h"

#include <windows.h>

#include "wide_text_windows.h"

namespace platform {

// The wide-character call: the narrow one answers '?' for every character
// outside the ANSI code page, naming a folder that does not exist.
std::string ModuleFileName(void* module)
{
    wchar_t path[ModulePathLimit + 1] = {};
    const DWORD length = GetModuleFileNameW(static_cast<HMODULE>(module), path, ModulePathLimit);
    if (length == 0 || length >= ModulePathLimit)
        return {};
    return Utf8From(path, length);
}

}  // namespace platform
