#pragma once

#include <filesystem>
#include <string>

#include "plugin_api.h"

// A module loaded the way the host loads a plug-in: by path, with its entry
// points looked up by their plain names.
class HostModule {
public:
    // Loads the module; on failure Error() says why. On Windows the path is
    // handed to the wide-character loader, as a host built for Unicode does,
    // so any folder name works.
    explicit HostModule(const std::filesystem::path& path);
    ~HostModule();
    HostModule(const HostModule&) = delete;
    HostModule& operator=(const HostModule&) = delete;

    bool IsLoaded() const { return handle_ != nullptr; }
    const std::string& Error() const { return error_; }

    // The address of the named export, or null when there is none.
    void* Find(const char* name) const;

    // Unloads the module; later calls do nothing.
    void Unload();

private:
    void* handle_ = nullptr;
    std::string error_;
};

// Looks up all sixteen entry points. Returns the name of the first one the
// module does not export, or an empty text when all are there.
std::string ResolvePluginApi(const HostModule& module, PluginApi& api);
