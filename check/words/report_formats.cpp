/*
 * Turns a check's Report into a JsonValue tree and hands it to WriteJson, in one of two shapes:
 * the project's own JSON (document, sections, findings, fixes) or a SARIF log of one run, with
 * rules taken from FindingKinds and results from each section's findings. Both writers go through
 * sections in the order given and through findings by InReportOrder, and both take fixes from
 * FixesOf, which pairs each fix with whether it is sure. Only SARIF converts places: PathUri turns
 * paths into URIs, and relative ones are tied to the %SRCROOT% base. Columns become offsets from
 * the line's start through an EditorText made from the section's file bytes, where the section
 * holds them. WriteReportAs picks the writer, and ReportFormatNamed and ReportFormatNames read the
 * ReportFormats table.
 */
#include "report_formats.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <utility>
#include <vector>

#include "editor_text.h"
#include "json_writer.h"

namespace {

using json::Null;
using json::Number;
using json::Text;
using json::Truth;

// The shape of the JSON report; raised when a field changes meaning or goes.
constexpr int JsonShapeVersion = 1;

// Where a relative path's URI is relative to.
constexpr std::string_view BaseId = "%SRCROOT%";

// The SARIF version written, and where its schema is published.
constexpr std::string_view SarifVersion = "2.1.0";
constexpr std::string_view SarifSchema =
    "https://docs.oasis-open.org/sarif/sarif/v2.1.0/os/schemas/sarif-schema-2.1.0.json";

// ASCII letters only. Bytes of a non-ASCII character are never letters here, so PathUri
// percent-encodes them, and a drive in a path must be an ASCII letter.
bool Letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A byte a URI carries as it is; every other is percent-encoded.
bool Unreserved(char c) { return Letter(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~'; }

// The JSON report's name for a kind's level: Note is "note", and every other Severity is
// "problem".
std::string_view SeverityName(Severity level) { return level == Severity::Note ? "note" : "problem"; }

// SARIF's level of a kind of finding.
std::string_view SarifLevel(Severity level) { return level == Severity::Note ? "note" : "warning"; }

// The check's own columns, First and Last as they stand, with no shift and no conversion, unlike
// Region in the SARIF log.
JsonValue ColumnsJson(const profile::Columns& at)
{
    return JsonValue::Members{{"start", Number(at.First)}, {"end", Number(at.Last)}};
}

// What a fix does, as the JSON report gives it, after its title and whether
// it is sure.
struct FixDoesJson {
    // The members of the fix object FixJson is building. They are held by reference, so appends
    // land in FixJson's vector, which must outlive the visit.
    JsonValue::Members& Members;

    // Writes every edit with its line, columns and new text. An empty Edits still gives "edits":
    // []. "path" is written only when In is non-empty.
    void operator()(const TextEditFix& fix) const
    {
        JsonValue::Items edits;
        for (const profile::Edit& edit : fix.Edits)
            edits.push_back(JsonValue::Members{
                {"line", Number(edit.Line)}, {"columns", ColumnsJson(edit.At)}, {"text", Text(edit.Text)}});
        Members.emplace_back("edits", std::move(edits));
        if (!fix.In.empty())
            Members.emplace_back("path", Text(fix.In));
    }
    // A rename gives only the new name; FixJson has already put the title and sureness before it.
    void operator()(const RenameFix& fix) const { Members.emplace_back("renameTo", Text(fix.To)); }
    void operator()(const PluginFix& fix) const
    {
        // Install gives "install" and Update gives "update"; any other Kind gives "replace".
        const std::string_view action = fix.What == PluginFix::Kind::Install  ? "install"
                                        : fix.What == PluginFix::Kind::Update ? "update"
                                                                              : "replace";
        Members.emplace_back(
            "plugin",
            JsonValue::Members{{"action", Text(action)}, {"bits", Number(fix.Bits)}, {"dll", Text(fix.DllName)}});
    }
};

// A fix as the JSON report gives it.
JsonValue FixJson(const FindingFix& fix, bool sure)
{
    // Title and sureness come first, and the visitor then appends what the fix does, so every fix
    // object begins with the same two members.
    JsonValue::Members members{{"title", Text(fix.Title)}, {"sure", Truth(sure)}};
    // std::visit calls the operator() that matches the alternative held in Does.
    std::visit(FixDoesJson{members}, fix.Does);
    return members;
}

JsonValue FindingJson(const Finding& finding)
{
    // A line of 0 is written as null, not 0. "columns" follows only when the finding has a place
    // within its line, so a finding object has either five or six members before "message".
    JsonValue::Members members{{"code", Text(CodeName(finding.Code))},
                               {"severity", Text(SeverityName(finding.Level()))},
                               {"allowed", Truth(finding.Allowed)},
                               {"path", Text(finding.Path)},
                               {"line", finding.Line != 0 ? Number(finding.Line) : Null()}};
    if (finding.At)
        members.emplace_back("columns", ColumnsJson(*finding.At));
    members.emplace_back("message", Text(finding.Text));
    JsonValue::Items fixes;
    // Each (fix, sure) pair becomes one object, in FixesOf's order. A finding without fixes still
    // gets "fixes": [].
    for (const auto& [fix, sure] : FixesOf(finding))
        fixes.push_back(FixJson(*fix, sure));
    members.emplace_back("fixes", std::move(fixes));
    return members;
}

// All four members are always written, as empty arrays where the section has nothing, so a reader
// never has to test for a missing key.
JsonValue SectionJson(const ReportSection& section)
{
    JsonValue::Items notes;
    for (const std::string& note : section.Notes)
        notes.push_back(Text(note));
    JsonValue::Items values;
    for (const ValueRow& row : section.Values)
        values.push_back(JsonValue::Members{
            {"setting", Text(row.Setting)}, {"source", Text(row.Source)}, {"meaning", Text(row.Meaning)}});
    JsonValue::Items findings;
    // The same order WriteSarifReport walks, so the nth finding of a section is the same in both
    // reports.
    for (const Finding* finding : InReportOrder(section.Findings))
        findings.push_back(FindingJson(*finding));
    return JsonValue::Members{{"notes", std::move(notes)},
                              {"values", std::move(values)},
                              {"findings", std::move(findings)},
                              {"verdict", Text(section.Verdict)}};
}

// A SARIF message: text alone.
JsonValue Message(std::string_view text) { return JsonValue::Members{{"text", Text(text)}}; }

// A kind's words, which quote the check's words in backticks for the
// guide: as plain text without them, and as Markdown with them.
JsonValue Described(std::string_view words)
{
    // Only backticks are dropped. For example, "set `NotchLag` to 0" gives the plain text "set
    // NotchLag to 0", while the markdown keeps the backticks.
    std::string plain;
    std::copy_if(words.begin(), words.end(), std::back_inserter(plain), [](char c) { return c != '`'; });
    return JsonValue::Members{{"text", Text(plain)}, {"markdown", Text(words)}};
}

// One rule for each kind. A result names its rule both by ruleId and by ruleIndex, and the index
// counts on WriteSarifReport pushing the rules in FindingKinds order.
JsonValue Rule(const FindingKind& kind)
{
    return JsonValue::Members{{"id", Text(kind.Name)},
                              {"shortDescription", Described(kind.Says)},
                              {"help", Described(kind.ToDo)},
                              {"defaultConfiguration", JsonValue::Members{{"level", Text(SarifLevel(kind.Level))}}}};
}

// The position of the first kind with this code in FindingKinds, which is that rule's place in the
// rules array because both are built in the same order.
size_t RuleIndex(FindingCode code)
{
    const auto* kind = std::find_if(std::begin(FindingKinds), std::end(FindingKinds),
                                    [&](const FindingKind& each) { return each.Code == code; });
    return static_cast<size_t>(kind - std::begin(FindingKinds));
}

JsonValue ArtifactLocation(std::string_view path, char separator)
{
    // The test is made on the encoded URI: PathUri starts a URI with "file:" only for an absolute
    // path. Every other path gets uriBaseId %SRCROOT%, which WriteSarifReport declares in
    // originalUriBaseIds.
    std::string uri = PathUri(path, separator);
    const bool relative = !uri.starts_with("file:");
    JsonValue::Members members{{"uri", Text(uri)}};
    if (relative)
        members.emplace_back("uriBaseId", Text(BaseId));
    return members;
}

// A region of one line; SARIF counts columns from 1, in UTF-16 units from
// the line's start, and its end column is the one after the region. text:
// the file the columns count in, where its bytes are at hand; without it, the
// columns as the check counts them.
JsonValue Region(size_t line, const std::optional<profile::Columns>& at, const EditorText* text)
{
    // startLine is the check's line as it stands. Without At, the region names only the line and
    // has no column keys.
    JsonValue::Members members{{"startLine", Number(line)}};
    if (at) {
        // With the file's text, a column becomes the distance Offset gives from the line's start
        // to that column; without it, the check's column passes unchanged.
        const auto units = [&](size_t column) {
            return text != nullptr ? text->Offset(line, column) - text->Offset(line, 0) : column;
        };
        // Both ends move from counting at 0 to counting at 1. Without text, First 4 and Last 9
        // become startColumn 5 and endColumn 10.
        members.emplace_back("startColumn", Number(units(at->First) + 1));
        members.emplace_back("endColumn", Number(units(at->Last) + 1));
    }
    return members;
}

// One artifact change, for the file EditedPath names, with one replacement per edit: the edit's
// region is deleted and its text inserted. The regions count through the text given for the
// finding's own file, and the sureness goes under properties.
JsonValue SarifFix(const Finding& finding, const FindingFix& fix, const TextEditFix& edits, bool sure, char separator,
                   const EditorText* text)
{
    JsonValue::Items replacements;
    for (const profile::Edit& edit : edits.Edits)
        replacements.push_back(JsonValue::Members{{"deletedRegion", Region(edit.Line, edit.At, text)},
                                                  {"insertedContent", Message(edit.Text)}});
    return JsonValue::Members{
        {"description", Message(fix.Title)},
        {"artifactChanges", JsonValue::Items{JsonValue::Members{
                                {"artifactLocation", ArtifactLocation(EditedPath(finding, edits), separator)},
                                {"replacements", std::move(replacements)}}}},
        {"properties", JsonValue::Members{{"sure", Truth(sure)}}}};
}

// ruleId and ruleIndex both point at the kind's entry in the rules array. The level uses SARIF's
// words, so every non-note finding is a "warning".
JsonValue Result(const Finding& finding, char separator, const EditorText* text)
{
    JsonValue::Members members{{"ruleId", Text(CodeName(finding.Code))},
                               {"ruleIndex", Number(RuleIndex(finding.Code))},
                               {"level", Text(SarifLevel(finding.Level()))},
                               {"message", Message(finding.Text)}};
    if (!finding.Path.empty()) {
        JsonValue::Members physical{{"artifactLocation", ArtifactLocation(finding.Path, separator)}};
        if (finding.Line != 0)
            physical.emplace_back("region", Region(finding.Line, finding.At, text));
        members.emplace_back("locations",
                             JsonValue::Items{JsonValue::Members{{"physicalLocation", std::move(physical)}}});
    }
    // An allowed finding is still written as a result, marked as suppressed in the source, rather
    // than left out.
    if (finding.Allowed)
        members.emplace_back("suppressions", JsonValue::Items{JsonValue::Members{{"kind", Text("inSource")}}});
    JsonValue::Items fixes;
    JsonValue::Items renames;
    JsonValue::Items plugin;
    // SARIF's fixes are edits of a file's text; a rename and the plug-in put
    // in place are this report's own properties.
    for (const auto& [fix, sure] : FixesOf(finding)) {
        // Each fix goes into at most one bucket. A text edit with no edits, or one on a finding
        // with no path, is written nowhere in the SARIF log.
        if (std::holds_alternative<PluginFix>(fix->Does))
            plugin.push_back(FixJson(*fix, sure));
        else if (std::holds_alternative<RenameFix>(fix->Does))
            renames.push_back(FixJson(*fix, sure));
        else if (const TextEditFix* edits = std::get_if<TextEditFix>(&fix->Does);
                 edits != nullptr && !edits->Edits.empty() && !finding.Path.empty())
            fixes.push_back(SarifFix(finding, *fix, *edits, sure, separator, text));
    }
    // "fixes" and "properties" are written only when they have something in them, so a plain
    // finding's result has just its four members, plus locations and suppressions where they
    // apply.
    if (!fixes.empty())
        members.emplace_back("fixes", std::move(fixes));
    JsonValue::Members properties;
    if (!renames.empty())
        properties.emplace_back("renames", std::move(renames));
    if (!plugin.empty())
        properties.emplace_back("plugin", std::move(plugin));
    if (!properties.empty())
        members.emplace_back("properties", std::move(properties));
    return members;
}

}  // namespace

// A linear search with an exact, case-sensitive comparison, so "JSON" matches nothing and gives
// nullopt.
std::optional<ReportFormat> ReportFormatNamed(std::string_view name)
{
    for (const NamedReportFormat& format : ReportFormats)
        if (format.Name == name)
            return format.Format;
    return std::nullopt;
}

std::string ReportFormatNames()
{
    std::string names;
    const size_t count = std::size(ReportFormats);
    for (size_t i = 0; i < count; ++i)
        names += (i == 0 ? "" : i + 1 == count ? " or " : ", ") + std::string(ReportFormats[i].Name);
    return names;
}

// There is no default case, so a value outside the three enumerators writes nothing.
void WriteReportAs(ReportFormat format, const Report& report, const ReportRun& run, std::ostream& out)
{
    switch (format) {
    case ReportFormat::Text: WriteReport(report, out); break;
    case ReportFormat::Json: WriteJsonReport(report, run, out); break;
    case ReportFormat::Sarif: WriteSarifReport(report, run, out); break;
    }
}

std::string PathUri(std::string_view path, char separator)
{
    constexpr std::string_view Hex = "0123456789ABCDEF";
    std::string generic(path);
    // Only the given separator is replaced; a '/' already in the path stays, since the loop passes
    // '/' as it is.
    if (separator != '/')
        std::replace(generic.begin(), generic.end(), separator, '/');
    std::string uri;
    size_t from = 0;
    // An absolute path: "/home/...", "C:/...", or a share, "//server/...".
    const bool drive = separator == '\\' && generic.size() >= 2 && Letter(generic[0]) && generic[1] == ':' &&
                       (generic.size() == 2 || generic[2] == '/');
    // A drive is recognised only when the separator is '\'. It is "X:" alone or "X:" followed by a
    // separator, so "C:a" stays relative.
    if (drive) {
        uri = "file:///" + generic.substr(0, 2);
        from = 2;
    } else if (generic.starts_with("//")) {
        uri = "file:";
    } else if (generic.starts_with("/")) {
        uri = "file://";
    }
    for (const char c : std::string_view(generic).substr(from)) {
        // Unsigned, so byte >> 4 indexes Hex from 0 to 15 for bytes above 127 too. A space, 0x20,
        // is written as "%20".
        const auto byte = static_cast<unsigned char>(c);
        if (Unreserved(c) || c == '/')
            uri += c;
        else
            uri += {'%', Hex[byte >> 4], Hex[byte & 0xF]};
    }
    return uri;
}

// Members are written in the order they are appended: formatVersion, tool, then library only when
// the report has library lines, sections, verdict, and exitStatus.
void WriteJsonReport(const Report& report, const ReportRun& run, std::ostream& out)
{
    JsonValue::Items sections;
    for (const ReportSection& section : report.Sections)
        sections.push_back(SectionJson(section));
    JsonValue::Members document{{"formatVersion", Number(JsonShapeVersion)},
                                {"tool", JsonValue::Members{{"name", Text(run.Tool)}, {"version", Text(run.Version)}}}};
    if (!report.Library.empty()) {
        JsonValue::Items lines;
        for (const std::string& line : report.Library)
            lines.push_back(Text(line));
        document.emplace_back("library", std::move(lines));
    }
    document.emplace_back("sections", std::move(sections));
    // An empty verdict is written as null rather than as an empty string.
    document.emplace_back("verdict", report.Verdict.empty() ? Null() : Text(report.Verdict));
    document.emplace_back("exitStatus", Number(run.ExitStatus));
    WriteJson(std::move(document), out);
}

void WriteSarifReport(const Report& report, const ReportRun& run, std::ostream& out)
{
    JsonValue::Items rules;
    // Every kind gets a rule, whether or not any finding of it occurs, so RuleIndex's positions
    // hold.
    for (const FindingKind& kind : FindingKinds)
        rules.push_back(Rule(kind));
    JsonValue::Items results;
    for (const ReportSection& section : report.Sections) {
        // The map's keys are views into this section's FileBytes, so it is built anew inside each
        // section's loop and does not outlive the section. Where a path occurs twice, emplace
        // keeps the first bytes.
        std::map<std::string_view, EditorText> texts;
        for (const auto& [path, bytes] : section.FileBytes)
            texts.emplace(path, bytes);
        for (const Finding* finding : InReportOrder(section.Findings)) {
            // A finding whose file's bytes the section does not hold gets nullptr, so its columns
            // are written as the check counts them.
            const auto text = texts.find(finding->Path);
            results.push_back(Result(*finding, run.Separator, text != texts.end() ? &text->second : nullptr));
        }
    }
    const JsonValue driver =
        JsonValue::Members{{"name", Text(run.Tool)}, {"version", Text(run.Version)}, {"rules", std::move(rules)}};
    // CarriedOut becomes executionSuccessful, and the exit status becomes exitCode, so a run with
    // problems can still count as carried out.
    const JsonValue invocation =
        JsonValue::Members{{"executionSuccessful", Truth(run.CarriedOut)}, {"exitCode", Number(run.ExitStatus)}};
    const JsonValue base = JsonValue::Members{
        {"description", Message("the folder the check was started in, which relative paths start from")}};
    const JsonValue sarifRun = JsonValue::Members{{"tool", JsonValue::Members{{"driver", driver}}},
                                                  {"invocations", JsonValue::Items{invocation}},
                                                  {"originalUriBaseIds", JsonValue::Members{{BaseId, base}}},
                                                  {"columnKind", Text("utf16CodeUnits")},
                                                  {"results", std::move(results)}};
    // The whole log is one object with $schema, version and a single run.
    WriteJson(JsonValue::Members{{"$schema", Text(SarifSchema)},
                                 {"version", Text(SarifVersion)},
                                 {"runs", JsonValue::Items{sarifRun}}},
              out);
}
