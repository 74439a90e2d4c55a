#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// What a file named on the command line is, told by its headers, not by its
// name: a plug-in module for this system (a Windows DLL, or a Linux shared
// object), one for the other system, or anything else. A Windows DLL's
// headers are read by the DLL reader (pe_image.h); a Windows program that is
// no DLL is no module.
struct FileKind {
    enum Type { Missing, Folder, NotARegularFile, Module, OtherSystemsModule, NotAModule };
    Type What = Missing;
    int Bits = 0;              // Module: 32 or 64; 0 for a Windows DLL whose headers are damaged
    std::string Problem = {};  // Missing: why the system cannot tell, where it may be there ("this path is too long")
};

FileKind KindOf(const std::filesystem::path& path);

// The bits of this program, which loads only modules of its own width.
constexpr int ProgramBits = static_cast<int>(sizeof(void*) * 8);

// What a module file is called on this system: "DLL" or "shared object".
std::string ModuleWord();

// What the plug-in's module file is called where it is named: "the plug-in's
// DLL (Veltrand.dll)".
std::string PluginModuleName();

// Why a file is no module this program can load, in words that say what to
// give instead of it (such as PluginModuleName()): a folder, no plain file,
// no module whatever its name, a module for another system, a damaged one,
// or one of the other width, with the program to use. Empty for a module of this program's
// width, and for a missing file, which the caller words.
std::string ModuleProblem(const FileKind& kind, std::string_view instead);
