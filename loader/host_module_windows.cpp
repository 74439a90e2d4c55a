/*
 * Loads the module with LoadLibraryW and finds its exports with GetProcAddress. A failed load
 * keeps the error code's system message, with the file name and a hint added.
 */
#include "host_module.h"

#include <windows.h>

namespace {

// The system's own words for an error code, with a hint for the likely one.
std::string LoadError(DWORD code, const std::filesystem::path& path)
{
    std::string text = "error " + std::to_string(code);
    char* message = nullptr;
    // With ALLOCATE_BUFFER the system allocates message itself, and it is released by LocalFree
    // further down.
    const DWORD length =
        FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<char*>(&message), 0, nullptr);
    if (length > 0 && message != nullptr) {
        std::string words(message, length);
        // Trailing spaces, line breaks and the final period are trimmed so that a hint can follow
        // the words.
        words.erase(words.find_last_not_of(" \r\n.") + 1);
        // IGNORE_INSERTS leaves a "%1" placeholder in such messages; the file's name takes its
        // place.
        if (const size_t insert = words.find("%1"); insert != std::string::npos)
            words.replace(insert, 2, path.filename().string());
        text += ": " + words;
    }
    LocalFree(message);
    // A module built for the other pointer width fails with this code; the hint depends on this
    // program's own width.
    if (code == ERROR_BAD_EXE_FORMAT)
        text += sizeof(void*) == 4
                    ? " (this driver is 32-bit and the module is not: use the veltrand-drive.exe in x64\\,"
                      " beside the 64-bit DLL)"
                    : " (this driver is 64-bit and the module is not: use the 32-bit veltrand-drive.exe"
                      " beside the 32-bit DLL)";
    return text;
}

}  // namespace

HostModule::HostModule(const std::filesystem::path& path)
{
    handle_ = LoadLibraryW(path.c_str());
    if (handle_ == nullptr)
        error_ = LoadError(GetLastError(), path);
}

HostModule::~HostModule() { Unload(); }

void* HostModule::Find(const char* name) const
{
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

void HostModule::Unload()
{
    if (handle_ != nullptr)
        FreeLibrary(static_cast<HMODULE>(handle_));
    // Cleared after freeing, so that a second Unload frees nothing.
    handle_ = nullptr;
}
