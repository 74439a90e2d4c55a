/*
 * Fills each PluginApi slot by looking up its export by its plain name in the module. The lookup
 * stops at the first name the module lacks and returns that name.
 */
#include "host_module.h"

#include <cstring>

namespace {

template <typename Function>
bool Resolve(const HostModule& module, const char* name, Function& slot)
{
    void* address = module.Find(name);
    if (address == nullptr)
        return false;
    static_assert(sizeof(slot) == sizeof(address));
    // The address is copied bit for bit into the function-pointer slot; the assert holds the two
    // sizes equal.
    std::memcpy(&slot, &address, sizeof(slot));
    return true;
}

}  // namespace

std::string ResolvePluginApi(const HostModule& module, PluginApi& api)
{
#define VELTRAND_RESOLVE(result, name, parameters)                                                                     \
    if (!Resolve(module, #name, api.name))                                                                             \
        return #name;
    // The list's order decides which missing name is reported first.
    VELTRAND_ENTRY_POINTS(VELTRAND_RESOLVE)
#undef VELTRAND_RESOLVE
    return {};
}
