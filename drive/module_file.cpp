/*
 * Tells what a file is from its status and then its first 1024 bytes, not its name. The Windows
 * (PE) and Linux (ELF) header checks each give a width of 32, 64 or 0. The build's system decides
 * which of the two counts as its own module and which as another system's. ModuleProblem then
 * turns a FileKind into words that say what to give instead.
 */
#include "module_file.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr size_t HeaderBytes = 1024;
constexpr size_t PeOffsetField = 0x3C;  // where a Windows program file names its PE header
constexpr size_t PeMachineField = 4;    // after the "PE\0\0" signature
constexpr uint16_t MachineI386 = 0x014C;
constexpr uint16_t MachineAmd64 = 0x8664;
constexpr size_t ElfClassField = 4;
constexpr char ElfClass32 = 1;
constexpr char ElfClass64 = 2;

// Builds the value lowest byte first: the bytes 0x4C 0x01 give 0x014C. The caller must make sure
// at + width lies within bytes.
uint32_t LittleEndian(const std::string& bytes, size_t at, size_t width)
{
    uint32_t value = 0;
    for (size_t i = 0; i < width; ++i)
        value |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return value;
}

// 32 or 64 for a Windows program file, 0 for anything else.
int WindowsBits(const std::string& bytes)
{
    // At least 0x40 bytes are needed, so that the 4-byte field at 0x3C can be read.
    if (bytes.size() < PeOffsetField + 4 || !bytes.starts_with("MZ"))
        return 0;
    const size_t pe = LittleEndian(bytes, PeOffsetField, 4);
    // The PE offset comes from the file itself, so it is tested against the bytes read before any
    // use. This covers the 4-byte signature and the 2-byte machine field at pe + 4. A header lying
    // beyond the first 1024 bytes makes the file count as no Windows file.
    if (pe + PeMachineField + 2 > bytes.size() || bytes.compare(pe, 4, std::string("PE\0\0", 4)) != 0)
        return 0;
    const uint32_t machine = LittleEndian(bytes, pe + PeMachineField, 2);
    return machine == MachineI386 ? 32 : machine == MachineAmd64 ? 64 : 0;
}

// 32 or 64 for a Linux program file, 0 for anything else.
int LinuxBits(const std::string& bytes)
{
    if (bytes.size() <= ElfClassField || !bytes.starts_with("\x7F"
                                                            "ELF"))
        return 0;
    // A class byte other than 1 or 2 makes an ELF file count as no module.
    return bytes[ElfClassField] == ElfClass32 ? 32 : bytes[ElfClassField] == ElfClass64 ? 64 : 0;
}

}  // namespace

FileKind KindOf(const fs::path& path)
{
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    // A failed lookup leaves a status that does not exist, so a path the system cannot look at is
    // also reported as Missing.
    if (!fs::exists(status))
        return {FileKind::Missing};
    if (fs::is_directory(status))
        return {FileKind::Folder};
    if (!fs::is_regular_file(status))
        return {FileKind::NotARegularFile};
    std::ifstream file(path, std::ios::binary);
    std::string bytes(HeaderBytes, '\0');
    file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // gcount trims the buffer to what was really read, so a short file is judged only on the bytes
    // it holds.
    bytes.resize(static_cast<size_t>(file.gcount()));
#if defined(__EMSCRIPTEN__)
    // The module is linked into this program: any module file stands for it.
    if (WindowsBits(bytes) != 0 || LinuxBits(bytes) != 0)
        return {FileKind::Module, ProgramBits};
    return {FileKind::NotAModule};
#else
#if defined(_WIN32)
    const int own = WindowsBits(bytes);
    const int other = LinuxBits(bytes);
#else
    const int own = LinuxBits(bytes);
    const int other = WindowsBits(bytes);
#endif
    // A file in the other system's format is only named as such; it is never a Module.
    if (own != 0)
        return {FileKind::Module, own};
    return {other != 0 ? FileKind::OtherSystemsModule : FileKind::NotAModule};
#endif
}

std::string ModuleWord()
{
#if defined(_WIN32)
    return "DLL";
#else
    return "shared object";
#endif
}

std::string PluginModuleName() { return "the plug-in's " + ModuleWord() + " (Veltrand.dll)"; }

std::string ModuleProblem(const FileKind& kind, std::string_view instead)
{
    const std::string name(instead);
    switch (kind.What) {
    case FileKind::Missing: return {};
    case FileKind::Folder: return "it is a folder, not the plug-in: name " + name + " in it";
    case FileKind::NotARegularFile: return "it is no plain file: name " + name;
    case FileKind::OtherSystemsModule: return "it is a plug-in for another system than this one";
    case FileKind::NotAModule: return "it is no " + ModuleWord() + ", whatever its name: name " + name;
    case FileKind::Module: break;
    }
    // A module of this program's width needs no words. A 64-bit module under a 32-bit program
    // names the 64-bit veltrand-drive, with " in x64" added.
    if (kind.Bits == ProgramBits)
        return {};
    return "it is a " + std::to_string(kind.Bits) + "-bit " + ModuleWord() + ", and this veltrand-drive is " +
           std::to_string(ProgramBits) + "-bit: use the " + std::to_string(kind.Bits) +
           "-bit veltrand-drive, which stands beside the " + std::to_string(kind.Bits) + "-bit Veltrand.dll" +
           (kind.Bits == 64 ? " in x64" : "");
}
