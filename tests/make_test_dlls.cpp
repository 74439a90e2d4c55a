// Makes the DLLs that the folder check's cases place, for the native build,
// which has no compiler for Windows: small DLLs laid out byte by byte as a
// linker lays them out (pe_image_maker.h), each saying of itself what the
// Windows builds' DLL of its kind says: its width, the sixteen exported
// names, its product and its version. The check reads nothing else of them.
// Cut short where lay_out_folder.cmake cuts the "cut" kind, the made
// Veltrand loses its export table, as the real one does, so the damaged
// DLL's reason reads alike.
//
//   make_test_dlls KIND=PATH...
// KIND one of veltrand, veltrand-older, veltrand-64 and another, as
// lay_out_folder.cmake names them.

#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "entry_point_list.h"
#include "pe_image.h"
#include "pe_image_maker.h"

namespace {

struct DllKind {
    std::string_view Kind;
    int Bits;
    std::string_view ProductName;
    std::string_view Version;
};

// The versions of the Windows builds' DLLs: Veltrand's the project's, the
// older one's as plugin/CMakeLists.txt gives it, the other maker's as
// tests/CMakeLists.txt gives it.
constexpr DllKind Kinds[] = {
    {"veltrand", 32, "Veltrand", VELTRAND_VERSION},
    {"veltrand-older", 32, "Veltrand", "0.9.0"},
    {"veltrand-64", 64, "Veltrand", VELTRAND_VERSION},
    {"another", 32, "Doors and horns", "2.0.0"},
};

std::optional<DllKind> KindNamed(std::string_view name)
{
    for (const DllKind& kind : Kinds)
        if (kind.Kind == name)
            return kind;
    return std::nullopt;
}

std::string Made(const DllKind& kind)
{
    const FileVersion version = VersionNamed(std::string(kind.Version)).value_or(FileVersion{});
    PeParts parts;
    parts.Bits = kind.Bits;
    parts.Exports.assign(std::begin(EntryPointNames), std::end(EntryPointNames));
    parts.Version = PeVersion{std::string(kind.ProductName), version.Major, version.Minor, version.Patch};
    return MakePe(parts);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::cerr << "usage: make_test_dlls KIND=PATH...\n";
        return 2;
    }
    for (const std::string_view argument : std::vector<std::string_view>(argv + 1, argv + argc)) {
        const size_t equals = argument.find('=');
        const std::optional<DllKind> kind = KindNamed(argument.substr(0, equals));
        if (equals == std::string_view::npos || !kind) {
            std::cerr << "make_test_dlls: no DLL of the kind in " << argument << "\n";
            return 2;
        }
        const std::string path(argument.substr(equals + 1));
        std::ofstream file(path, std::ios::binary);
        file << Made(*kind);
        if (!file.flush()) {
            std::cerr << "make_test_dlls: cannot write " << path << "\n";
            return 1;
        }
    }
    return 0;
}
