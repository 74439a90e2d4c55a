// A module that loads but is no plug-in: it exports one of the sixteen entry
// points and not the others.

#include <cstdint>

extern "C" __attribute__((visibility("default"))) int32_t GetPluginVersion() { return 0x00020000; }
