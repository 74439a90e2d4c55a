#pragma once

#include "entry_point_list.h"
#include "host_records.h"

// The sixteen entry points the host calls. On 32-bit x86 Windows they use the
// platform's standard calling convention (arguments pushed right to left, the
// callee removes them; Elapse also removes the hidden result pointer) and are
// exported under their plain names by Veltrand.def, which holds the
// names of entry_point_list.h. Elsewhere they are plain C
// functions, and the only symbols the module exports.

#if defined(_WIN32) && (defined(__i386__) || defined(_M_IX86))
#define VELTRAND_CALL __stdcall
#else
#define VELTRAND_CALL
#endif

// Windows exports come from the .def file alone: marking the functions
// dllexport as well would export their decorated names beside the plain ones.
#if defined(_WIN32)
#define VELTRAND_EXPORT
#else
#define VELTRAND_EXPORT __attribute__((visibility("default")))
#endif

// GetPluginVersion answers PluginVersion; Initialize, Elapse, SetPower,
// SetBrake and SetReverser drive the notch indicator; the other ten accept
// their arguments and do nothing.
#define VELTRAND_DECLARE_ENTRY_POINT(result, name, parameters) VELTRAND_EXPORT result VELTRAND_CALL name parameters;
extern "C" {
VELTRAND_ENTRY_POINTS(VELTRAND_DECLARE_ENTRY_POINT)
}
#undef VELTRAND_DECLARE_ENTRY_POINT
