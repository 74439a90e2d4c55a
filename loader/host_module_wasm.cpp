// In WebAssembly the module is linked into the host program: "loading" it
// attaches it with the file's path, as a loader would, and its entry points
// are those linked in.

#include <array>
#include <cstring>
#include <system_error>
#include <utility>

#include "entry_points.h"
#include "host_module.h"
#include "module_wasm.h"

namespace {

const std::array<std::pair<const char*, void*>, 16> LinkedEntryPoints = {{
    {"GetPluginVersion", reinterpret_cast<void*>(&GetPluginVersion)},
    {"SetVehicleSpec", reinterpret_cast<void*>(&SetVehicleSpec)},
    {"Initialize", reinterpret_cast<void*>(&Initialize)},
    {"Elapse", reinterpret_cast<void*>(&Elapse)},
    {"SetPower", reinterpret_cast<void*>(&SetPower)},
    {"SetBrake", reinterpret_cast<void*>(&SetBrake)},
    {"SetReverser", reinterpret_cast<void*>(&SetReverser)},
    {"KeyDown", reinterpret_cast<void*>(&KeyDown)},
    {"KeyUp", reinterpret_cast<void*>(&KeyUp)},
    {"HornBlow", reinterpret_cast<void*>(&HornBlow)},
    {"SetSignal", reinterpret_cast<void*>(&SetSignal)},
    {"SetBeaconData", reinterpret_cast<void*>(&SetBeaconData)},
    {"DoorOpen", reinterpret_cast<void*>(&DoorOpen)},
    {"DoorClose", reinterpret_cast<void*>(&DoorClose)},
    {"Load", reinterpret_cast<void*>(&Load)},
    {"Dispose", reinterpret_cast<void*>(&Dispose)},
}};

int linkedModule = 0;  // what a loaded HostModule holds: the one linked module

}  // namespace

HostModule::HostModule(const std::filesystem::path& path)
{
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
        error_ = "no such file";
        return;
    }
    platform::AttachLinkedModule(path.string());
    handle_ = &linkedModule;
}

HostModule::~HostModule() { Unload(); }

void* HostModule::Find(const char* name) const
{
    for (const auto& [entryName, address] : LinkedEntryPoints)
        if (handle_ != nullptr && std::strcmp(entryName, name) == 0)
            return address;
    return nullptr;
}

void HostModule::Unload()
{
    if (handle_ != nullptr)
        platform::DetachLinkedModule();
    handle_ = nullptr;
}
