#include "release_package.h"

#include <cstdlib>

#include "disk_names.h"
#include "files.h"
#include "input_file.h"
#include "pe_image.h"
#include "sha256.h"

namespace fs = std::filesystem;

namespace {

// A SHA256SUMS.txt is a line a file: far below this.
constexpr uint64_t MostSumsSize = 1 << 20;

constexpr const char* Dll32Name = "Veltrand.dll";
constexpr const char* Dll64Name = "x64/Veltrand.dll";

// The sum SHA256SUMS.txt gives a name, or nothing.
std::optional<std::string> SumOf(const std::string& sums, const std::string& name)
{
    size_t at = 0;
    while (at < sums.size()) {
        size_t end = sums.find('\n', at);
        if (end == std::string::npos)
            end = sums.size();
        std::string line = sums.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t star = line.find(" *");
        if (star != std::string::npos && line.substr(star + 2) == name)
            return line.substr(0, star);
    }
    return std::nullopt;
}

// The widths of simulator the package's two DLLs are for.
constexpr int Dll32Bits = 32;
constexpr int Dll64Bits = 64;

// The width a DLL's headers give, 32 or 64; 0 where it is no DLL of
// either.
int WidthOf(const std::string& bytes)
{
    const PeImage image = ReadPeImage(bytes);
    return image.What == PeImage::Kind::Pe && image.IsDll ? image.Bits : 0;
}

// One DLL of the package, for a simulator of that width, checked against
// its sum and its headers: its bytes, or why not; and, checked or not, the
// version it says it is, for the words.
std::string ReadChecked(const fs::path& top, const std::string& sums, const std::string& name, int bits,
                        std::string& bytes, std::optional<FileVersion>& version)
{
    const platform::WholeFile file = platform::ReadWholeFile(top / PathFromUtf8(name), MostDllSize);
    if (file.Bytes && !version)
        version = VersionOfDll(*file.Bytes);
    const std::optional<std::string> sum = SumOf(sums, name);
    if (!file.Bytes)
        return "the package is damaged: " + name + " cannot be read (" +
               (file.Missing ? std::string("it is not there") : file.Problem) + ")";
    if (!sum)
        return "the package is damaged: " + std::string(ReleaseSumsName) + " lists no " + name;
    if (Sha256Hex(*file.Bytes) != *sum)
        return "the package is damaged: " + name + " does not match its sum in " + std::string(ReleaseSumsName) +
               "; copy the package again from where it came from";
    // A sum shows the file came whole, not that it was put in its right
    // place: a 32-bit DLL where the 64-bit one belongs would install for a
    // simulator that cannot load it.
    if (const int width = WidthOf(*file.Bytes); width != bits)
        return "the package is wrong: " + name + " should be the plug-in for a " + std::to_string(bits) +
               "-bit simulator, but it is " +
               (width == 0 ? std::string("no DLL of a 32-bit or a 64-bit simulator")
                           : "the " + std::to_string(width) + "-bit one") +
               "; copy the package again from where it came from";
    bytes = *file.Bytes;
    return {};
}

}  // namespace

PackageRelease ReadRelease(const fs::path& top)
{
    PackageRelease release;
    const platform::WholeFile sums = platform::ReadWholeFile(top / ReleaseSumsName, MostSumsSize);
    if (!sums.Bytes) {
        release.Problem32 = "the package is incomplete: there is no " + std::string(ReleaseSumsName) + " in " +
                            Utf8Path(top) + ", so its DLLs cannot be checked";
        release.Problem64 = release.Problem32;
        return release;
    }
    release.Problem32 = ReadChecked(top, *sums.Bytes, Dll32Name, Dll32Bits, release.Dlls.Dll32, release.Version);
    release.Problem64 = ReadChecked(top, *sums.Bytes, Dll64Name, Dll64Bits, release.Dlls.Dll64, release.Version);
    return release;
}

const PackageRelease& ThisRelease()
{
    static const PackageRelease release = [] {
        if (const char* named = std::getenv(ReleaseFolderVariable); named != nullptr && *named != '\0')
            return ReadRelease(PathFromUtf8(named));
        const fs::path program = platform::ThisProgram();
        if (program.empty())
            return ReadRelease(fs::path("."));
        const fs::path folder = program.parent_path();
        std::error_code error;
        if (!fs::exists(folder / ReleaseSumsName, error) && fs::exists(folder.parent_path() / ReleaseSumsName, error))
            return ReadRelease(folder.parent_path());
        return ReadRelease(folder);
    }();
    return release;
}
