/*
 * Turns a finished folder check or settings check into the report text. WriteReport opens with
 * what the folder holds and, for each plug-in, where its settings files stand, then hands that
 * plug-in's settings to WriteCheckReport. WriteCheckReport writes one aligned line per settings
 * key with its value, its source and its meaning, then the findings and the verdict. Findings
 * share one line format through FindingLine.
 */
#include "check_report.h"

#include <algorithm>

#include "check_words.h"
#include "settings_file.h"
#include "verdict.h"

namespace {

constexpr size_t SettingColumn = 28;  // where the source of a value starts
constexpr size_t SourceColumn = 20;   // how far after it its meaning starts

// Text that already reaches or passes the column still gets one space; for example, 10 characters
// against column 28 get 18 spaces, and 30 characters get 1.
std::string Padding(size_t used, size_t column) { return std::string(used < column ? column - used : 1, ' '); }

}  // namespace

std::string FindingLine(const Finding& finding)
{
    // A line of 0 marks a finding about the whole file, so the ":LINE" part is dropped: "a.ini:
    // warning: ..." rather than "a.ini:0: warning: ...".
    return finding.Path + (finding.Line != 0 ? ":" + std::to_string(finding.Line) : "") + ": warning: " + finding.Text;
}

void WriteCheckReport(const SettingsCheck& check, TimeUnit unit, std::ostream& out)
{
    // Every key is written in SettingsKeys order, including keys that no file set.
    for (size_t key = 0; key < SettingsKeyCount; ++key) {
        const CheckedValue& value = check.Values[key];
        const std::string setting = std::string(SettingsKeys[key].Name) + "=" + std::to_string(value.Value);
        const std::string source = value.Path.empty() ? "default"
                                   : value.Line == 0  ? value.Path
                                                      : value.Path + ":" + std::to_string(value.Line);
        const std::string meaning = ValueMeaning(check, key, unit);
        out << setting << Padding(setting.size(), SettingColumn) << source;
        // A key with no meaning ends after its source, with no trailing padding.
        if (!meaning.empty())
            out << Padding(source.size(), SourceColumn) << meaning;
        out << "\n";
    }
    for (const Finding& finding : check.Findings)
        out << FindingLine(finding) << "\n";
    out << Verdict(check) << "\n";
}

namespace {

// "Veltrand 1.0.0, 32-bit"
std::string Describe(const PeImage& image)
{
    // Each unknown part is left out: no version adds nothing, and Bits of 0 drops the ", N-bit".
    std::string text = image.ProductName.empty() ? "no product named" : image.ProductName;
    if (image.Version)
        text += " " + image.Version->Text();
    return image.Bits != 0 ? text + ", " + std::to_string(image.Bits) + "-bit" : text;
}

// The DLLs that are not Veltrand, in words.
std::vector<std::string> OtherDlls(const FolderCheck& check)
{
    std::vector<std::string> others;
    for (const DllFound& dll : check.Dlls) {
        // A DLL is counted as Veltrand when a checked plug-in has exactly its name; those are
        // described on their own, so only the rest are listed.
        const bool veltrand = std::any_of(check.Plugins.begin(), check.Plugins.end(),
                                          [&](const CheckedPlugin& plugin) { return plugin.Name == dll.Name; });
        if (veltrand)
            continue;
        // A file that is neither a plug-in nor a readable PE image is left out of the list.
        if (dll.IsPlugin)
            others.push_back(dll.Name + ", another plug-in (" + Describe(dll.Image) + ")");
        else if (dll.Image.What == PeImage::Kind::Pe)
            others.push_back(dll.Name + ", a DLL that is no plug-in");
    }
    return others;
}

// How the plug-in's version stands to the one the check comes with.
void SayVersion(const PeImage& image, const Checker& checker, const std::string& here, std::ostream& out)
{
    // Nothing is printed without a version, or when both versions are equal.
    if (!image.Version)
        return;
    if (*image.Version < checker.Version)
        out << "# " << here << ": this folder holds Veltrand " << image.Version->Text() << "; " << checker.Name
            << " comes with " << checker.Version.Text() << ", whose rules the check below follows\n";
    else if (checker.Version < *image.Version)
        out << "# " << here << ": this folder holds Veltrand " << image.Version->Text() << ", newer than "
            << checker.Name << ", which comes with " << checker.Version.Text()
            << ": the check below may miss what is new\n";
}

std::string_view SourceLine(const SettingsSource& source)
{
    using Place = SettingsSource::Place;
    using State = SettingsSource::State;
    // Each place words its line by whether the file was read; BesideThePlugin also tells a missing
    // file from one that is there but cannot be read.
    const bool read = source.Found == State::Read;
    switch (source.Where) {
    case Place::WorkingDirectory:
        return read ? ": found in this folder, read first"
                    : ": not found in this folder (the plug-in reads it from the folder the simulator starts in)";
    case Place::SimulatorFolder:
        return read ? ": found in the simulator's folder, read first" : ": not found in the simulator's folder";
    case Place::NotGiven:
        return ": not checked; the plug-in reads it first from the folder the simulator starts in, where there may "
               "be one: give the simulator's folder too to check it";
    case Place::BesideThePlugin:
        return read ? ": found beside the plug-in, read next"
               : source.Found == State::Missing
                   ? ": not found; the plug-in creates it when loaded, with the values below"
                   : ": beside the plug-in, but not a file it can read";
    // Alone breaks out to the line after the switch, which also covers any other value of Where.
    case Place::Alone: break;
    }
    return ": checked alone, over the defaults";
}

std::string NoPluginAdvice()
{
    return "Drop the vehicle folder that holds the plug-in (Veltrand.dll, or the name you gave it), or the plug-in "
           "or its settings file itself.";
}

}  // namespace

void WriteReport(const FolderCheck& check, TimeUnit unit, std::ostream& out)
{
    // Other DLLs are only gathered when Here is not empty.
    std::vector<std::string> others = check.Here.empty() ? std::vector<std::string>() : OtherDlls(check);
    // A folder with no Veltrand plug-in ends the report here, after its DLL findings, and no
    // settings are written.
    if (!check.Here.empty() && check.Plugins.empty()) {
        out << "# " << check.Here << ": "
            << (check.Dlls.empty() ? "no DLL here, so no plug-in to check"
                                   : "no Veltrand plug-in here" +
                                         (others.empty() ? std::string() : ", only " + check_words::Listed(others)))
            << "\n";
        for (const Finding& finding : check.DllFindings)
            out << FindingLine(finding) << "\n";
        out << "Nothing checked. " << NoPluginAdvice() << "\n";
        return;
    }
    for (const CheckedPlugin& plugin : check.Plugins) {
        if (plugin.Image) {
            out << "# " << check.Here << ": the plug-in is " << plugin.Name << ", " << Describe(*plugin.Image) << "\n";
            if (!others.empty())
                out << "# " << check.Here << ": also " << check_words::Listed(others) << "\n";
            others.clear();  // said once, with the first plug-in
            SayVersion(*plugin.Image, check.By, check.Here, out);
        }
        for (const SettingsSource& source : plugin.Sources)
            out << "# " << source.Path << SourceLine(source) << "\n";
        for (const std::string& backup : plugin.Backups)
            out << "# " << backup << ": " << plugin.SettingsName
                << " as it was before a fix changed it, kept in case you want it back; the plug-in does not read it\n";
        // Each plug-in's values, findings and verdict follow its own header lines, so a folder
        // with two plug-ins gets two verdicts.
        WriteCheckReport(plugin.Settings, unit, out);
    }
}
