#include "leftovers.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <variant>

#include "allow_comments.h"
#include "fixing.h"
#include "names.h"
#include "profile_text.h"
#include "settings_check.h"

namespace {

using Action = PlanStep::Action;

constexpr std::string_view NewFileExtension = ".new";

// The name a new file was written for: "Class12.ini" for "Class12.ini.new"
// or "Class12.ini.new2"; nothing for any other name.
std::optional<std::string> WrittenFor(std::string_view name)
{
    const size_t at = name.rfind(NewFileExtension);
    if (at == std::string_view::npos || at == 0)
        return std::nullopt;
    const std::string_view number = name.substr(at + NewFileExtension.size());
    if (!std::all_of(number.begin(), number.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
        return std::nullopt;
    return std::string(name.substr(0, at));
}

bool StartsTheSame(std::string_view bytes, std::string_view whole)
{
    return bytes.size() <= whole.size() && whole.substr(0, bytes.size()) == bytes;
}

// An entry's bytes whole: a file of the folder's own, of one name, of no
// more than the largest the plans write; nothing otherwise.
std::optional<std::string> WholeBytes(const FolderView& folder, size_t entry)
{
    const FolderEntry& found = folder.Entries[entry];
    if (found.What != FolderEntry::Type::File || !found.LinksTo.empty() || found.Names > 1)
        return std::nullopt;
    return folder.ReadWhole(entry, MostDllSize);
}

// Which replaces of a copy's width a plan may have made: toward the usual
// width alone (the replace the check offers where the simulator is not
// known), or either way. The release's DLL of each width side by side,
// the one at the plug-in's name 64-bit, are thus the old copy and the new
// file of a replace toward the usual width, not a replace the other way
// swapped: the two bytes alike cannot tell which.
enum class Widths { TowardTheUsual, Either };

// What a plan may write over a file named name that holds bytes: the
// release's DLL of the same width over an older copy, the release's DLL of
// the other width over a copy (a replace, as widths says); a settings file
// with its sure fixes made, with one of the choices the check offers in it,
// or with the allow of a DLL of the other width at its top.
std::vector<std::string> WrittenOver(std::string_view name, const std::string& bytes, const ReleaseDlls& release,
                                     Widths widths = Widths::TowardTheUsual)
{
    std::vector<std::string> written;
    if (profile::NameEndsWith(name, DllExtension)) {
        constexpr int UsualBits = 32;
        constexpr int OtherBits = 64;
        const PeImage image = ReadPeImage(bytes);
        if (image.Bits != UsualBits && image.Bits != OtherBits)
            return written;
        const std::string& newer = release.OfWidth(image.Bits);
        const std::optional<FileVersion> version = VersionOfDll(newer);
        if (StandingOf(image.Version, version) == Standing::Older)
            written.push_back(newer);
        const int other = image.Bits == UsualBits ? OtherBits : UsualBits;
        if (other == UsualBits || widths == Widths::Either)
            if (const std::string& replacing = release.OfWidth(other); VersionOfDll(replacing))
                written.push_back(replacing);
        return written;
    }
    if (bytes.size() > MostSettingsFileSize)
        return written;
    if (const WholeFix whole = FixWhole(std::string(name), bytes); whole.Fixed && whole.Fixed->Bytes != bytes)
        written.push_back(whole.Fixed->Bytes);
    const CheckedFile file{std::string(name), bytes, std::nullopt};
    for (const Finding& finding : CheckSettings({file}).Findings)
        for (const ListedFix& listed : FixesOf(finding))
            if (const TextEditFix* edits = std::get_if<TextEditFix>(&listed.Fix->Does);
                edits != nullptr && !edits->Edits.empty())
                written.push_back(profile::Edited(bytes, edits->Edits));
    // The allow of a DLL of the other width, at the top of the file.
    if (!bytes.empty()) {
        const Finding width{FindingCode::OtherWidth, std::string(name), 0, std::nullopt, {}, std::nullopt};
        written.push_back(profile::Edited(bytes, std::get<TextEditFix>(AllowForTheFile(width, file).Does).Edits));
    }
    return written;
}

PlanStep Step(Action what, const std::string& name, const std::string& to, const std::string& bytes, std::string failed)
{
    PlanStep step;
    step.What = what;
    step.Name = name;
    step.To = to;
    step.Bytes = bytes;
    step.Failed = std::move(failed);
    return step;
}

}  // namespace

namespace {

std::string Joined(std::initializer_list<std::string_view> parts)
{
    std::string joined;
    for (const std::string_view part : parts)
        joined += part;
    return joined;
}

// What a new file of a plan's is, beside the folder as it stands.
enum class Leftover {
    Unknown,     // no plan's, or not for sure: left as it is
    Unfinished,  // a write that never took its place: removed
    SwappedOut,  // the old file a swap moved there: kept as the backup
    Waiting,     // the new file of a replace stopped between its moves: it takes the name
};

// The backup beside a missing original of, whose bytes a plan writes bytes
// over: the old file of a replace stopped between its two moves.
const FolderEntry* BackupWaitingFor(const FolderView& folder, const std::string& of, const std::string& bytes,
                                    const ReleaseDlls& release)
{
    for (size_t entry = 0; entry < folder.Entries.size(); ++entry) {
        const std::optional<std::string> backedUp = BackedUpName(folder.Entries[entry].Name);
        if (!backedUp || !profile::SameName(*backedUp, of))
            continue;
        const std::optional<std::string> old = WholeBytes(folder, entry);
        // The backup tells the old file: a replace of either width.
        const std::vector<std::string> over =
            old ? WrittenOver(of, *old, release, Widths::Either) : std::vector<std::string>{};
        if (std::find(over.begin(), over.end(), bytes) != over.end())
            return &folder.Entries[entry];
    }
    return nullptr;
}

// What the new file of that name, holding bytes, written for of, is.
Leftover Judged(const FolderView& folder, const std::string& of, const std::string& bytes, const ReleaseDlls& release)
{
    const std::optional<size_t> original = folder.Find(of);
    if (!original) {
        if (BackupWaitingFor(folder, of, bytes, release) != nullptr)
            return Leftover::Waiting;
        const bool installed = StartsTheSame(bytes, release.Dll32) || StartsTheSame(bytes, release.Dll64) ||
                               StartsTheSame(bytes, EveryOutputOffText());
        return installed ? Leftover::Unfinished : Leftover::Unknown;
    }
    const std::optional<std::string> now = WholeBytes(folder, *original);
    if (!now)
        return Leftover::Unknown;
    // Where both fit, it is kept: removing it could lose the only copy of
    // the file as it was.
    const std::vector<std::string> overThis = WrittenOver(of, bytes, release);
    if (std::find(overThis.begin(), overThis.end(), *now) != overThis.end())
        return Leftover::SwappedOut;
    const std::vector<std::string> overNow = WrittenOver(of, *now, release);
    const bool unfinished = std::any_of(overNow.begin(), overNow.end(),
                                        [&](const std::string& written) { return StartsTheSame(bytes, written); });
    return unfinished ? Leftover::Unfinished : Leftover::Unknown;
}

}  // namespace

WritePlan PlanLeftovers(const FolderView& folder, const ReleaseDlls& release)
{
    WritePlan plan;
    std::vector<std::string> taken;
    for (const FolderEntry& entry : folder.Entries)
        taken.push_back(entry.Name);
    const auto isTaken = [&](std::string_view name) {
        return std::any_of(taken.begin(), taken.end(),
                           [&](const std::string& listed) { return profile::SameName(listed, name); });
    };
    for (size_t entry = 0; entry < folder.Entries.size(); ++entry) {
        const std::string& name = folder.Entries[entry].Name;
        const std::optional<std::string> of = WrittenFor(name);
        const std::optional<std::string> bytes = of ? WholeBytes(folder, entry) : std::nullopt;
        if (!bytes)
            continue;
        const std::string shown = folder.PathOf(name);
        if (bytes->empty()) {
            // An empty file is no sign of a plan, as some program may keep
            // one of that name (or be writing it now): said, and left to the
            // author.
            plan.Left.push_back({shown,
                                 "it is empty: a run that was stopped may have left it; remove it unless a program "
                                 "of yours keeps it",
                                 false, "left as it is"});
            continue;
        }
        PlannedFile file{shown, {}, {}, {}, "finish"};
        file.Steps.push_back(Step(Action::Expect, name, "", *bytes, "it changed since it was read; check it again"));
        std::string done;
        switch (Judged(folder, *of, *bytes, release)) {
        case Leftover::Unknown: continue;
        case Leftover::Unfinished:
            file.Steps.push_back(Step(Action::Remove, name, "", *bytes, "it cannot be removed"));
            done =
                Joined({shown, ": removed: a new file that a stopped run wrote, which never took the place of ", *of});
            break;
        case Leftover::SwappedOut: {
            const std::string backup = BackupName(*of, isTaken);
            taken.push_back(backup);
            file.Steps.push_back(Step(Action::Rename, name, backup, *bytes, "it cannot be renamed " + backup));
            done = Joined({folder.PathOf(*of), ": the file as it was before a stopped run changed it, left as ", name,
                           ", is kept as ", backup});
            break;
        }
        case Leftover::Waiting:
            taken.push_back(*of);
            file.Steps.push_back(Step(Action::Rename, name, *of, *bytes, "it cannot be renamed " + *of));
            done = Joined({folder.PathOf(*of), ": the change a stopped run was making is finished: ", name,
                           " takes its place, and the file as it was is kept as ",
                           BackupWaitingFor(folder, *of, *bytes, release)->Name});
            break;
        }
        file.Done.push_back(std::move(done));
        plan.Files.push_back(std::move(file));
    }
    return plan;
}
