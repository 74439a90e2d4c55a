#include "module_startup.h"

#include "indicator_settings.h"
#include "module.h"
#include "settings_path.h"

#ifndef VELTRAND_SHOW_MODULE_PATH
#define VELTRAND_SHOW_MODULE_PATH 0
#endif

// GlobalSettings is built before every other static object of the module and
// released after them, so it exists for the notifications that a platform
// hook sends from a static object of its own.
#if defined(__GNUC__)
#define VELTRAND_BUILT_FIRST __attribute__((init_priority(101)))
#else
#define VELTRAND_BUILT_FIRST
#endif

IndicatorSettings GlobalSettings VELTRAND_BUILT_FIRST{std::string()};

int32_t OnModuleNotification(void* module, uint32_t notification, void* reserved)
{
    // The process is ending: its other threads are gone, perhaps holding the
    // heap or a file lock, and no frame can follow.
    if (notification == ProcessDetach && reserved != nullptr)
        return 1;

    const std::string modulePath = platform::ModuleFileName(module);
    if constexpr (VELTRAND_SHOW_MODULE_PATH)
        platform::ShowMessageBox(module, modulePath.c_str(), "", 0);

    const std::optional<std::string> settingsPath = SettingsPathFor(modulePath);
    if (settingsPath && !GlobalSettings.LoadFrom(*settingsPath))
        GlobalSettings.SaveTo(*settingsPath);
    return 1;
}
