// Where the module looks for its settings files, and in which order.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "indicator_settings.h"
#include "settings_path.h"
#include "test_support.h"

namespace {

struct PathCase {
    const char* Name;
    std::string ModulePath;
    // Empty when no settings path can be derived.
    std::optional<std::string> SettingsPath;
};

// Only the extension of the file name is replaced with .ini, whatever its case, while the name
// keeps its own case. Dots in folder names are ignored. A name without an extension, or ending in
// a dot, gets .ini, even a name that is nothing but .dll is changed, and an empty module path
// yields none.
const PathCase PathCases[] = {
    {"Ordinary", "C:\\Trains\\Vehicle\\Veltrand.dll", "C:\\Trains\\Vehicle\\Veltrand.ini"},
    {"UpperCaseExtension", "C:\\TRAINS\\VELTRAND.DLL", "C:\\TRAINS\\VELTRAND.ini"},
    {"DllInAFolderName", "C:\\Trains\\my.dll.files\\Veltrand.dll", "C:\\Trains\\my.dll.files\\Veltrand.ini"},
    {"SharedObject", "/home/driver/vehicle/Veltrand.so", "/home/driver/vehicle/Veltrand.ini"},
    {"NoExtension", "C:\\Trains.v2\\Veltrand", "C:\\Trains.v2\\Veltrand.ini"},
    {"NameEndingInADot", "C:\\Trains\\Veltrand.", "C:\\Trains\\Veltrand.ini"},
    {"ForwardSlashes", "C:/Trains/a.b/Veltrand.dll", "C:/Trains/a.b/Veltrand.ini"},
    {"BareName", "Veltrand.dll", "Veltrand.ini"},
    {"NamedJustDotDll", "C:\\Trains\\.dll", "C:\\Trains\\.ini"},
    {"BareDotDll", ".dll", ".ini"},
    {"NonAnsiFolder", "C:\\Trains\\\u039b\u03cc\u03ba\u03bf_\u0436\u0443\u043a\\Veltrand.dll",
     "C:\\Trains\\\u039b\u03cc\u03ba\u03bf_\u0436\u0443\u043a\\Veltrand.ini"},
    {"Empty", "", std::nullopt},
};

class SettingsPathTest : public testing::TestWithParam<PathCase> {};

TEST_P(SettingsPathTest, DerivedFromTheModuleFileName)
{
    EXPECT_EQ(SettingsPathFor(GetParam().ModulePath), GetParam().SettingsPath);
}

INSTANTIATE_TEST_SUITE_P(Paths, SettingsPathTest, testing::ValuesIn(PathCases), NamedByCase{});

// Names each case by its module path.
void PrintTo(const PathCase& c, std::ostream* out) { *out << c.ModulePath; }

TEST(SettingsReadOrder, TheWorkingDirectoryFileThenTheOneBesideTheModule)
{
    // The default path is read first, then the file beside the module; an empty module path leaves
    // only the default.
    EXPECT_EQ(SettingsReadOrder("C:\\Trains\\Veltrand.dll"),
              (std::vector<std::string>{IndicatorSettings().DefaultPath, "C:\\Trains\\Veltrand.ini"}));
    EXPECT_EQ(SettingsReadOrder(""), std::vector<std::string>{IndicatorSettings().DefaultPath});
}

}  // namespace
