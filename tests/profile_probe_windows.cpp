// The shared table of profile-file cases answered by the Windows profile
// functions themselves (here: Wine's), through the module's own platform
// layer, so that any difference between them and this project's code shows
// as a failing case.
//
//   profile_probe CASES_FILE

#include <windows.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "profile.h"
#include "profile_cases.h"

namespace {

int Probe(const char* casesFile)
{
    // Known differences apply where the profile functions are Wine's.
    const bool wine = GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
    // A folder of this run's own, so that runs side by side never meet.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("veltrand-profile-probe-" + std::to_string(GetCurrentProcessId()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "case.ini").string();

    int failures = 0;
    const std::vector<ProfileCase> cases = LoadProfileCases(casesFile);
    for (const ProfileCase& c : cases) {
        std::filesystem::remove(path);
        if (c.File)
            std::ofstream(path, std::ios::binary) << *c.File;
        for (const ProfileWrite& write : c.Writes)
            if (!platform::WriteProfileText(write.Section.c_str(), write.Key.c_str(), write.Value.c_str(),
                                            path.c_str())) {
                std::printf("FAIL [%s]: write of %s refused\n", c.Name.c_str(), write.Key.c_str());
                ++failures;
            }
        const std::optional<std::string>& bytes = wine && c.WineBytes ? c.WineBytes : c.Bytes;
        if (bytes) {
            std::ifstream file(path, std::ios::binary);
            std::ostringstream written;
            written << file.rdbuf();
            if (written.str() != *bytes) {
                std::printf("FAIL [%s]: the writes left \"%s\", expected \"%s\"\n", c.Name.c_str(),
                            Escaped(written.str()).c_str(), Escaped(*bytes).c_str());
                ++failures;
            }
        }
        for (const ProfileRead& read : c.Reads) {
            const int32_t expected = wine && read.Wine ? *read.Wine : read.Expected;
            const int32_t actual =
                platform::ReadProfileInteger(read.Section.c_str(), read.Key.c_str(), read.Default, path.c_str());
            if (actual != expected) {
                std::printf("FAIL [%s]: [%s] '%s' read %d, expected %d\n", c.Name.c_str(), read.Section.c_str(),
                            read.Key.c_str(), actual, expected);
                ++failures;
            }
        }
    }
    std::filesystem::remove_all(folder);
    std::printf("%zu cases, %d failed checks\n", cases.size(), failures);
    return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: profile_probe CASES_FILE\n");
        return 2;
    }
    try {
        return Probe(argv[1]);
    } catch (const std::exception& failure) {
        std::printf("FAIL: %s\n", failure.what());
        return 1;
    }
}
