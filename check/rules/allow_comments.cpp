#include "allow_comments.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "check_words.h"
#include "finding_words.h"
#include "names.h"
#include "profile_text.h"

namespace {

// What an allow comment starts with, in any letter case.
constexpr std::string_view AllowPrefix = "veltrand:";
constexpr std::string_view AllowWord = "allow";

// The line an allow comment speaks for where it stands at the top of its
// file (the whole file), and where no line follows it (none).
constexpr size_t WholeFile = 0;
constexpr size_t NoLine = SIZE_MAX;

// One allow comment: where it stands, the line it speaks for (WholeFile,
// NoLine or a line's number), and each code it names, with whether it
// quieted anything.
struct Allow {
    size_t Line;
    profile::Columns At;
    size_t For;
    std::vector<std::string> Codes;
    std::vector<bool> Used;
};

// The codes an allow comment names; nothing where the comment is no allow.
std::optional<std::vector<std::string>> AllowedCodes(std::string_view comment)
{
    if (comment.size() < AllowPrefix.size() || !profile::SameName(comment.substr(0, AllowPrefix.size()), AllowPrefix))
        return std::nullopt;
    std::string_view rest = comment.substr(AllowPrefix.size());
    const auto word = [&]() {
        const size_t begin = rest.find_first_not_of(" \t,");
        if (begin == std::string_view::npos) {
            rest = {};
            return std::string_view();
        }
        rest.remove_prefix(begin);
        const size_t end = std::min(rest.find_first_of(" \t,"), rest.size());
        const std::string_view found = rest.substr(0, end);
        rest.remove_prefix(end);
        return found;
    };
    if (!profile::SameName(word(), AllowWord))
        return std::nullopt;
    std::vector<std::string> codes;
    for (std::string_view code = word(); !code.empty(); code = word())
        codes.emplace_back(code);
    return codes;
}

std::vector<Allow> AllowsOf(const std::string& bytes)
{
    std::vector<Allow> allows;
    bool top = true;              // no section or key yet
    std::vector<size_t> waiting;  // allows whose line is still to come
    profile::ForEachLine(bytes, [&](const profile::LineInfo& line) {
        if (line.Kind == profile::LineKind::Comment) {
            if (std::optional<std::vector<std::string>> codes = AllowedCodes(line.Name)) {
                const size_t count = codes->size();
                allows.push_back({line.Number, line.Line, top ? WholeFile : NoLine, std::move(*codes),
                                  std::vector<bool>(count, false)});
                if (!top)
                    waiting.push_back(allows.size() - 1);
            }
            return;
        }
        if (line.Kind == profile::LineKind::Blank)
            return;
        // The first section or key ends the top; an allow just above it speaks
        // for the file, or, once the file has begun, for this line.
        for (const size_t allow : waiting)
            allows[allow].For = line.Number;
        waiting.clear();
        top = false;
    });
    return allows;
}

bool IsCode(std::string_view code)
{
    return std::any_of(std::begin(FindingKinds), std::end(FindingKinds),
                       [&](const FindingKind& kind) { return kind.Name == code; });
}

// The edit that writes an allow comment for a finding above a line (its
// own, or the first, for the whole file).
FindingFix AllowEdit(const Finding& finding, const std::string& bytes, size_t line)
{
    const std::string comment = "; " + std::string(AllowPrefix) + " " + std::string(AllowWord) + " " +
                                std::string(CodeName(finding.Code)) + profile::LineEndingOf(bytes);
    return {finding_words::AllowIt(), TextEditFix{{{line, {0, 0}, comment}}}};
}

}  // namespace

namespace {

// Marks the findings a file's allow comments quiet, and notes each comment
// that quiets them.
void Quiet(const CheckedFile& file, std::vector<Allow>& allows, std::vector<Finding>& findings)
{
    // The whole file's allows speak for the folder's findings too (those of
    // no line of a file), but for the simulator's ATS.ini, which every
    // vehicle of the simulator reads: its allows speak for itself alone.
    const bool speaksForTheFolder = !check_words::IsWorkingDirectoryFile(file.Path);
    for (Finding& finding : findings) {
        const bool here = finding.Path == file.Path;
        if (!here && (finding.Line != 0 || !speaksForTheFolder))
            continue;
        for (Allow& allow : allows)
            for (size_t code = 0; code < allow.Codes.size(); ++code)
                if (allow.Codes[code] == CodeName(finding.Code) &&
                    (allow.For == WholeFile || (here && allow.For == finding.Line))) {
                    finding.Allowed = true;
                    allow.Used[code] = true;
                }
    }
}

// A note for each code an allow comment names that quieted nothing.
void NoteUnused(const CheckedFile& file, const std::vector<Allow>& allows, std::vector<Finding>& notes)
{
    using Reach = finding_words::UnusedAllowReach;
    for (const Allow& allow : allows) {
        const Reach reach = allow.For != WholeFile                           ? Reach::Line
                            : check_words::IsWorkingDirectoryFile(file.Path) ? Reach::SimulatorsFile
                                                                             : Reach::File;
        for (size_t code = 0; code < allow.Codes.size(); ++code)
            if (!allow.Used[code])
                notes.push_back({FindingCode::UnusedAllow, file.Path, allow.Line, allow.At,
                                 finding_words::UnusedAllow(allow.Codes[code], IsCode(allow.Codes[code]), reach),
                                 std::nullopt});
    }
}

}  // namespace

void ApplyAllowComments(const std::vector<CheckedFile>& files, std::vector<Finding>& findings)
{
    std::vector<Finding> unused;
    for (const CheckedFile& file : files) {
        if (!file.Bytes)
            continue;
        std::vector<Allow> allows = AllowsOf(*file.Bytes);
        Quiet(file, allows, findings);
        NoteUnused(file, allows, unused);
        for (Finding& finding : findings)
            if (finding.Path == file.Path && finding.Line != 0 && finding.IsNote())
                finding.Choices.push_back(AllowEdit(finding, *file.Bytes, finding.Line));
    }
    findings.insert(findings.end(), unused.begin(), unused.end());
}

FindingFix AllowForTheFile(const Finding& finding, const CheckedFile& file)
{
    constexpr size_t FirstLine = 1;
    FindingFix allow = AllowEdit(finding, file.Bytes.value_or(std::string()), FirstLine);
    std::get<TextEditFix>(allow.Does).In = file.Path;
    return allow;
}
