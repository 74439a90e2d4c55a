#include "check_command.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <iostream>

#include "exit_status.h"
#include "input_file.h"
#include "module_file.h"
#include "names.h"
#include "profile.h"
#include "settings_check.h"
#include "settings_file.h"
#include "settings_path.h"
#include "verdict.h"

namespace fs = std::filesystem;

namespace {

// What a check is given: the plug-in or its settings file.
constexpr const char* CheckedFileName = "the plug-in (Veltrand.dll) or its settings file (Veltrand.ini)";

constexpr size_t SettingColumn = 28;  // where the source of a value starts
constexpr size_t SourceColumn = 20;   // how far after it its meaning starts

std::string Padding(size_t used, size_t column) { return std::string(used < column ? column - used : 1, ' '); }

// Whether a name ends in the tail, in any letter case, as Windows compares
// file names.
bool EndsWith(std::string_view name, std::string_view tail)
{
    return name.size() >= tail.size() && profile::SameName(name.substr(name.size() - tail.size()), tail);
}

// A settings file as the check meets it: read when it is a regular file;
// anything else at that path is a finding, never opened (a FIFO would block).
CheckedFile ReadSettingsFile(const std::string& path, std::vector<Finding>& findings)
{
    std::error_code error;
    const fs::file_status status = fs::status(fs::path(path), error);
    if (!fs::exists(status))
        return {path, std::nullopt, std::nullopt};
    if (!fs::is_regular_file(status)) {
        findings.push_back({path, 0,
                            std::string(fs::is_directory(status) ? "this is a folder" : "this is no plain file") +
                                ", where the settings file belongs: nothing is read from it, and the plug-in does not "
                                "replace it; remove it, or give it another name"});
        return {path, std::nullopt, std::nullopt};
    }
    InputFile file = ReadInputFile(fs::path(path));
    if (!file.Bytes)
        findings.push_back({path, 0, "this file cannot be read: " + file.Problem});
    return {path, std::move(file.Bytes), std::nullopt};
}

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

// Where the system's own profile functions answer, what they read in the
// file: the module reads it the same way there.
void ReadAsTheSystemDoes(CheckedFile& file)
{
    const char* system = platform::ProfileFunctionsSystem();
    if (system == nullptr || !file.Bytes)
        return;
    // An absolute path: given a bare file name, the profile functions look in
    // the Windows folder, not in the current one.
    const std::string path = Utf8Path(fs::absolute(fs::path(file.Path)));
    SystemReading reading{system, {}};
    for (size_t key = 0; key < SettingsKeyCount; ++key)
        reading.Values[key] = SystemValue(path, SettingsKeys[key].Text);
    file.System = reading;
}

// Files beside the module that look like its settings file but are not read:
// a name Notepad extended, or one that fits another name of the module.
void LookAlikes(const fs::path& module, const std::string& settingsPath, std::vector<Finding>& findings)
{
    const fs::path expected = fs::path(settingsPath).filename();
    std::error_code error;
    if (fs::exists(fs::path(settingsPath), error))
        return;
    const fs::path folder = module.has_parent_path() ? module.parent_path() : fs::path(".");
    std::vector<fs::path> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
        if (entry.is_regular_file(error))
            names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    const std::string wanted = expected.string();
    const std::string workingDirectoryFile = fs::path(WorkingDirectorySettings).filename().string();
    for (const fs::path& path : names) {
        const std::string name = path.string();
        const std::string shown = module.has_parent_path() ? (folder / path).string() : name;
        if (profile::SameName(name, wanted + ".txt") || profile::SameName(name, wanted + ".ini"))
            findings.push_back({shown, 0,
                                "this looks like the settings file, but the plug-in reads only " + expected.string() +
                                    ": rename it " + expected.string() +
                                    " (in Explorer, turn on View > File name extensions to see whole names)"});
        else if (EndsWith(name, SettingsExtension) && !profile::SameName(name, workingDirectoryFile) &&
                 !profile::SameName(name, wanted))
            findings.push_back({shown, 0,
                                "this settings file stands beside the plug-in, but the plug-in is named " +
                                    module.filename().string() + " and reads " + expected.string() +
                                    ": rename one of the two so that their names match"});
    }
}

// A settings file checked alone whose name the plug-in never reads.
void NameOfASettingsFile(const std::string& path, std::vector<Finding>& findings)
{
    if (EndsWith(path, SettingsExtension))
        return;
    const std::string name = fs::path(path).filename().string();
    const std::string meant = EndsWith(path, ".ini.txt") ? name.substr(0, name.size() - 4) : "";
    findings.push_back({path, 0,
                        "the plug-in reads only a settings file whose name ends in .ini, named like the plug-in "
                        "(Veltrand.ini beside Veltrand.dll): rename this one" +
                            (meant.empty() ? std::string() : " " + meant) +
                            " (in Explorer, turn on View > File name extensions to see whole names)"});
}

void WriteFinding(const Finding& finding)
{
    std::cout << finding.Path;
    if (finding.Line != 0)
        std::cout << ":" << finding.Line;
    std::cout << ": warning: " << finding.Text << "\n";
}

// The files a check of a module reads, each said as it is found.
std::vector<CheckedFile> ModuleFiles(const std::string& modulePath, std::vector<Finding>& findings)
{
    const std::vector<std::string> order = SettingsReadOrder(modulePath);
    std::vector<CheckedFile> files;
    files.reserve(order.size());
    for (const std::string& path : order)
        files.push_back(ReadSettingsFile(path, findings));
    const std::string& moduleFile = order.back();
    std::error_code error;
    const char* besideTheModule = files.back().Bytes ? ": found beside the plug-in, read next"
                                  : fs::exists(fs::path(moduleFile), error)
                                      ? ": beside the plug-in, but not a file it can read"
                                      : ": not found; the plug-in creates it when loaded, with the values below";
    std::cout << "# " << order.front()
              << (files.front().Bytes ? ": found in this folder, read first"
                                      : ": not found in this folder (the plug-in reads it from the folder the "
                                        "simulator starts in)")
              << "\n# " << moduleFile << besideTheModule << "\n";
    LookAlikes(fs::path(modulePath), moduleFile, findings);
    return files;
}

// The files a check of the path reads; nothing when the path cannot be
// checked, which is then said.
std::optional<std::vector<CheckedFile>> CheckedFiles(const std::string& path, std::vector<Finding>& findings)
{
    const FileKind kind = KindOf(fs::path(path));
    const auto fail = [&](const std::string& problem) -> std::optional<std::vector<CheckedFile>> {
        std::cerr << "veltrand-drive: cannot check " << path << ": " << problem << "\n";
        return std::nullopt;
    };
    switch (kind.What) {
    case FileKind::Missing: return fail("no such file");
    case FileKind::Folder:
    case FileKind::NotARegularFile: return fail(ModuleProblem(kind, CheckedFileName));
    case FileKind::Module:
    case FileKind::OtherSystemsModule: return ModuleFiles(path, findings);
    case FileKind::NotAModule: break;
    }
    if (EndsWith(path, ".dll") || EndsWith(path, ".so"))
        return fail(ModuleProblem(kind, PluginModuleName()));
    std::vector<CheckedFile> files{ReadSettingsFile(path, findings)};
    std::cout << "# " << path << ": checked alone, over the defaults\n";
    NameOfASettingsFile(path, findings);
    return files;
}

// Each value in key order, where it comes from and what it means.
void WriteValues(const SettingsCheck& check, TimeUnit unit)
{
    for (size_t key = 0; key < SettingsKeyCount; ++key) {
        const CheckedValue& value = check.Values[key];
        const std::string setting = std::string(SettingsKeys[key].Name) + "=" + std::to_string(value.Value);
        const std::string source = value.Path.empty() ? "default"
                                   : value.Line == 0  ? value.Path
                                                      : value.Path + ":" + std::to_string(value.Line);
        const std::string meaning = ValueMeaning(check, key, unit);
        std::cout << setting << Padding(setting.size(), SettingColumn) << source;
        if (!meaning.empty())
            std::cout << Padding(source.size(), SourceColumn) << meaning;
        std::cout << "\n";
    }
}

}  // namespace

int RunSettingsCheck(const std::string& path, TimeUnit unit, std::vector<Finding>* found)
{
    std::vector<Finding> fileFindings;
    std::optional<std::vector<CheckedFile>> files = CheckedFiles(path, fileFindings);
    if (!files)
        return ExitCannotRun;
    for (CheckedFile& file : *files)
        ReadAsTheSystemDoes(file);
    SettingsCheck check = CheckSettings(*files);
    check.Findings.insert(check.Findings.begin(), fileFindings.begin(), fileFindings.end());
    WriteValues(check, unit);
    for (const Finding& finding : check.Findings)
        WriteFinding(finding);
    std::cout << Verdict(check) << "\n";
    if (found != nullptr)
        *found = check.Findings;
    return HasProblems(check) ? ExitProblems : ExitDone;
}
