/*
 * Loads a library by path and frees it on Unload or on destruction.
 */
#include "host_module.h"

#include <windows.h>

HostModule::HostModule(const std::filesystem::path& path)
{
    handle_ = LoadLibraryW(path.c_str());
    // A failed load leaves the handle null, with GetLastError's code kept in error_.
    if (handle_ == nullptr)
        error_ = "LoadLibraryW failed with error " + std::to_string(GetLastError());
}

HostModule::~HostModule() { Unload(); }

void* HostModule::Find(const char* name) const
{
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

void HostModule::Unload()
{
    // Clearing the handle afterwards makes a second call, as from the destructor, do nothing.
    if (handle_ != nullptr)
        FreeLibrary(static_cast<HMODULE>(handle_));
    handle_ = nullptr;
}
