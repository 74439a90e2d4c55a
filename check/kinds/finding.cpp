#include "finding.h"

#include <algorithm>

namespace {

const FindingKind& KindOf(FindingCode code)
{
    return *std::find_if(std::begin(FindingKinds), std::end(FindingKinds),
                         [&](const FindingKind& kind) { return kind.Code == code; });
}

}  // namespace

std::string_view CodeName(FindingCode code) { return KindOf(code).Name; }

Severity SeverityOf(FindingCode code) { return KindOf(code).Level; }

std::string_view SeverityWord(Severity level) { return level == Severity::Note ? "note" : "warning"; }

const FindingFix* SureFix(const Finding& finding) { return finding.Fix && !finding.Allowed ? &*finding.Fix : nullptr; }

std::vector<ListedFix> FixesOf(const Finding& finding)
{
    std::vector<ListedFix> fixes;
    if (finding.Allowed)
        return fixes;
    if (finding.Fix)
        fixes.push_back({&*finding.Fix, true});
    for (const FindingFix& choice : finding.Choices)
        fixes.push_back({&choice, false});
    return fixes;
}

std::vector<profile::Edit> EditsFor(const std::vector<Finding>& findings, std::string_view path)
{
    std::vector<profile::Edit> edits;
    for (const Finding& finding : findings)
        if (const FindingFix* fix = SureFix(finding); fix != nullptr && finding.Path == path)
            edits.insert(edits.end(), fix->Edits.begin(), fix->Edits.end());
    return edits;
}
