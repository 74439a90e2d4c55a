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

#define VELTRAND_LINKED_ENTRY_POINT(result, name, parameters) {#name, reinterpret_cast<void*>(&(name))},
const std::array<std::pair<const char*, void*>, EntryPointCount> LinkedEntryPoints = {
    {VELTRAND_ENTRY_POINTS(VELTRAND_LINKED_ENTRY_POINT)}};
#undef VELTRAND_LINKED_ENTRY_POINT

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
