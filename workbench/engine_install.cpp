// The engine's install and update: the plug-in's own DLLs the page carries,
// known by what each says of itself (its width and version, never a second
// copy of the number); what the page offers for the vehicle folder the last
// check read (the check's own fixes: an install where there is no plug-in,
// an update of an older one); and their write plans (plugin_install.h),
// which plan_runner.js carries out as it carries out a save.

#include <algorithm>
#include <cctype>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <emscripten/emscripten.h>

#include "changelog.h"
#include "engine.h"
#include "fixing.h"
#include "json_writer.h"
#include "names.h"
#include "page_interface.h"
#include "pe_image.h"
#include "plugin_install.h"
#include "settings_path.h"
#include "vehicle_folder.h"

namespace {

// The release's DLLs, as the page gave them, and the version they give; and
// the last complete check of the vehicle folder.
ReleaseDlls release;
std::optional<FileVersion> releaseVersion;
FolderCheck vehicleCheck;

// How the page's plans speak: "try again" in the page's words, and an
// update's outcome without what changed, which the page shows with its
// offer instead.
constexpr PluginPlanWords PageWords{"press Update again", false};

// The first fix of the last check that puts the plug-in in place, with the
// choices of the same finding: a sure one first (an update of an older
// copy before the replace of its width, as --fix makes it before
// --choose).
std::vector<PluginFix> PluginFixes()
{
    for (const bool sure : {true, false})
        for (const Finding& finding : vehicleCheck.Findings()) {
            const FindingFix* sureFix = SureFix(finding);
            if (sure && (sureFix == nullptr || !std::holds_alternative<PluginFix>(sureFix->Does)))
                continue;
            std::vector<PluginFix> fixes;
            for (const ListedFix& listed : FixesOf(finding))
                if (const PluginFix* plugin = std::get_if<PluginFix>(&listed.Fix->Does))
                    fixes.push_back(*plugin);
            if (!fixes.empty())
                return fixes;
        }
    return {};
}

// A changelog entry's text as groups of items: "### Added" begins a group,
// "- " an item, and any other line goes on with the item before it.
JsonValue GroupsJson(const std::string& text)
{
    JsonValue::Items groups;
    for (const ChangeGroup& group : GroupsOf(text)) {
        JsonValue::Items items;
        for (const std::string& item : group.Items)
            items.push_back(json::Text(item));
        groups.push_back(JsonValue::Members{{"title", json::Text(group.Title)}, {"items", std::move(items)}});
    }
    return groups;
}

// The changelog's entries between two versions, as JSON: each its heading
// ("1.1.0 (2026-12-20)") and its groups.
JsonValue ChangesJson(const FileVersion& from, const FileVersion& to)
{
    JsonValue::Items entries;
    for (const ChangelogEntry& entry : ChangesBetween(from, to))
        entries.push_back(JsonValue::Members{
            {"heading", json::Text(entry.Version.Text() + (entry.Date.empty() ? "" : " (" + entry.Date + ")"))},
            {"groups", GroupsJson(entry.Text)}});
    return entries;
}

// A folder as a plan sees it: its names now, one a line, all taken; the DLL
// of that name (where given) held whole, as the page read it.
FolderView PlanFolder(const char* shown, const char* names, const std::string& dllName = {},
                      const std::string* dll = nullptr)
{
    FolderView folder;
    folder.Shown = shown;
    folder.Separator = '/';
    for (std::string& name : NamesIn(names))
        folder.Entries.push_back({std::move(name), std::nullopt, FolderEntry::Type::File});
    const std::optional<size_t> entry = dllName.empty() ? std::nullopt : folder.Find(dllName);
    if (entry && dll != nullptr)
        folder.Entries[*entry].Size = dll->size();
    folder.Read = [entry, dll](size_t at, uint64_t offset, size_t length) -> std::optional<std::string> {
        if (!entry || at != *entry || dll == nullptr || offset > dll->size())
            return std::nullopt;
        return dll->substr(static_cast<size_t>(offset), length);
    };
    return folder;
}

}  // namespace

Checker PageChecker()
{
    const FileVersion version = releaseVersion.value_or(VersionNamed(VELTRAND_VERSION).value_or(FileVersion{}));
    return Checker{"this workbench", version, releaseVersion};
}

void KeepVehicleCheck(const FolderCheck& check) { vehicleCheck = check; }

extern "C" {

// A DLL the page carries, as the page decompressed it: the engine reads its
// width and version. Answers its width, or 0 where it is no DLL of a
// version.
EMSCRIPTEN_KEEPALIVE int veltrand_package_dll(const char* bytes, int count)
{
    std::string dll(bytes, static_cast<size_t>(count));
    const PeImage image = ReadPeImage(dll.size(), [&](uint64_t offset, size_t length) -> std::optional<std::string> {
        return offset < dll.size() ? dll.substr(static_cast<size_t>(offset), length) : std::string();
    });
    if (image.What != PeImage::Kind::Pe || !image.IsDll || !image.Version ||
        (image.Bits != page::UsualWidth && image.Bits != page::OtherWidth))
        return 0;
    if (image.Bits == page::UsualWidth)
        releaseVersion = image.Version;
    (image.Bits == page::UsualWidth ? release.Dll32 : release.Dll64) = std::move(dll);
    return image.Bits;
}

// What the page offers for the vehicle folder the last check read, as JSON:
// offer "install" (with the choices of width, each its bits and label, and
// the DLL's default name), "replace" (the DLL, and the width put in its
// place), "update" (the DLL, its width, and the
// changelog's entries between its version and the release's), "kept" (a
// newer copy, never replaced) or "none"; button, the words of its button;
// said, what the page says of it.
EMSCRIPTEN_KEEPALIVE const char* veltrand_install_offer()
{
    static std::string answer;
    const std::string version = releaseVersion ? releaseVersion->Text() : std::string();
    std::string offer = "none";
    std::string button;
    std::string said;
    JsonValue::Members more;  // what the offer adds, after its words
    const std::vector<PluginFix> fixes = PluginFixes();
    // The copy an update is for, which need not be the folder's first.
    const CheckedPlugin* plugin = vehicleCheck.First();
    if (!fixes.empty())
        for (const CheckedPlugin& each : vehicleCheck.Plugins)
            if (each.Name == fixes.front().DllName)
                plugin = &each;
    if (!fixes.empty() && fixes.front().What == PluginFix::Kind::Install) {
        offer = "install";
        button = "Install Veltrand here";
        said = "Veltrand is not installed here. The page can install Veltrand " + version +
               ": the DLL for your simulator, and beside it its settings file with the settings in the editor (every "
               "output off where the editor is empty); a settings file of that name already here is kept as it is.";
        JsonValue::Items choices;
        choices.reserve(fixes.size());
        for (const PluginFix& fix : fixes)
            choices.push_back(JsonValue::Members{
                {"bits", json::Number(fix.Bits)},
                {"label",
                 json::Text(fix.Bits == page::UsualWidth ? "32-bit simulator (the usual one)" : "64-bit simulator")}});
        more.emplace_back("choices", std::move(choices));
        more.emplace_back("dll", json::Text(fixes.front().DllName));
    } else if (!fixes.empty() && fixes.front().What == PluginFix::Kind::Replace && plugin != nullptr && plugin->Image) {
        const PluginFix& fix = fixes.front();
        const std::string width = std::to_string(fix.Bits) + "-bit";
        offer = "replace";
        button = "Put the " + width + " DLL in its place";
        const std::string other = std::to_string(plugin->Image->Bits) + "-bit";
        const std::vector<Finding> findings = vehicleCheck.Findings();
        const bool known = std::any_of(findings.begin(), findings.end(), [](const Finding& finding) {
            return finding.Code == FindingCode::OtherWidth && SureFix(finding) != nullptr;
        });
        said =
            fix.DllName + " is the " + other + " DLL. The page can put the " + width + " Veltrand " + version +
            " in its place under the same name, and keep the " + other +
            " one beside it as its backup; its settings file stays as it is." +
            (known ? std::string() : " If your simulator is " + other + ", choose \"allow it\" in the report instead.");
        more.emplace_back("dll", json::Text(fix.DllName));
        more.emplace_back("bits", json::Number(fix.Bits));
    } else if (!fixes.empty() && plugin != nullptr && plugin->Image && plugin->Image->Version && releaseVersion) {
        const PluginFix& fix = fixes.front();
        offer = "update";
        button = "Update to " + version;
        said = fix.DllName + " (" + std::to_string(fix.Bits) + "-bit) holds Veltrand " +
               plugin->Image->Version->Text() + ". The update puts Veltrand " + version +
               " in its place under its own name, keeps the old DLL as its backup, and leaves its settings file as "
               "it is.";
        more.emplace_back("dll", json::Text(fix.DllName));
        more.emplace_back("bits", json::Number(fix.Bits));
        more.emplace_back("changes", ChangesJson(*plugin->Image->Version, *releaseVersion));
    } else if (plugin != nullptr && plugin->Image &&
               StandingOf(plugin->Image->Version, releaseVersion) == Standing::Newer) {
        offer = "kept";
        said = plugin->Name + " holds Veltrand " + plugin->Image->Version->Text() + ", newer than this page's " +
               version + ": the page never replaces it with an older one.";
    }
    JsonValue::Members members{
        {"offer", json::Text(offer)}, {"button", json::Text(button)}, {"said", json::Text(said)}};
    std::move(more.begin(), more.end(), std::back_inserter(members));
    answer = CompactJson(std::move(members));
    return answer.c_str();
}

// The plan that installs the release in a folder (shown: its name as the
// author knows it; names: its names now, one a line): the DLL of that width
// under dllName, and its settings file holding settings (a count of
// page::NoFile: every output off). Answers the plan as veltrand_save_plan
// does.
EMSCRIPTEN_KEEPALIVE const char* veltrand_install_plan(const char* shown, const char* names, int bits,
                                                       const char* dllName, const char* settings, int settingsCount)
{
    const std::optional<std::string> text =
        settingsCount == page::NoFile ? std::nullopt
                                      : std::optional(std::string(settings, static_cast<size_t>(settingsCount)));
    return HoldPlan(PlanInstall(PlanFolder(shown, names), release, bits, dllName, text));
}

// The plan that updates the plug-in dllName of a folder to the release: dll,
// its bytes as the page read them whole. Answers the plan as
// veltrand_save_plan does.
EMSCRIPTEN_KEEPALIVE const char* veltrand_update_plan(const char* shown, const char* names, const char* dllName,
                                                      const char* dll, int dllCount)
{
    const std::string bytes(dll, static_cast<size_t>(dllCount));
    return HoldPlan(PlanUpdate(PlanFolder(shown, names, dllName, &bytes), release, dllName, PageWords));
}

// The plan that puts the release's DLL of bits in the place of the plug-in
// dllName of the other width (the replace a 64-bit copy's finding offers):
// dll, its bytes as the page read them whole. Answers the plan as
// veltrand_save_plan does.
EMSCRIPTEN_KEEPALIVE const char* veltrand_replace_plan(const char* shown, const char* names, const char* dllName,
                                                       const char* dll, int dllCount, int bits)
{
    const std::string bytes(dll, static_cast<size_t>(dllCount));
    return HoldPlan(PlanReplace(PlanFolder(shown, names, dllName, &bytes), release, dllName, bits, PageWords));
}

// The text of the settings file an install writes where the editor is
// empty: every output off.
EMSCRIPTEN_KEEPALIVE const char* veltrand_every_output_off()
{
    static const std::string text = EveryOutputOffText();
    return text.c_str();
}

// Why an install of that width under dllName cannot be made, as the plan
// of an install into an empty folder says it; empty where it can. For a
// download, which no folder's names stand in the way of; the plan a save or
// an install is carrying out is kept as it is.
EMSCRIPTEN_KEEPALIVE const char* veltrand_install_refused(int bits, const char* dllName)
{
    static std::string why;
    const WritePlan plan = PlanInstall(PlanFolder("", ""), release, bits, dllName, std::nullopt);
    why = !plan.Left.empty() && !plan.Left.front().Refused.empty() ? plan.Left.front().Why : std::string();
    return why.c_str();
}

// The settings file's name of a DLL of that name, as the plug-in finds it.
EMSCRIPTEN_KEEPALIVE const char* veltrand_settings_name_of(const char* dllName)
{
    static std::string name;
    name = SettingsPathFor(dllName).value_or(std::string());
    return name.c_str();
}

// Where the browser cannot write the folder, an install or an update is a
// download: the words of where its files go and what the author does with
// them. update: 0 for an install (dllName and its settings file, into
// folder), else an update of dllName (names: the folder's names, one a
// line, for a free backup name).
EMSCRIPTEN_KEEPALIVE const char* veltrand_plugin_download_words(int update, const char* dllName, const char* folder,
                                                                const char* names)
{
    static std::string words;
    const std::string name = dllName;
    const std::string into = *folder != '\0' ? "the folder " + std::string(folder) : "the vehicle folder";
    const std::vector<std::string> copies = DownloadCopyNames(name);
    const std::string renamed =
        " If the browser named a download " + copies[0] + " or " + copies[1] + ", rename it " + name + ".";
    if (update == 0) {
        const std::string settings = SettingsPathFor(name).value_or(std::string());
        std::string left = LeftToTheAuthor(name);
        left[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(left[0])));
        words = "Your browser saves " + name + " and " + settings + " in your Downloads folder. Move both into " +
                into + "." + renamed + " " + left + ".";
        return words.c_str();
    }
    const std::vector<std::string> taken = NamesIn(names);
    const std::string backup = BackupName(name, [&](std::string_view candidate) {
        return std::any_of(taken.begin(), taken.end(),
                           [&](const std::string& listed) { return profile::SameName(listed, candidate); });
    });
    words = "Your browser saves the new " + name + " in your Downloads folder. Close the simulator; in " + into +
            ", rename the " + name + " there to " + backup + ", so that you keep it, and move the new one in." +
            renamed + " Its settings file stays as it is.";
    return words.c_str();
}

}  // extern "C"
