#include <algorithm>

#include "entry_point_list.h"
#include "finding_words.h"
#include "fixing.h"
#include "names.h"
#include "parts/folder_parts.h"

namespace words = finding_words;

namespace folder_parts {
namespace {

// What a Veltrand DLL's version resource gives as its product name.
constexpr std::string_view ProductName = VELTRAND_PRODUCT_NAME;
constexpr std::string_view ProgramExtension = ".exe";

// The widths of simulators: the usual one, and the other.
constexpr int UsualBits = 32;
constexpr int OtherBits = 64;

// Whether a DLL exports every entry point of the host's convention.
bool ExportsEveryEntryPoint(const PeImage& image)
{
    return std::all_of(std::begin(EntryPointNames), std::end(EntryPointNames), [&](const char* name) {
        return std::find(image.Exports.begin(), image.Exports.end(), name) != image.Exports.end();
    });
}

// Reads a file of the folder from its start as the DLL reader asks.
PeImage ReadModule(const FolderView& folder, size_t entry)
{
    const std::optional<uint64_t> size = folder.SizeOf(entry);
    if (!size) {
        PeImage waiting;
        waiting.What = PeImage::Kind::Incomplete;
        return waiting;
    }
    return ReadPeImage(*size, [&](uint64_t offset, size_t length) { return folder.Read(entry, offset, length); });
}

}  // namespace

bool IsVeltrand(const DllFound& dll) { return dll.IsPlugin && dll.Image.ProductName == ProductName; }

// Every DLL of the folder, in name order, for what it says of itself, with a
// finding for each that no simulator can load. False while some bytes are
// not at hand yet.
bool ReadDlls(const FolderView& vehicle, FolderCheck& result)
{
    std::vector<size_t> dlls;
    for (size_t i = 0; i < vehicle.Entries.size(); ++i)
        if (vehicle.Entries[i].What == FolderEntry::Type::File &&
            profile::NameEndsWith(vehicle.Entries[i].Name, DllExtension))
            dlls.push_back(i);
    std::sort(dlls.begin(), dlls.end(),
              [&](size_t a, size_t b) { return vehicle.Entries[a].Name < vehicle.Entries[b].Name; });
    bool incomplete = false;
    for (const size_t entry : dlls) {
        DllFound found{vehicle.Entries[entry].Name, ReadModule(vehicle, entry)};
        // Bytes that could not be read tell nothing of the DLL: what the
        // reader made of them is dropped.
        found.Unreadable = vehicle.ProblemReading(entry);
        if (!found.Unreadable.empty())
            found.Image = PeImage{};
        found.IsPlugin = found.Image.What == PeImage::Kind::Pe && ExportsEveryEntryPoint(found.Image);
        const std::string shown = vehicle.PathOf(found.Name);
        if (!found.Unreadable.empty())
            result.DllFindings.push_back(
                FileFinding(FindingCode::UnreadableDll, shown, words::UnreadableDll(found.Unreadable)));
        else if (found.Image.What == PeImage::Kind::Incomplete)
            incomplete = true;
        else if (found.Image.What == PeImage::Kind::Damaged)
            result.DllFindings.push_back(
                FileFinding(FindingCode::DamagedDll, shown, words::DamagedDll(found.Image.Problem)));
        else if (found.Image.What == PeImage::Kind::NotPe)
            result.DllFindings.push_back(FileFinding(FindingCode::NotADll, shown, words::NotADll()));
        result.Dlls.push_back(std::move(found));
    }
    return !incomplete;
}

// The width of the simulator's own programs (the .exe files of its folder,
// each by what it says of itself), where its folder is given and every
// program read there is of one width; nothing otherwise. A program whose
// bytes are not at hand yet makes the check incomplete.
std::optional<int> SimulatorWidth(const FolderView* simulator, bool& incomplete)
{
    if (simulator == nullptr)
        return std::nullopt;
    std::optional<int> width;
    bool mixed = false;
    for (size_t entry = 0; entry < simulator->Entries.size(); ++entry) {
        if (simulator->Entries[entry].What != FolderEntry::Type::File ||
            !profile::NameEndsWith(simulator->Entries[entry].Name, ProgramExtension))
            continue;
        const PeImage image = ReadModule(*simulator, entry);
        incomplete = incomplete || image.What == PeImage::Kind::Incomplete;
        if (image.What != PeImage::Kind::Pe || (image.Bits != UsualBits && image.Bits != OtherBits))
            continue;
        mixed = mixed || (width && *width != image.Bits);
        width = image.Bits;
    }
    return mixed ? std::nullopt : width;
}

// A plug-in of another width than the simulator's: the width of its
// programs where the simulator's folder tells it (simulatorBits), else the
// usual 32 bits. Where the release is at hand, the fix puts its DLL of that
// width in the plug-in's place, the old one kept as its backup: sure where
// the simulator's programs tell the width, else a choice, beside the
// author's allow (PluginReader::Checked).
std::optional<Finding> WidthFinding(const FolderView& vehicle, const DllFound& dll, std::optional<int> simulatorBits,
                                    const FolderView* simulator, const Checker& checker)
{
    const int expected = simulatorBits.value_or(UsualBits);
    if (dll.Image.Bits == expected)
        return std::nullopt;
    const std::string simulatorShown = simulator == nullptr || simulator->Shown.empty() ? "." : simulator->Shown;
    Finding finding =
        FileFinding(FindingCode::OtherWidth, vehicle.PathOf(dll.Name),
                    words::OtherWidth(dll.Image.Bits, dll.Name, expected, simulatorBits ? &simulatorShown : nullptr));
    finding.WayOut = words::OtherWidthWayOut(dll.Image.Bits, expected, finding.Path, simulatorBits.has_value());
    if (!checker.Release || (dll.Image.Bits != UsualBits && dll.Image.Bits != OtherBits))
        return finding;
    const std::string backup =
        BackupName(dll.Name, [&](std::string_view candidate) { return vehicle.Find(candidate).has_value(); });
    FindingFix fix{words::PutInItsPlace(expected, dll.Image.Bits, backup),
                   PluginFix{PluginFix::Kind::Replace, expected, dll.Name}};
    if (simulatorBits)
        finding.Fix = std::move(fix);
    else
        finding.Choices.push_back(std::move(fix));
    return finding;
}

// A plug-in older than the checker: said, and where the release at hand is
// newer than it, updated by a sure fix, unless a sure replace already puts
// the release in its place (replaced).
std::optional<Finding> OlderFinding(const FolderView& vehicle, const DllFound& dll, const Checker& checker,
                                    bool replaced)
{
    const std::optional<FileVersion>& version = dll.Image.Version;
    if (StandingOf(version, checker.Version) != Standing::Older)
        return std::nullopt;
    Finding finding = FileFinding(FindingCode::OlderPlugin, vehicle.PathOf(dll.Name),
                                  words::OlderPlugin(version->Text(), checker.Name, checker.Version.Text()));
    if (!replaced && StandingOf(version, checker.Release) == Standing::Older)
        finding.Fix = FindingFix{words::UpdateTo(checker.Release->Text()),
                                 PluginFix{PluginFix::Kind::Update, dll.Image.Bits, dll.Name}};
    return finding;
}

// A folder without the plug-in: said, and where the release is at hand, the
// choice of installing it for either width of simulator.
Finding NoPluginFinding(const std::string& here, const Checker& checker)
{
    Finding finding = FileFinding(FindingCode::NoPlugin, here, words::NoPlugin());
    if (checker.Release)
        for (const auto& [bits, title] : {std::pair{32, words::Install32Title}, std::pair{64, words::Install64Title}})
            finding.Choices.push_back(FindingFix{
                std::string(title), PluginFix{PluginFix::Kind::Install, bits, std::string(InstalledDllName)}});
    return finding;
}

}  // namespace folder_parts
