#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "folder_in_memory.h"
#include "pe_image.h"

// Makes small Windows DLLs byte by byte, laid out as a linker lays them out:
// the headers, an export section and a resource section with a version
// resource; and reads one as the workbench page does. For the tests and the
// fuzzer of the DLL reader.

struct PeVersion {
    std::string ProductName;
    uint16_t Major = 0;
    uint16_t Minor = 0;
    uint16_t Patch = 0;
};

struct PeParts {
    int Bits = 32;
    std::vector<std::string> Exports;
    std::optional<PeVersion> Version;
    bool Dll = true;  // false: a program, whose headers say it is no library
};

// Where the parts stand in a made file.
constexpr size_t PeFileHeaderAt = 0x44;  // after "PE\0\0" at 0x40
constexpr size_t PeOptionalHeaderAt = 0x58;
constexpr size_t PeExportsAt = 0x400;
constexpr size_t PeResourcesAt = 0x800;
constexpr size_t PeVersionEntryAt = PeResourcesAt + 0x48;  // the version resource's data entry
constexpr size_t PeFileSize = 0xC00;

// Writes a little-endian number of width bytes at the offset.
inline void PokeField(std::string& bytes, size_t at, uint32_t value, size_t width = 4)
{
    for (size_t i = 0; i < width; ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

namespace pe_maker {

constexpr uint32_t ExportsAddress = 0x1000;
constexpr uint32_t ResourcesAddress = 0x2000;
constexpr size_t SectionSize = 0x400;
constexpr size_t VersionAt = 0x58;  // within the resource section

inline std::string Utf16(const std::string& text)
{
    std::string wide;
    for (const char c : text + std::string(1, '\0'))
        wide += std::string{c, '\0'};
    return wide;
}

inline void Align(std::string& bytes)
{
    while (bytes.size() % 4 != 0)
        bytes += '\0';
}

// A block of the version resource: key, value (binary, or text counted in
// UTF-16 units) and children.
inline std::string Block(const std::string& key, const std::string& value, bool text,
                         const std::vector<std::string>& children)
{
    std::string block(6, '\0');
    block += Utf16(key);
    Align(block);
    block += value;
    Align(block);
    for (const std::string& child : children) {
        block += child;
        Align(block);
    }
    PokeField(block, 0, static_cast<uint32_t>(block.size()), 2);
    PokeField(block, 2, static_cast<uint32_t>(text ? value.size() / 2 : value.size()), 2);
    PokeField(block, 4, text ? 1 : 0, 2);
    return block;
}

inline std::string VersionResource(const PeVersion& version)
{
    std::string fixed(52, '\0');
    PokeField(fixed, 0, 0xFEEF04BD);
    PokeField(fixed, 8, (uint32_t{version.Major} << 16) | version.Minor);
    PokeField(fixed, 12, uint32_t{version.Patch} << 16);
    const std::string product = Block("ProductName", Utf16(version.ProductName), true, {});
    const std::string table = Block("040904B0", "", true, {product});
    return Block("VS_VERSION_INFO", fixed, false, {Block("StringFileInfo", "", true, {table})});
}

}  // namespace pe_maker

inline std::string MakePe(const PeParts& parts)
{
    using namespace pe_maker;
    std::string bytes(PeFileSize, '\0');
    bytes.replace(0, 2, "MZ");
    PokeField(bytes, 0x3C, 0x40);
    bytes.replace(0x40, 4, std::string("PE\0\0", 4));
    const bool wide = parts.Bits == 64;
    PokeField(bytes, PeFileHeaderAt, wide ? 0x8664 : 0x14C, 2);
    PokeField(bytes, PeFileHeaderAt + 2, 2, 2);  // two sections
    const size_t optionalSize = wide ? 240 : 224;
    PokeField(bytes, PeFileHeaderAt + 16, static_cast<uint32_t>(optionalSize), 2);
    constexpr uint32_t DllFlag = 0x2000;
    const uint32_t characteristics = wide ? 0x2022 : 0x2102;
    PokeField(bytes, PeFileHeaderAt + 18, parts.Dll ? characteristics : characteristics & ~DllFlag, 2);
    PokeField(bytes, PeOptionalHeaderAt, wide ? 0x20B : 0x10B, 2);
    const size_t directories = PeOptionalHeaderAt + (wide ? 112 : 96);
    PokeField(bytes, directories - 4, 16);

    // The export section: the table, the names' addresses, the names.
    std::string exports(40, '\0');
    PokeField(exports, 24, static_cast<uint32_t>(parts.Exports.size()));
    PokeField(exports, 32, ExportsAddress + 40);
    exports += std::string(4 * parts.Exports.size(), '\0');
    for (size_t i = 0; i < parts.Exports.size(); ++i) {
        PokeField(exports, 40 + 4 * i, ExportsAddress + static_cast<uint32_t>(exports.size()));
        exports += parts.Exports[i] + std::string(1, '\0');
    }
    bytes.replace(PeExportsAt, exports.size(), exports);
    if (!parts.Exports.empty()) {
        PokeField(bytes, directories, ExportsAddress);
        PokeField(bytes, directories + 4, static_cast<uint32_t>(exports.size()));
    }

    // The resource section: type 16, name 1, language 0x409, then the data.
    if (parts.Version) {
        std::string resources(VersionAt, '\0');
        const uint32_t subdirectory = 0x80000000;
        for (const auto& [at, id, next] :
             {std::tuple{0u, 16u, subdirectory | 0x18u}, std::tuple{0x18u, 1u, subdirectory | 0x30u},
              std::tuple{0x30u, 0x409u, 0x48u}}) {
            PokeField(resources, at + 14, 1, 2);
            PokeField(resources, at + 16, id);
            PokeField(resources, at + 20, next);
        }
        const std::string version = VersionResource(*parts.Version);
        PokeField(resources, 0x48, ResourcesAddress + VersionAt);
        PokeField(resources, 0x4C, static_cast<uint32_t>(version.size()));
        resources += version;
        bytes.replace(PeResourcesAt, resources.size(), resources);
        PokeField(bytes, directories + 16, ResourcesAddress);
        PokeField(bytes, directories + 20, static_cast<uint32_t>(resources.size()));
    }

    // The two sections.
    const size_t sections = PeOptionalHeaderAt + optionalSize;
    for (const auto& [index, address, raw] :
         {std::tuple{size_t{0}, ExportsAddress, PeExportsAt}, std::tuple{size_t{1}, ResourcesAddress, PeResourcesAt}}) {
        const size_t at = sections + index * 40;
        bytes.replace(at, 5, index == 0 ? ".edat" : ".rsrc");
        PokeField(bytes, at + 8, static_cast<uint32_t>(SectionSize));
        PokeField(bytes, at + 12, address);
        PokeField(bytes, at + 16, static_cast<uint32_t>(SectionSize));
        PokeField(bytes, at + 20, static_cast<uint32_t>(raw));
    }
    return bytes;
}

// Reads a DLL as the page does, round by round, through the folder check's
// round reader: as the one file of a folder, each round given the bytes the
// round before asked for. rounds: how many it took, at most mostRounds.
inline PeImage ReadInRounds(const std::string& bytes, int mostRounds, int& rounds)
{
    const MadeFolder folder{"", {{"module.dll", bytes}}, true};
    const CheckedInRounds read = CheckRoundByRound(folder, nullptr, mostRounds);
    rounds = static_cast<int>(read.Asked.size());
    return read.Check.Dlls.at(0).Image;
}
