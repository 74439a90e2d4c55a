/*
 * Builds and prints the text report of a folder check. ReportOf turns a FolderCheck into sections,
 * one per checked plug-in, or a single section when a folder holds none, and adds a folder verdict
 * when there are several copies. WriteReport is the only place that turns a Report into text,
 * passing every line through OnOneLine so that no name can break a line. StatusOf and
 * SayCannotCheck give the exit status that goes with a check. The words tell the author what to do
 * in the way that suits where they read the report: a prompt, the window or the page.
 */
#include "check_report.h"

#include <algorithm>
#include <cstdio>
#include <iostream>

#include "check_words.h"
#include "exit_status.h"
#include "finding_words.h"
#include "panel_outputs.h"
#include "settings_file.h"
#include "verdict.h"

namespace {

// With SettingColumn 28, "NotchLag=1000" (13 characters) gets 15 spaces, so every source starts in
// the same column; a setting already 28 or more characters wide gets one space, so fields never
// run together.
constexpr size_t SettingColumn = 28;  // where the source of a value starts
constexpr size_t SourceColumn = 20;   // how far after it its meaning starts

std::string Padding(size_t used, size_t column) { return std::string(used < column ? column - used : 1, ' '); }

}  // namespace

std::string OnOneLine(std::string_view text)
{
    constexpr unsigned char FirstPrintable = 0x20;
    constexpr unsigned char Delete = 0x7F;
    std::string line;
    line.reserve(text.size());
    for (const char c : text) {
        // Bytes are compared unsigned, so bytes from 0x80 up, such as UTF-8 sequences, pass
        // through unchanged and only ASCII controls and DEL are escaped.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n')
            line += "\\n";
        else if (c == '\r')
            line += "\\r";
        else if ((byte < FirstPrintable && c != '\t') || byte == Delete) {
            // Eight bytes hold "\x", two hex digits and the terminating null with room to spare.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            line += escaped;
        } else
            line += c;
    }
    return line;
}

std::string PlaceOf(const Finding& finding)
{
    // A Line of 0 stands for the whole file, so no colon and number are added.
    return finding.Path + (finding.Line != 0 ? ":" + std::to_string(finding.Line) : "");
}

std::string FindingLine(const Finding& finding)
{
    // An allowed finding says "allowed" in place of its severity, so it stays visible but is not
    // read as a warning.
    const std::string_view severity = finding.Allowed ? "allowed" : SeverityWord(finding.Level());
    return PlaceOf(finding) + ": " + std::string(severity) + ": " + finding.Text + " [" +
           std::string(CodeName(finding.Code)) + "]";
}

std::vector<const Finding*> InReportOrder(const std::vector<Finding>& findings)
{
    std::vector<const Finding*> ordered;
    // Two passes keep the order of discovery within each group; the pointers are valid only while
    // findings lives unchanged.
    for (const bool allowed : {false, true})
        for (const Finding& finding : findings)
            if (finding.Allowed == allowed)
                ordered.push_back(&finding);
    return ordered;
}

namespace {

std::vector<ValueRow> ValueRows(const SettingsCheck& check, TimeUnit unit)
{
    std::vector<ValueRow> rows;
    for (size_t key = 0; key < SettingsKeyCount; ++key) {
        const CheckedValue& value = check.Values[key];
        // The source reads "default" where no file set the key, the bare path where the line is
        // not known, and "path:line" otherwise; Path and Line are also kept apart so that an
        // editor can mark the line.
        rows.push_back({std::string(SettingsKeys[key].Name) + "=" + std::to_string(value.Value),
                        value.Path.empty() ? "default"
                        : value.Line == 0  ? value.Path
                                           : value.Path + ":" + std::to_string(value.Line),
                        ValueMeaning(check, key, unit), value.Path, value.Line});
    }
    return rows;
}

// The bytes of each file the check read that one of its findings points at.
std::map<std::string, std::string, std::less<>> BytesFoundIn(const SettingsCheck& check)
{
    std::map<std::string, std::string, std::less<>> bytes;
    for (const CheckedFile& file : check.Files) {
        const bool pointedAt = std::any_of(check.Findings.begin(), check.Findings.end(),
                                           [&](const Finding& finding) { return finding.Path == file.Path; });
        // A file the check could not read has no bytes and is left out; the std::less<> comparator
        // lets callers look paths up by string_view.
        if (file.Bytes && pointedAt)
            bytes.emplace(file.Path, *file.Bytes);
    }
    return bytes;
}

// "Veltrand 1.0.0, 32-bit"
std::string Describe(const PeImage& image)
{
    std::string text = image.ProductName.empty() ? "no product named" : image.ProductName;
    if (image.Version)
        text += " " + image.Version->Text();
    // A Bits value of 0 means the width is not known, so it is not mentioned.
    return image.Bits != 0 ? text + ", " + std::to_string(image.Bits) + "-bit" : text;
}

// The DLLs that are not Veltrand, in words.
std::vector<std::string> OtherDlls(const FolderCheck& check)
{
    std::vector<std::string> others;
    for (const DllFound& dll : check.Dlls) {
        // A DLL is taken for a checked Veltrand plug-in by name; the others are listed only as
        // another plug-in or as a PE file, and files that are neither are not mentioned.
        const bool veltrand = std::any_of(check.Plugins.begin(), check.Plugins.end(),
                                          [&](const CheckedPlugin& plugin) { return plugin.Name == dll.Name; });
        if (veltrand)
            continue;
        if (dll.IsPlugin)
            others.push_back(dll.Name + ", another plug-in (" + Describe(dll.Image) + ")");
        else if (dll.Image.What == PeImage::Kind::Pe)
            others.push_back(dll.Name + ", a DLL that is not a plug-in of the simulator");
    }
    return others;
}

// How a plug-in newer than the check stands to it; nothing where it is not
// newer (an older one is a finding, with its update).
std::optional<std::string> VersionNote(const PeImage& image, const Checker& checker)
{
    // Only a newer plug-in gets a note; an equal one gets nothing, and an older one shows up as a
    // finding elsewhere.
    if (StandingOf(image.Version, checker.Version) == Standing::Newer)
        return "this folder holds Veltrand " + image.Version->Text() + ", newer than " + checker.Name +
               ", which comes with " + checker.Version.Text() +
               ": the check below may miss what is new, and no update replaces it with an older one";
    return std::nullopt;
}

// What the report says of a settings file the plug-in reads, after its
// path, in the words of where it is read.
std::string_view SourceLine(const SettingsSource& source, ReadIn where)
{
    using Place = SettingsSource::Place;
    using State = SettingsSource::State;
    // Each case answers whether the file was read; Alone has no such choice and falls through to
    // the line after the switch.
    const bool read = source.Found == State::Read;
    switch (source.Where) {
    case Place::WorkingDirectory:
        return read ? ": found in this folder, read first"
                    : ": not found in this folder (the plug-in reads it from the folder the simulator starts in)";
    case Place::SimulatorFolder:
        return read ? ": found in the simulator's folder, read first" : ": not found in the simulator's folder";
    case Place::NotGiven:
        // The window checks the one folder dropped on the program.
        if (where == ReadIn::Window)
            return ": not checked; the plug-in reads it first from the folder the simulator starts in, where there "
                   "may be one: the workbench page checks it, given the simulator's folder too";
        return ": not checked; the plug-in reads it first from the folder the simulator starts in, where there may "
               "be one: give the simulator's folder too to check it";
    case Place::BesideThePlugin:
        // A missing file and a file that is there but cannot be read are told apart, since only
        // the first is created by the plug-in.
        return read ? ": found beside the plug-in, read next"
               : source.Found == State::Missing
                   ? ": not found; the plug-in creates it when loaded, with the values below"
                   : ": beside the plug-in, but not a file it can read";
    case Place::Alone: break;
    }
    return ": checked alone, over the defaults";
}

// The panel elements a plug-in's settings write to.
std::vector<int32_t> ElementsOf(const CheckedPlugin& plugin)
{
    const IndicatorSettings settings = check_words::SettingsOf(plugin.Settings);
    // Each element is listed once, in the order the outputs are walked, so two outputs on one
    // element count as one.
    std::vector<int32_t> elements;
    for (const PanelOutput& output : PanelOutputs) {
        const int32_t element = PanelIndexOf(settings, output.Which);
        if (IsPanelIndex(element) && std::find(elements.begin(), elements.end(), element) == elements.end())
            elements.push_back(element);
    }
    return elements;
}

// What several copies of the plug-in in one folder mean: which the simulator
// loads, and where they would meet if a plug-in that loads others ran them all.
std::string CopiesNote(const FolderCheck& check)
{
    std::vector<std::string> names;
    // Starts from the first copy's elements and drops any that a later copy lacks, so Plugins must
    // not be empty; copies writing {3, 5} and {5, 7} leave {5}, "they all write element 5".
    std::vector<int32_t> shared = ElementsOf(check.Plugins.front());
    for (const CheckedPlugin& plugin : check.Plugins) {
        names.push_back(plugin.Name);
        const std::vector<int32_t> elements = ElementsOf(plugin);
        std::erase_if(shared, [&](int32_t element) {
            return std::find(elements.begin(), elements.end(), element) == elements.end();
        });
    }
    std::vector<std::string> sharedNames;
    sharedNames.reserve(shared.size());
    for (const int32_t element : shared)
        sharedNames.push_back(std::to_string(element));
    return std::to_string(check.Plugins.size()) + " copies of Veltrand here, " + finding_words::Listed(names) +
           ". The simulator loads only the one the vehicle names; if a plug-in that loads others runs them all, " +
           (shared.empty() ? std::string("they write to no element in common")
                           : std::string(shared.size() == 1 ? "they all write element " : "they all write elements ") +
                                 finding_words::Listed(sharedNames)) +
           ". Each is checked below";
}

// The one verdict for several copies: every problem in the folder counted.
std::string FolderVerdict(const FolderCheck& check)
{
    // Problems and notes are added up over every copy, and the copies with any problem are named
    // for the author to correct.
    size_t problems = 0;
    size_t notes = 0;
    std::vector<std::string> where;
    for (const CheckedPlugin& plugin : check.Plugins) {
        const size_t count = ProblemCount(plugin.Settings);
        problems += count;
        notes += NoteCount(plugin.Settings);
        if (count > 0)
            where.push_back(plugin.Name);
    }
    // Two copies read "either copy", three read "any of the 3 copies"; notes are mentioned only
    // when there are some.
    if (problems == 0)
        return "No problems found in " +
               (check.Plugins.size() == 2 ? std::string("either copy")
                                          : "any of the " + std::to_string(check.Plugins.size()) + " copies") +
               (notes > 0 ? "; " + Counted(notes, "note") + " to read" : std::string()) + ".";
    return Counted(problems, "problem") + (notes > 0 ? ", " + Counted(notes, "note") : std::string()) +
           " found in this folder, in " + finding_words::Listed(where) + ": correct " +
           (where.size() == 1 ? "its file" : "their files") + " as the warnings say, and check again.";
}

// How the author puts the plug-in into a folder without it, where they read
// the report; offered: whether the check offers the install (the release's
// DLLs are at hand).
std::string NoPluginAdvice(ReadIn where, bool offered)
{
    std::string advice;
    switch (where) {
    case ReadIn::CommandPrompt:
        advice = "To put it here: veltrand-drive --install FOLDER, or --install --64 FOLDER for a 64-bit simulator.";
        break;
    case ReadIn::Window:
        // The window offers the install only when the release's DLLs are at hand; without them the
        // advice is to copy the DLL by hand.
        advice = offered ? "To put it here, choose the install that veltrand-drive offers each time this folder is "
                           "dropped on it."
                         : "To put it here, copy Veltrand.dll from the package.";
        break;
    case ReadIn::Page: advice = "To put it here, press \"Install Veltrand here\"."; break;
    }
    return advice +
           " If it is in another folder, check the folder that holds it (Veltrand.dll, or the name you gave it), the "
           "plug-in, or its settings file.";
}

// The report of a folder where no plug-in was found: none there, or none
// known while a DLL that may be it cannot be read.
ReportSection NoPluginSection(const FolderCheck& check, const std::vector<std::string>& others, ReadIn where)
{
    // A folder with no DLL, with DLLs none of which is Veltrand, and with a DLL that cannot be
    // read each get their own note; only the last cannot tell whether the plug-in is missing, so
    // it gets its own verdict and ends early.
    ReportSection section;
    section.Findings = check.DllFindings;
    std::vector<std::string> unreadable;
    for (const DllFound* dll : check.UnreadableDlls())
        unreadable.push_back(dll->Name);
    if (check.Dlls.empty()) {
        section.Notes.push_back(check.Here + ": no DLL here, so no plug-in to check");
    } else if (unreadable.empty()) {
        section.Notes.push_back(check.Here + ": no Veltrand plug-in here" +
                                (others.empty() ? std::string() : ", only " + finding_words::Listed(others)));
    } else {
        const std::string those = finding_words::Listed(unreadable);
        section.Notes.push_back(check.Here + ": no Veltrand plug-in found, but " + those + " cannot be read and may " +
                                (unreadable.size() == 1 ? "be it" : "hold it") +
                                (others.empty() ? std::string() : "; the others are " + finding_words::Listed(others)));
        section.Verdict = "Nothing checked: whether Veltrand is in this folder is not known while " + those +
                          " cannot be read. Check the disk, or copy the DLL anew, and check again.";
        return section;
    }
    // The install counts as offered when the NoPlugin finding carries choices.
    const bool offered = std::any_of(check.DllFindings.begin(), check.DllFindings.end(), [](const Finding& finding) {
        return finding.Code == FindingCode::NoPlugin && !ChoicesOf(finding).empty();
    });
    section.Verdict = "Nothing checked: Veltrand is not in this folder. " + NoPluginAdvice(where, offered);
    return section;
}

}  // namespace

Report ReportOf(const FolderCheck& check, TimeUnit unit, ReadIn where)
{
    Report report;
    // An empty Here skips both the list of other DLLs and the no-plug-in section, leaving only the
    // plug-in sections.
    std::vector<std::string> others = check.Here.empty() ? std::vector<std::string>() : OtherDlls(check);
    if (!check.Here.empty() && check.Plugins.empty()) {
        report.Sections.push_back(NoPluginSection(check, others, where));
        return report;
    }
    for (const CheckedPlugin& plugin : check.Plugins) {
        ReportSection section;
        // The note on the DLL and its version needs the plug-in's image, so a plug-in checked
        // without one starts with its settings sources.
        if (plugin.Image) {
            section.Notes.push_back(check.Here + ": the plug-in is " + plugin.Name + ", " + Describe(*plugin.Image));
            if (!others.empty())
                section.Notes.push_back(check.Here + ": also " + finding_words::Listed(others));
            others.clear();  // said once, with the first plug-in
            if (std::optional<std::string> version = VersionNote(*plugin.Image, check.By))
                section.Notes.push_back(check.Here + ": " + *version);
        }
        for (const SettingsSource& source : plugin.Sources)
            section.Notes.push_back(source.Path + std::string(SourceLine(source, where)));
        for (const std::string& backup : plugin.Backups)
            section.Notes.push_back(backup + ": a copy of " + plugin.SettingsName +
                                    " kept aside, by a fix or by you, in case you want it back; the plug-in does not "
                                    "read it");
        section.Values = ValueRows(plugin.Settings, unit);
        section.Findings = plugin.Settings.Findings;
        section.FileBytes = BytesFoundIn(plugin.Settings);
        section.Verdict = Verdict(plugin.Settings);
        // With several copies, each section's verdict is prefixed with its copy's name, and the
        // folder verdict below counts them all.
        if (check.Plugins.size() > 1)
            section.Verdict = plugin.Name + ": " + section.Verdict;
        report.Sections.push_back(std::move(section));
    }
    if (check.Plugins.size() > 1) {
        // The copies note goes before every other note of the first section, so it is the first
        // line printed.
        report.Sections.front().Notes.insert(report.Sections.front().Notes.begin(),
                                             check.Here + ": " + CopiesNote(check));
        report.Verdict = FolderVerdict(check);
    }
    return report;
}

void SayItIsOfTheEditor(Report& report, std::string_view file)
{
    const std::string said =
        "Of the editor, whose text differs from " + std::string(file) + " in the folder until Save writes it there: ";
    // The prefix goes on the folder verdict where there is one; otherwise each section's verdict
    // gets it, since each is then a last line of its own.
    if (!report.Verdict.empty())
        report.Verdict.insert(0, said);
    else
        for (ReportSection& section : report.Sections)
            section.Verdict.insert(0, said);
}

void WriteReport(const Report& report, std::ostream& out)
{
    for (const ReportSection& section : report.Sections) {
        for (const std::string& note : section.Notes)
            out << "# " << OnOneLine(note) << "\n";
        for (const ValueRow& row : section.Values) {
            // The source is escaped before it is padded, so the meaning column is measured on the
            // printed width.
            const std::string source = OnOneLine(row.Source);
            out << row.Setting << Padding(row.Setting.size(), SettingColumn) << source;
            if (!row.Meaning.empty())
                out << Padding(source.size(), SourceColumn) << row.Meaning;
            out << "\n";
        }
        // Findings come out with problems and notes first and allowed ones last, the same order
        // every report uses.
        for (const Finding* finding : InReportOrder(section.Findings))
            out << OnOneLine(FindingLine(*finding)) << "\n";
        out << OnOneLine(section.Verdict) << "\n";
    }
    if (!report.Verdict.empty())
        out << OnOneLine(report.Verdict) << "\n";
}

void WriteReport(const FolderCheck& check, TimeUnit unit, std::ostream& out)
{
    // This overload always words the report for a command prompt, the default of ReportOf.
    WriteReport(ReportOf(check, unit), out);
}

int StatusOf(const FolderCheck& check)
{
    // A check with nothing to check and a check left incomplete both end as ExitCannotRun, since
    // neither reached a verdict.
    switch (check.Result) {
    case FolderCheck::Outcome::NoProblems: return ExitDone;
    case FolderCheck::Outcome::Problems: return ExitProblems;
    case FolderCheck::Outcome::NothingToCheck:
    case FolderCheck::Outcome::Incomplete: break;
    }
    return ExitCannotRun;
}

int SayCannotCheck(std::string_view path, std::string_view problem)
{
    // The message goes to standard error, so it stays apart from a report written to standard
    // output.
    std::cerr << "veltrand-drive: cannot check " << path << ": " << problem << "\n";
    return ExitCannotRun;
}
