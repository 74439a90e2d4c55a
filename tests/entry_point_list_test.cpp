// The entry point list as the compiler sees it against what the build and the
// linker take from it: the names the build read into entry_points.txt (and so
// into the Linux export list) and the names Veltrand.def gives the Windows
// linker. A name added to one and not the others fails here.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "entry_points.h"
#include "test_support.h"

namespace {

std::vector<std::string> CompiledNames() { return {std::begin(EntryPointNames), std::end(EntryPointNames)}; }

// The names a .def file exports: the indented lines after EXPORTS.
std::vector<std::string> DefinitionNames(const std::string& text)
{
    std::vector<std::string> names;
    std::istringstream lines(text);
    bool exports = false;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string word;
        if (!(words >> word))
            continue;
        if (word == "EXPORTS")
            exports = true;
        else if (exports && (line[0] == ' ' || line[0] == '\t'))
            names.push_back(word);
    }
    return names;
}

TEST(EntryPointList, TheBuildReadsTheNamesTheCompilerSees)
{
    std::vector<std::string> read;
    std::istringstream lines(ReadFile(VELTRAND_ENTRY_POINT_NAMES));
    for (std::string name; lines >> name;)
        read.push_back(name);
    EXPECT_EQ(read, CompiledNames());
    EXPECT_EQ(read.size(), size_t{EntryPointCount});
}

TEST(EntryPointList, TheDefinitionFileExportsExactlyTheList)
{
    EXPECT_EQ(DefinitionNames(ReadFile(VELTRAND_EXPORT_DEFINITION)), CompiledNames());
}

}  // namespace
