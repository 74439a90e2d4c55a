#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "test_support.h"

// A vehicle folder of the test's own with a copy of the built module and,
// unless settings is null, its settings file, so that tests never load, or
// create settings beside, the module in the build tree.
class TestVehicle {
public:
    TestVehicle(const std::string& test, const char* settings) : folder_(test)
    {
        namespace fs = std::filesystem;
        module_ = folder_.Path() / fs::path(VELTRAND_MODULE_PATH).filename();
        fs::copy_file(VELTRAND_MODULE_PATH, module_);
        if (settings != nullptr)
            std::ofstream(folder_.Path() / (module_.stem().string() + ".ini"), std::ios::binary) << settings;
    }

    const std::filesystem::path& Module() const { return module_; }

private:
    TestFolder folder_;
    std::filesystem::path module_;
};
