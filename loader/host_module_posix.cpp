/*
 * Loads the module with dlopen and finds its exports with dlsym.
 */
#include "host_module.h"

#include <dlfcn.h>

HostModule::HostModule(const std::filesystem::path& path)
{
    // RTLD_NOW binds every symbol now, so an unresolvable one fails the load here.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr)
        error_ = dlerror();
}

HostModule::~HostModule() { Unload(); }

void* HostModule::Find(const char* name) const { return dlsym(handle_, name); }

void HostModule::Unload()
{
    if (handle_ != nullptr)
        dlclose(handle_);
    handle_ = nullptr;
}
