#include "disk_folder.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>

#include "disk_names.h"
#include "input_file.h"
#include "profile.h"
#include "settings_file.h"

namespace fs = std::filesystem;

namespace {

// The system's reading of a key, or nothing when the file does not give it:
// two readings with different defaults that both answer their default.
std::optional<int32_t> SystemValue(const std::string& path, const char* key)
{
    const int32_t first = platform::ReadProfileInteger(SettingsSection, key, 0, path.c_str());
    if (first != 0)
        return first;
    const int32_t second = platform::ReadProfileInteger(SettingsSection, key, 1, path.c_str());
    return second == 1 ? std::nullopt : std::optional<int32_t>(second);
}

// A path with '/' between its parts, as UTF-8.
std::string Generic(const fs::path& path)
{
    const std::u8string text = path.generic_u8string();
    return {reinterpret_cast<const char*>(text.data()), text.size()};
}

// A file of the folder as the check lists it; nothing where it is gone.
std::optional<FolderEntry> EntryOf(const fs::path& path, const fs::path& folder)
{
    std::error_code failure;
    const platform::NameStatus name = platform::StatusOnDisk(path);
    fs::file_status status = name.Status;
    // A dangling link is listed too, as a name that is taken.
    if (!fs::exists(status))
        status = fs::symlink_status(path, failure);
    if (!fs::exists(status))
        return std::nullopt;
    FolderEntry entry;
    entry.Name = Utf8Path(path.filename());
    entry.What = fs::is_regular_file(status) ? FolderEntry::Type::File
                 : fs::is_directory(status)  ? FolderEntry::Type::Folder
                                             : FolderEntry::Type::Other;
    entry.Size = 0;
    if (entry.What != FolderEntry::Type::File)
        return entry;
    entry.Size = name.Size;
    entry.Names = std::max<uintmax_t>(fs::hard_link_count(path, failure), 1);
    if (fs::is_symlink(fs::symlink_status(path, failure))) {
        // A fix writes the file where it really lies, and only inside the
        // folder.
        const fs::path real = fs::canonical(path, failure);
        const fs::path inside = fs::canonical(folder, failure);
        entry.LinksTo = Utf8Path(real);
        const fs::path relative = real.lexically_relative(inside);
        if (!failure && !relative.empty())
            entry.LinkPath = Generic(relative);
    }
    return entry;
}

}  // namespace

std::optional<SystemReading> ReadAsTheSystemDoes(const fs::path& file)
{
    const char* system = platform::ProfileFunctionsSystem();
    if (system == nullptr || !platform::PlainCallsReach(file))
        return std::nullopt;
    // An absolute path: given a bare file name, the profile functions look in
    // the Windows folder, not in the current one.
    const std::string path = Utf8Path(fs::absolute(file));
    SystemReading reading{system, {}};
    for (size_t key = 0; key < SettingsKeyCount; ++key)
        reading.Values[key] = SystemValue(path, SettingsKeys[key].Text);
    return reading;
}

FolderView DiskFolder(const fs::path& folder, std::string shown, const std::vector<std::string>& only)
{
    auto paths = std::make_shared<std::vector<fs::path>>();
    FolderView view;
    while (shown.size() > 1 && (shown.back() == '/' || shown.back() == PathSeparator))
        shown.pop_back();
    view.Shown = shown == "." ? std::string() : shown;
    view.Separator = PathSeparator;
    const auto add = [&](const fs::path& path) {
        if (std::optional<FolderEntry> entry = EntryOf(path, folder)) {
            view.Entries.push_back(std::move(*entry));
            paths->push_back(path);
        }
    };
    // Each file by the path the system reaches it by, however long.
    if (only.empty()) {
        const platform::FolderNames listed = platform::ListFolder(folder);
        view.Unlisted = listed.Problem;
        for (const fs::path& name : listed.Names)
            add(platform::SystemPath(folder / name));
    } else
        for (const std::string& name : only)
            add(platform::SystemPath(folder / PathFromUtf8(name)));
    // A read that fails gives no bytes, which the check takes for a file
    // cut short, and leaves why: the check asks, and says that instead.
    auto problems = std::make_shared<std::map<size_t, std::string>>();
    view.Read = [paths, problems](size_t entry, uint64_t offset, size_t length) -> std::optional<std::string> {
        platform::FilePart part = platform::ReadFilePart((*paths)[entry], offset, length);
        if (!part.Bytes)
            problems->emplace(entry, std::move(part.Problem));
        return std::move(part.Bytes).value_or(std::string());
    };
    view.WhyUnreadable = [problems](size_t entry) {
        const auto found = problems->find(entry);
        return found == problems->end() ? std::string() : found->second;
    };
    view.System = [paths](size_t entry) { return ReadAsTheSystemDoes((*paths)[entry]); };
    return view;
}
