// In WebAssembly the module is linked into the program that hosts it, so no
// loader tells it of its life: the host's loader calls these in its place,
// and a web page calls the thread attach when it plays a simulator that
// starts a thread.

#include <emscripten/emscripten.h>

#include <string>

#include "module_hook.h"
#include "module_wasm.h"

namespace platform {

std::string LinkedModulePath;

void AttachLinkedModule(const std::string& path)
{
    LinkedModulePath = path;
    OnModuleNotification(nullptr, ProcessAttach, nullptr);
}

void DetachLinkedModule() { OnModuleNotification(nullptr, ProcessDetach, nullptr); }

}  // namespace platform

extern "C" EMSCRIPTEN_KEEPALIVE void veltrand_thread_attach() { OnModuleNotification(nullptr, ThreadAttach, nullptr); }
