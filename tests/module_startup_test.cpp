// What a module notification does, on the module's own start-up code linked
// into this program, with the choice that shows the module path: the
// module "beside" which the settings file is made is this program.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "module.h"
#include "module_startup.h"
#include "settings_path.h"

namespace {

struct Shown {
    void* Owner;
    std::string Text;
    std::string Caption;
    uint32_t Style;
};
std::vector<Shown> shown;

TEST(ModuleNotification, ShowsTheModulePathOwnedByTheModule)
{
    platform::ShowMessageBox = [](void* owner, const char* text, const char* caption, uint32_t style) {
        shown.push_back({owner, text, caption, style});
    };
    const std::string path = platform::ModuleFileName(nullptr);
    int handle = 0;
    EXPECT_EQ(OnModuleNotification(&handle, ThreadAttach, nullptr), 1);
    std::remove(SettingsPathFor(path).value().c_str());  // created beside this test program
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Owner, &handle);
    EXPECT_EQ(shown[0].Text, path);
    EXPECT_EQ(shown[0].Caption, "");
    EXPECT_EQ(shown[0].Style, 0u);
}

// At process exit the other threads are gone, perhaps holding the heap or a
// file lock: that notification touches no file, while the process detach of
// an unload still reads, or here creates, the settings file.
TEST(ModuleNotification, ProcessExitTouchesNoFile)
{
    const std::string settings = SettingsPathFor(platform::ModuleFileName(nullptr)).value();
    std::remove(settings.c_str());
    int processIsEnding = 1;
    EXPECT_EQ(OnModuleNotification(nullptr, ProcessDetach, &processIsEnding), 1);
    EXPECT_FALSE(std::filesystem::exists(settings));
    EXPECT_EQ(OnModuleNotification(nullptr, ProcessDetach, nullptr), 1);
    EXPECT_TRUE(std::filesystem::exists(settings));
    std::remove(settings.c_str());
}

}  // namespace
