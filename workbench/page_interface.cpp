// Writes what the page and the engine share (page_interface.h) as the
// script that defines the page's constant PageInterface. The build runs it
// and puts its output into the page.

#include <cstddef>
#include <exception>
#include <iostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "exit_status.h"
#include "finding.h"
#include "page_interface.h"
#include "panel_outputs.h"
#include "settings_path.h"

namespace {

// Makes a single-quoted JavaScript string literal, with the text put in exactly as given.
std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// The name at the end of a path.
std::string_view NameOf(std::string_view path) { return path.substr(path.find_last_of('/') + 1); }

// "{ a: 1, b: 2 }"
std::string Object(const std::vector<std::pair<std::string, std::string>>& members)
{
    // Each member is written as key: value, with the key and the value both already in script
    // form. That is why a key of "''" gives the script an empty-string key.
    std::string text = "{ ";
    for (size_t i = 0; i < members.size(); ++i)
        text += (i == 0 ? "" : ", ") + members[i].first + ": " + members[i].second;
    // With no members the result is "{  }", which the script still reads as an empty object.
    return text + " }";
}

// Each code is written as its integer value, so the page passes the same numbers the engine's
// enums hold.
std::string Code(page::UnitCode code) { return std::to_string(static_cast<int>(code)); }
std::string Code(page::FormatCode code) { return std::to_string(static_cast<int>(code)); }
std::string Code(page::FolderCode code) { return std::to_string(static_cast<int>(code)); }
std::string Code(page::EntryCode code) { return std::to_string(static_cast<int>(code)); }
// WantedField's underlying type is size_t, so it is converted by that type rather than int.
std::string Field(page::WantedField field) { return std::to_string(static_cast<size_t>(field)); }

// The script, written to out.
void WriteInterface(std::ostream& out)
{
    using page::Shown;
    // Joins the simulator folder and the working-directory settings name with '/', for example
    // "/simulator/" followed by that name.
    const std::string atsPath = std::string(page::SimulatorFolder) + "/" + std::string(WorkingDirectorySettingsName);
    // Maps each frame value's name to its index in a cab frame.
    std::vector<std::pair<std::string, std::string>> shown;
    for (const page::ShownName& name : page::ShownNames)
        shown.emplace_back(name.Name, std::to_string(static_cast<size_t>(name.Value)));
    // Count comes after the names, so the page learns a frame's length (12 with the enum as it
    // stands).
    shown.emplace_back("count", std::to_string(static_cast<size_t>(Shown::Count)));
    // Each action's name maps to that same name as text. This is the text StepJson writes as a
    // step's "action", so the page can compare the two.
    std::vector<std::pair<std::string, std::string>> actions;
    for (const char* name : page::PlanActionNames)
        actions.emplace_back(name, Quoted(name));
    // Each output's element and value, by the output's name, in panel order.
    std::vector<std::pair<std::string, std::string>> outputs;
    for (const PanelOutput& output : PanelOutputs) {
        // Every output takes two slots, its element and then its value, starting at PowerElement
        // (3). For output.Which of 1, the element is 3 + 2 = 5 and the value is 6.
        const size_t element = static_cast<size_t>(Shown::PowerElement) + 2 * static_cast<size_t>(output.Which);
        outputs.emplace_back(std::string(output.Name),
                             Object({{"element", std::to_string(element)}, {"value", std::to_string(element + 1)}}));
    }

    // Object.freeze is shallow, so only the top-level members are read-only. Where SettingsPathFor
    // gives nothing, the settings entries are written as ''. The -1 constants are written as plain
    // numbers, such as "noStep: -1".
    out << "// Made by the build from page_interface.h: what the page and the engine share.\n"
        << "const PageInterface = Object.freeze("
        << "{\n"
        << "    paths: "
        << Object({{"vehicle", Quoted(page::VehicleFolder)},
                   {"simulator", Quoted(page::SimulatorFolder)},
                   {"settings", Quoted(SettingsPathFor(page::ModulePath).value_or(""))},
                   {"settingsName", Quoted(SettingsPathFor(NameOf(page::ModulePath)).value_or(""))},
                   {"ats", Quoted(atsPath)},
                   {"atsName", Quoted(WorkingDirectorySettingsName)},
                   {"scenario", Quoted(page::ScenarioPath)}})
        << ",\n    guide: " << Object({{"file", Quoted(page::GuideFile)}, {"anchorPrefix", Quoted(GuideAnchorPrefix)}})
        << ",\n    units: "
        << Object({{"''", Code(page::UnitCode::Unnamed)},
                   {"ms", Code(page::UnitCode::Milliseconds)},
                   {"s", Code(page::UnitCode::Seconds)}})
        << ",\n    formats: "
        << Object({{"changedFrames", Code(page::FormatCode::ChangedFrames)},
                   {"allFrames", Code(page::FormatCode::AllFrames)},
                   {"csv", Code(page::FormatCode::Csv)}})
        << ",\n    shown: " << Object(shown) << ",\n    outputs: " << Object(outputs) << ",\n    folders: "
        << Object({{"vehicle", Code(page::FolderCode::Vehicle)}, {"simulator", Code(page::FolderCode::Simulator)}})
        << ",\n    entries: "
        << Object({{"file", Code(page::EntryCode::File)}, {"folder", Code(page::EntryCode::Folder)}})
        << ",\n    folderIncomplete: " << page::FolderIncomplete << ",\n    wanted: "
        << Object({{"folder", Field(page::WantedField::Folder)},
                   {"entry", Field(page::WantedField::Entry)},
                   {"offset", Field(page::WantedField::Offset)},
                   {"length", Field(page::WantedField::Length)},
                   {"count", Field(page::WantedField::Count)}})
        << ",\n    wantsSize: " << page::WantsSize << ",\n    sizeLeftOut: " << page::SizeLeftOut
        << ",\n    noEdit: " << page::NoEdit << ",\n    noEntry: " << page::NoEntry << ",\n    fixAll: " << page::FixAll
        << ",\n    longestSpan: " << page::LongestSpan << ",\n    actions: " << Object(actions) << ",\n    widths: "
        << Object({{"usual", std::to_string(page::UsualWidth)}, {"other", std::to_string(page::OtherWidth)}})
        << ",\n    noStep: " << page::NoStep << ",\n    noFile: " << page::NoFile << ",\n    exit: "
        << Object({{"done", std::to_string(ExitDone)},
                   {"problems", std::to_string(ExitProblems)},
                   {"cannotRun", std::to_string(ExitCannotRun)}})
        << ",\n});\n";
}

}  // namespace

// Writes the script to standard output, so the build can capture it into the page.
int main()
{
    try {
        WriteInterface(std::cout);
        return 0;
    } catch (const std::exception& failure) {
        std::cerr << "page_interface: " << failure.what() << "\n";
        return 1;
    }
}
