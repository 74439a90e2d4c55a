#include "install_command.h"

#include <algorithm>
#include <iostream>
#include <variant>

#include "check_report.h"
#include "exit_status.h"
#include "input_file.h"
#include "leftovers.h"
#include "library_command.h"
#include "module_file.h"
#include "plan_runner.h"
#include "plugin_install.h"
#include "release_package.h"

namespace {

// The width of the DLL a fix writes.
int WidthOf(const PluginFix& fix) { return fix.Bits == 64 ? 64 : 32; }

// Says on the error output why nothing was installed in or updated of shown.
bool SayNotMade(const PluginFix& fix, const std::string& shown, const std::string& problem)
{
    const PluginFix::Kind what = fix.What;
    std::cerr << "veltrand-drive: cannot "
              << (what == PluginFix::Kind::Update    ? "update "
                  : what == PluginFix::Kind::Replace ? "replace "
                                                     : "install ")
              << shown << ": " << problem << "; nothing was changed\n";
    return false;
}

// The fix of a DLL of the other width that puts the release's DLL of bits in
// its place, sure or chosen; none where the author allowed the DLL as it is.
const FindingFix* ReplaceOfWidth(const Finding& finding, int bits)
{
    if (finding.Code != FindingCode::OtherWidth || !finding.IsProblem())
        return nullptr;
    for (const ListedFix& listed : FixesOf(finding))
        if (const PluginFix* plugin = std::get_if<PluginFix>(&listed.Fix->Does);
            plugin != nullptr && plugin->What == PluginFix::Kind::Replace && plugin->Bits == bits)
            return listed.Fix;
    return nullptr;
}

}  // namespace

bool CarryPluginFix(const PathCheck& check, const FindingFix& fix, std::ostream& said,
                    const std::function<void(const PlanStep&)>& beforeStep)
{
    const PluginFix* plugin = std::get_if<PluginFix>(&fix.Does);
    if (plugin == nullptr || !check.View)
        return true;
    const PackageRelease& release = ThisRelease();
    const std::string shown = plugin->What != PluginFix::Kind::Install ? check.View->PathOf(plugin->DllName)
                              : check.View->Shown.empty()              ? std::string(".")
                                                                       : check.View->Shown;
    if (const std::string& problem = release.ProblemOf(WidthOf(*plugin)); !problem.empty())
        return SayNotMade(*plugin, shown, problem);
    return RunPlan(PlanPluginFix(*check.View, fix, release.Dlls), check.Folder, said, std::cerr, beforeStep);
}

bool FinishLeftovers(const PathCheck& check, std::ostream& said, const std::function<void(const PlanStep&)>& beforeStep)
{
    if (!check.View)
        return true;
    const WritePlan plan = PlanLeftovers(*check.View, ThisRelease().Dlls);
    return (plan.Files.empty() && plan.Left.empty()) || RunPlan(plan, check.Folder, said, std::cerr, beforeStep);
}

namespace {

// A folder with Veltrand already: a copy of the other width than the
// simulator asked for, where the check offers its replace, replaced by the
// release's DLL of that width, which is said; its older copies updated,
// each at its own width whatever bits asked for, which is said; the others
// said. Answers whether every replace and update was made.
bool UpdateOrKeep(const PathCheck& check, int bits)
{
    bool made = true;
    std::vector<std::string> replaced;
    for (const Finding& finding : check.Check->Findings()) {
        const FindingFix* replace = ReplaceOfWidth(finding, bits);
        if (replace == nullptr)
            continue;
        const std::string& dll = std::get<PluginFix>(replace->Does).DllName;
        std::cout << check.View->PathOf(dll) << ": the copy here is not the " << bits
                  << "-bit DLL asked for: it is put in its place\n";
        made = CarryPluginFix(check, *replace, std::cout) && made;
        replaced.push_back(dll);
    }
    const auto wasReplaced = [&](const std::string& dll) {
        return std::find(replaced.begin(), replaced.end(), dll) != replaced.end();
    };
    for (const Finding& finding : check.Check->Findings()) {
        const PluginFix* update = finding.Fix ? std::get_if<PluginFix>(&finding.Fix->Does) : nullptr;
        if (update == nullptr || update->What != PluginFix::Kind::Update || wasReplaced(update->DllName))
            continue;
        if (update->Bits != bits)
            std::cout << check.View->PathOf(update->DllName) << ": an update keeps the DLL " << update->Bits
                      << "-bit, as the simulator that loads it is, not " << bits << "-bit as asked\n";
        made = CarryPluginFix(check, *finding.Fix, std::cout) && made;
    }
    const std::optional<FileVersion>& release = ThisRelease().Version;
    for (const CheckedPlugin& plugin : check.Check->Plugins) {
        const Standing standing = plugin.Image ? StandingOf(plugin.Image->Version, release) : Standing::Unknown;
        if ((standing != Standing::Same && standing != Standing::Newer) || wasReplaced(plugin.Name))
            continue;
        const bool newer = standing == Standing::Newer;
        std::cout << check.View->PathOf(plugin.Name) << ": Veltrand " << plugin.Image->Version->Text()
                  << " is here already" << (newer ? ", newer than " : ", as ") << release->Text()
                  << (newer ? ": it is kept\n" : ": nothing to do\n");
    }
    return made;
}

}  // namespace

bool NoUnreadableDlls(const PathCheck& check)
{
    if (!check.Check || !check.View)
        return true;
    const std::vector<const DllFound*> unreadable = check.Check->UnreadableDlls();
    for (const DllFound* dll : unreadable)
        std::cerr << "veltrand-drive: " << check.View->PathOf(dll->Name) << " cannot be read (" << dll->Unreadable
                  << "), so whether it is Veltrand, and of which version, is not known: nothing is installed beside "
                     "it, nor is it updated; check the disk, or copy the DLL anew, and try again\n";
    return unreadable.empty();
}

int RunInstall(const std::string& folder, int bits, TimeUnit unit)
{
    if (KindOf(PathFromUtf8(folder)).What != FileKind::Folder)
        return SayCannotCheck(folder, "it is no folder; name the vehicle folder, which must be there already");
    // A library's own folder is no vehicle's: a plug-in there would stand
    // where no vehicle loads it, and hide the library from its check.
    if (const std::vector<std::string> vehicles = VehicleFoldersBelow(folder); !vehicles.empty()) {
        constexpr size_t MostNamed = 3;
        std::string named;
        for (size_t i = 0; i < vehicles.size() && i < MostNamed; ++i)
            named += (i == 0 ? "" : ", ") + vehicles[i];
        if (vehicles.size() > MostNamed)
            named += " and " + std::to_string(vehicles.size() - MostNamed) + " more";
        std::cerr << "veltrand-drive: cannot install " << folder << ": it holds vehicle folders with Veltrand ("
                  << named
                  << "), so it is no vehicle's own folder: install into the vehicle's folder itself; nothing was "
                     "changed\n";
        return ExitCannotRun;
    }
    PathCheck check = CheckPath(folder, std::nullopt);
    if (!check.Check)
        return SayCannotCheck(folder, check.Problem);
    if (!FinishLeftovers(check, std::cout))
        return ExitCannotRun;
    check = CheckPath(folder, std::nullopt);
    if (!check.Check)
        return SayCannotCheck(folder, check.Problem);
    const FindingFix install{"", PluginFix{PluginFix::Kind::Install, bits, std::string(InstalledDllName)}};
    // A DLL that cannot be read may be the plug-in, of any version: nothing
    // is installed beside it.
    bool made = !check.Check->Plugins.empty() || NoUnreadableDlls(check);
    if (made)
        made = check.Check->Plugins.empty() ? CarryPluginFix(check, install, std::cout) : UpdateOrKeep(check, bits);
    std::cout << "\n";
    const int status = RunSettingsCheck(folder, unit).Status;
    return made ? status : ExitCannotRun;
}
