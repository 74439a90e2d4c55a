#include "module_startup.h"

#include "module.h"
#include "settings_file.h"
#include "settings_path.h"

// GlobalSettings is built before every other static object of the module and
// released after them, so it exists for the notifications that a platform
// hook sends from a static object of its own.
#if defined(__GNUC__)
#define VELTRAND_BUILT_FIRST __attribute__((init_priority(101)))
#else
#define VELTRAND_BUILT_FIRST
#endif

// The defaults, then the first file of SettingsReadOrder: an empty path
// loads DefaultPath, "./ATS.ini".
IndicatorSettings GlobalSettings VELTRAND_BUILT_FIRST{std::string()};

int32_t OnModuleNotification(void* module, uint32_t notification, void* reserved)
{
    // The process is ending: its other threads are gone, perhaps holding the
    // heap or a file lock, and no frame can follow.
    if (notification == ProcessDetach && reserved != nullptr)
        return 1;

    const std::string modulePath = platform::ModuleFileName(module);
    ShowModulePath(module, modulePath);

    // The second file of SettingsReadOrder, created when it is missing.
    const std::optional<std::string> settingsPath = SettingsPathFor(modulePath);
    if (settingsPath && !GlobalSettings.LoadFrom(*settingsPath))
        GlobalSettings.SaveTo(*settingsPath);
    return 1;
}
