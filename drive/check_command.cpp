#include "check_command.h"

#include <cctype>
#include <filesystem>
#include <iostream>

#include "exit_status.h"
#include "input_file.h"
#include "profile.h"
#include "profile_text.h"
#include "settings_check.h"
#include "settings_file.h"
#include "settings_path.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t SettingColumn = 28;  // where the source of a value starts
constexpr size_t SourceColumn = 20;   // how far after it its meaning starts

std::string Padding(size_t used, size_t column) { return std::string(used < column ? column - used : 1, ' '); }

bool EndsWithIni(const std::string& path)
{
    std::string tail =
        path.size() >= SettingsExtension.size() ? path.substr(path.size() - SettingsExtension.size()) : "";
    for (char& c : tail)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == SettingsExtension;
}

// A settings file as the check meets it: read when it is a regular file;
// anything else at that path is a finding, never opened (a FIFO would block).
CheckedFile ReadSettingsFile(const std::string& path, std::vector<Finding>& findings)
{
    std::error_code error;
    const fs::file_status status = fs::status(fs::path(path), error);
    if (!fs::exists(status))
        return {path, std::nullopt};
    if (!fs::is_regular_file(status)) {
        findings.push_back({path, 0,
                            "this is not a regular file: nothing is read from it, and the module does not "
                            "replace it"});
        return {path, std::nullopt};
    }
    InputFile file = ReadInputFile(fs::path(path));
    if (!file.Bytes)
        findings.push_back({path, 0, "this file cannot be read: " + file.Problem});
    return {path, std::move(file.Bytes)};
}

// The system's reading of a key, or nothing when the file does not give it:
// two readings with different defaults that both answer their default.
std::optional<int32_t> SystemReading(const std::string& path, const char* key)
{
    const int32_t first = platform::ReadProfileInteger(SettingsSection, key, 0, path.c_str());
    if (first != 0)
        return first;
    const int32_t second = platform::ReadProfileInteger(SettingsSection, key, 1, path.c_str());
    return second == 1 ? std::nullopt : std::optional<int32_t>(second);
}

std::string Reading(const std::optional<int32_t>& value) { return value ? std::to_string(*value) : "absent"; }

// Where Windows' own profile functions read a file differently from the
// check, the module goes by Windows: say so.
void CompareWithTheSystem(const CheckedFile& file, std::vector<Finding>& findings)
{
    if (!platform::ProfileFunctionsAreTheSystems || !file.Bytes)
        return;
    // An absolute path: given a bare file name, the profile functions look in
    // the Windows folder, not in the working directory.
    const std::string path = Utf8Path(fs::absolute(fs::path(file.Path)));
    for (const SettingsKey& key : SettingsKeys) {
        const std::optional<int32_t> system = SystemReading(path, key.Text);
        const profile::IntReading reading = profile::ReadIntAt(*file.Bytes, SettingsSection, key.Text, 0);
        const std::optional<int32_t> check = reading.Line != 0 ? std::optional<int32_t>(reading.Value) : std::nullopt;
        if (system != check)
            findings.push_back({file.Path, 0,
                                "Windows reads " + std::string(key.Name) + " in this file as " + Reading(system) +
                                    ", where this check reads " + Reading(check) + "; the module goes by Windows"});
    }
}

void WriteFinding(const Finding& finding)
{
    std::cout << finding.Path;
    if (finding.Line != 0)
        std::cout << ":" << finding.Line;
    std::cout << ": warning: " << finding.Text << "\n";
}

// The files a check of the path reads, each said as it is found; nothing
// when the path itself cannot be read.
std::optional<std::vector<CheckedFile>> ReadCheckedFiles(const std::string& checkPath, std::vector<Finding>& findings)
{
    std::vector<CheckedFile> files;
    if (EndsWithIni(checkPath)) {
        files.push_back(ReadSettingsFile(checkPath, findings));
        if (!files.back().Bytes && findings.empty()) {
            std::cerr << "veltrand-drive: cannot read " << checkPath << ": no such file\n";
            return std::nullopt;
        }
        std::cout << "# " << checkPath << ": checked alone, over the defaults\n";
        return files;
    }
    std::error_code error;
    if (!fs::is_regular_file(fs::path(checkPath), error)) {
        std::cerr << "veltrand-drive: cannot read " << checkPath << ": no such module\n";
        return std::nullopt;
    }
    const std::vector<std::string> order = SettingsReadOrder(checkPath);
    for (const std::string& path : order)
        files.push_back(ReadSettingsFile(path, findings));
    const std::string& moduleFile = order.back();
    const char* besideTheModule = files.back().Bytes ? ": found beside the module, read next"
                                  : fs::exists(fs::path(moduleFile), error)
                                      ? ": beside the module, but not a file it can read"
                                      : ": not found; the module creates it when loaded, with the values below";
    std::cout << "# " << order.front()
              << (files.front().Bytes ? ": found in the working directory, read first"
                                      : ": not found in the working directory")
              << "\n# " << moduleFile << besideTheModule << "\n";
    return files;
}

// Each value in key order, where it comes from and what it means.
void WriteValues(const SettingsCheck& check)
{
    for (size_t key = 0; key < SettingsKeyCount; ++key) {
        const CheckedValue& value = check.Values[key];
        const std::string setting = std::string(SettingsKeys[key].Name) + "=" + std::to_string(value.Value);
        const std::string source = value.Path.empty() ? "default" : value.Path + ":" + std::to_string(value.Line);
        const std::string meaning = ValueMeaning(check, key);
        std::cout << setting << Padding(setting.size(), SettingColumn) << source;
        if (!meaning.empty())
            std::cout << Padding(source.size(), SourceColumn) << meaning;
        std::cout << "\n";
    }
}

}  // namespace

int RunSettingsCheck(const std::string& checkPath)
{
    std::vector<Finding> fileFindings;
    const std::optional<std::vector<CheckedFile>> files = ReadCheckedFiles(checkPath, fileFindings);
    if (!files)
        return ExitCannotRun;
    SettingsCheck check = CheckSettings(*files);
    for (const CheckedFile& file : *files)
        CompareWithTheSystem(file, check.Findings);
    WriteValues(check);
    for (const Finding& finding : fileFindings)
        WriteFinding(finding);
    for (const Finding& finding : check.Findings)
        WriteFinding(finding);
    return fileFindings.empty() && check.Findings.empty() ? ExitDone : ExitProblems;
}
