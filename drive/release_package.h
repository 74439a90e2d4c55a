#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "plugin_install.h"

// The release's plug-in DLLs, as the program finds them to install or
// update the plug-in in a vehicle folder: in the package it came in, whose
// top folder holds the 32-bit veltrand-drive.exe and Veltrand.dll, x64/ the
// 64-bit ones, and SHA256SUMS.txt a line "HASH *NAME" for every file. The
// program looks in its own folder, then in the folder above it (the 64-bit
// program, in x64/). Where the program runs from a build tree (the tests),
// the environment variable VELTRAND_RELEASE names a folder laid out as the
// package is, and is read the same way. Each DLL is held against its line
// of SHA256SUMS.txt before it is used; a DLL that is missing, has no line,
// or does not match is not used, and the problem says which and why.

constexpr const char* ReleaseFolderVariable = "VELTRAND_RELEASE";
constexpr const char* ReleaseSumsName = "SHA256SUMS.txt";

struct PackageRelease {
    ReleaseDlls Dlls;       // each DLL whole, checked; empty where it is not at hand
    std::string Problem32;  // why the 32-bit DLL is not at hand, in the author's words
    std::string Problem64;
    // The version the package's DLLs give in their version resource (the
    // 32-bit one's first), even where a DLL does not match its sum: for the
    // words, and to offer the fix that then says what is wrong.
    std::optional<FileVersion> Version;

    // Why the DLL of that width is not at hand; empty where it is.
    const std::string& ProblemOf(int bits) const { return bits == 64 ? Problem64 : Problem32; }
};

// The release in the package at top (the folder SHA256SUMS.txt is in).
PackageRelease ReadRelease(const std::filesystem::path& top);

// The release the program comes with, found as above, read once.
const PackageRelease& ThisRelease();
