#include "check_report.h"

#include "settings_file.h"
#include "verdict.h"

namespace {

constexpr size_t SettingColumn = 28;  // where the source of a value starts
constexpr size_t SourceColumn = 20;   // how far after it its meaning starts

std::string Padding(size_t used, size_t column) { return std::string(used < column ? column - used : 1, ' '); }

}  // namespace

std::string FindingLine(const Finding& finding)
{
    return finding.Path + (finding.Line != 0 ? ":" + std::to_string(finding.Line) : "") + ": warning: " + finding.Text;
}

void WriteCheckReport(const SettingsCheck& check, TimeUnit unit, std::ostream& out)
{
    for (size_t key = 0; key < SettingsKeyCount; ++key) {
        const CheckedValue& value = check.Values[key];
        const std::string setting = std::string(SettingsKeys[key].Name) + "=" + std::to_string(value.Value);
        const std::string source = value.Path.empty() ? "default"
                                   : value.Line == 0  ? value.Path
                                                      : value.Path + ":" + std::to_string(value.Line);
        const std::string meaning = ValueMeaning(check, key, unit);
        out << setting << Padding(setting.size(), SettingColumn) << source;
        if (!meaning.empty())
            out << Padding(source.size(), SourceColumn) << meaning;
        out << "\n";
    }
    for (const Finding& finding : check.Findings)
        out << FindingLine(finding) << "\n";
    out << Verdict(check) << "\n";
}
