#include "module_file.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <optional>

#include "disk_names.h"
#include "pe_image.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t ElfClassField = 4;
constexpr char ElfClass32 = 1;
constexpr char ElfClass64 = 2;
constexpr int ElfBits32 = 32;
constexpr int ElfBits64 = 64;

// Reads an open file as the DLL reader asks: as much of the range as the
// file holds.
ReadRange FileRange(std::ifstream& file)
{
    return [&file](uint64_t offset, size_t length) -> std::optional<std::string> {
        std::string bytes(length, '\0');
        file.clear();
        file.seekg(static_cast<std::streamoff>(offset));
        file.read(bytes.data(), static_cast<std::streamsize>(length));
        bytes.resize(static_cast<size_t>(std::max<std::streamsize>(file.gcount(), 0)));
        return bytes;
    };
}

// A Windows DLL's width, 32 or 64, as the DLL reader finds it; 0 for a
// damaged one; nothing for anything else, a Windows program that is no DLL
// or a DLL for another machine among them: neither is a plug-in.
std::optional<int> WindowsBits(uint64_t size, const ReadRange& read)
{
    const PeImage image = ReadPeImage(size, read);
    if (image.What == PeImage::Kind::Damaged)
        return 0;
    if (image.What == PeImage::Kind::Pe && image.IsDll && image.Bits != 0)
        return image.Bits;
    return std::nullopt;
}

// A Linux program file's width, 32 or 64; nothing for anything else.
std::optional<int> LinuxBits(const ReadRange& read)
{
    const std::string bytes = read(0, ElfClassField + 1).value_or(std::string());
    if (bytes.size() <= ElfClassField || !bytes.starts_with("\x7F"
                                                            "ELF"))
        return std::nullopt;
    if (bytes[ElfClassField] == ElfClass32)
        return ElfBits32;
    if (bytes[ElfClassField] == ElfClass64)
        return ElfBits64;
    return std::nullopt;
}

}  // namespace

FileKind KindOf(const fs::path& path)
{
    const platform::NameStatus name = platform::StatusOnDisk(path);
    if (!fs::exists(name.Status))
        return {FileKind::Missing, 0, name.Problem};
    if (fs::is_directory(name.Status))
        return {FileKind::Folder};
    if (!fs::is_regular_file(name.Status))
        return {FileKind::NotARegularFile};
    std::ifstream file(platform::SystemPath(path), std::ios::binary);
    const ReadRange read = FileRange(file);
    const std::optional<int> windowsBits = WindowsBits(name.Size, read);
    const std::optional<int> linuxBits = LinuxBits(read);
#if defined(__EMSCRIPTEN__)
    // The module is linked into this program: any module file stands for it.
    if (windowsBits || linuxBits)
        return {FileKind::Module, ProgramBits};
    return {FileKind::NotAModule};
#else
#if defined(_WIN32)
    const std::optional<int> own = windowsBits;
    const std::optional<int> other = linuxBits;
#else
    const std::optional<int> own = linuxBits;
    const std::optional<int> other = windowsBits;
#endif
    if (own)
        return {FileKind::Module, *own};
    return {other ? FileKind::OtherSystemsModule : FileKind::NotAModule};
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
    case FileKind::Folder: return "it is a folder, not the plug-in: give " + name + " in it";
    case FileKind::NotARegularFile: return "it is not an ordinary file: give " + name;
    case FileKind::OtherSystemsModule: return "it is a plug-in for another system than this one";
    case FileKind::NotAModule: return "it is not a " + ModuleWord() + ", whatever its name says: give " + name;
    case FileKind::Module: break;
    }
    if (kind.Bits == 0)
        return "it is damaged, perhaps cut short in copying: no simulator can load it; copy it again from where it "
               "came from";
    if (kind.Bits == ProgramBits)
        return {};
    return "it is a " + std::to_string(kind.Bits) + "-bit " + ModuleWord() + ", and this veltrand-drive is " +
           std::to_string(ProgramBits) + "-bit: use the " + std::to_string(kind.Bits) +
           "-bit veltrand-drive, which stands beside the " + std::to_string(kind.Bits) + "-bit Veltrand.dll" +
           (kind.Bits == 64 ? " in x64" : "");
}
