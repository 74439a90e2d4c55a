#pragma once

#include <filesystem>
#include <string>

// What a file named on the command line is, told by its first bytes, not by
// its name: a plug-in module for this system (a Windows DLL, or a Linux
// shared object), another program file, or anything else.
struct FileKind {
    enum Type { Missing, Folder, NotARegularFile, Module, OtherSystemsModule, NotAModule };
    Type What = Missing;
    int Bits = 0;  // Module: 32 or 64
};

FileKind KindOf(const std::filesystem::path& path);

// The bits of this program, which loads only modules of its own width.
constexpr int ProgramBits = static_cast<int>(sizeof(void*) * 8);

// What a module file is called on this system: "DLL" or "shared object".
std::string ModuleWord();
