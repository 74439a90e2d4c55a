/*
 * Copies the built module into a temporary folder named by the process id, beside a settings file,
 * and loads it once so that every benchmark shares one loaded copy. BenchApi goes through
 * BenchModulePath, so the folder exists before the module is opened.
 */
#include "bench_module.h"

#include <fstream>
#include <string>
#include <unistd.h>

#include "host_module.h"

const char* const TypicalSettings =
    "[DATA]\r\nPowerPanel=10\r\nBrakePanel=11\r\nReverserPanel=12\r\nHoldingSpeedNotchCount=1\r\nNotchLag=100\r\n";

std::filesystem::path BenchModulePath()
{
    // Built on the first call only; later calls return the same path without copying again.
    static const std::filesystem::path path = [] {
        const std::filesystem::path folder =
            std::filesystem::temp_directory_path() / ("veltrand-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(VELTRAND_MODULE_PATH, folder / "Veltrand.so",
                                   std::filesystem::copy_options::overwrite_existing);
        std::ofstream(folder / "Veltrand.ini", std::ios::binary) << TypicalSettings;
        return folder / "Veltrand.so";
    }();
    return path;
}

const PluginApi& BenchApi()
{
    static HostModule module(BenchModulePath());
    static PluginApi api = [] {
        PluginApi resolved;
        ResolvePluginApi(module, resolved);
        return resolved;
    }();
    return api;
}
