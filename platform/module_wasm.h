#pragma once

#include <string>

// A module linked into the WebAssembly program that hosts it: the host's
// loader gives it the path it was "loaded" from, and sends the notifications
// a loader would.
namespace platform {

// The path of the module's file, as the host named it; empty before it is
// attached.
extern std::string LinkedModulePath;

// Process attach, with the module's path; and process detach.
void AttachLinkedModule(const std::string& path);
void DetachLinkedModule();

}  // namespace platform
