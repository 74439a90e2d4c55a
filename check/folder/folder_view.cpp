/*
 * Methods of the folder listing that the check walks. FolderView turns names into shown paths,
 * finds entries, gives sizes and reads whole files. HeldBytes lays bytes fetched later over a
 * listing, so the same walk can be run again once they arrive. Wanted tells whether any sizes or
 * ranges are still asked for, and FolderCheck gathers the unreadable DLLs and the findings that
 * are reported.
 */
#include <algorithm>

#include "names.h"
#include "vehicle_folder.h"

bool Wanted::Empty() const
{
    return std::all_of(Sizes.begin(), Sizes.end(), [](const auto& sizes) { return sizes.empty(); }) &&
           std::all_of(Ranges.begin(), Ranges.end(), [](const auto& ranges) { return ranges.empty(); });
}

void HeldBytes::Give(size_t entry, uint64_t offset, size_t length, std::string bytes)
{
    // The key is the exact (entry, offset, length), so a later Read gets these bytes only by
    // asking for the same range.
    bytes_[{entry, offset, length}] = std::move(bytes);
}

FolderView HeldBytes::Over(FolderView listing) const
{
    // Both callbacks capture this, so the returned view must not outlive the HeldBytes.
    listing.AskSize = [this](size_t entry) -> std::optional<uint64_t> {
        const auto found = sizes_.find(entry);
        return found == sizes_.end() ? std::nullopt : std::optional(found->second);
    };
    listing.Read = [this](size_t entry, uint64_t offset, size_t length) -> std::optional<std::string> {
        const auto found = bytes_.find({entry, offset, length});
        return found == bytes_.end() ? std::nullopt : std::optional(found->second);
    };
    return listing;
}

std::string FolderView::PathOf(std::string_view name) const
{
    // A name listed in ShownAs is shown as mapped there. Otherwise the name is joined to the
    // folder's shown path, or shown bare when that path is empty.
    if (const auto known = ShownAs.find(name); known != ShownAs.end())
        return known->second;
    return Shown.empty() ? std::string(name) : Shown + Separator + std::string(name);
}

std::optional<uint64_t> FolderView::SizeOf(size_t entry) const
{
    // The listing's own size wins, and AskSize is asked only when the listing has none.
    if (Entries[entry].Size || !AskSize)
        return Entries[entry].Size;
    return AskSize(entry);
}

std::optional<std::string> FolderView::ReadWhole(size_t entry, uint64_t most) const
{
    const std::optional<uint64_t> size = SizeOf(entry);
    if (!size || *size > most)
        return std::nullopt;
    std::optional<std::string> bytes = Read(entry, 0, static_cast<size_t>(*size));
    // Returns nothing when the size is unknown or above most, or when the read brings back any
    // other number of bytes than the size.
    if (!bytes || bytes->size() != *size)
        return std::nullopt;
    return bytes;
}

std::string FolderView::ProblemReading(size_t entry) const
{
    return WhyUnreadable ? WhyUnreadable(entry) : std::string();
}

std::optional<size_t> FolderView::Find(std::string_view name) const
{
    for (size_t i = 0; i < Entries.size(); ++i)
        if (profile::SameName(Entries[i].Name, name))
            return i;
    return std::nullopt;
}

std::vector<const DllFound*> FolderCheck::UnreadableDlls() const
{
    std::vector<const DllFound*> unreadable;
    for (const DllFound& dll : Dlls)
        if (!dll.Unreadable.empty())
            unreadable.push_back(&dll);
    return unreadable;
}

std::vector<Finding> FolderCheck::Findings() const
{
    std::vector<Finding> all;
    // The DLL findings count only when no plug-in was checked. Otherwise each plug-in's settings
    // findings follow in order.
    if (Plugins.empty())
        all = DllFindings;
    for (const CheckedPlugin& plugin : Plugins)
        all.insert(all.end(), plugin.Settings.Findings.begin(), plugin.Settings.Findings.end());
    return all;
}
