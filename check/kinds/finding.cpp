/*
 * Looks up each finding code in the FindingKinds table to get its name and severity, and puts a
 * finding's fixes in order. SureFix and ChoicesOf both read FixesOf, so all three agree on the
 * order and all give nothing for an allowed finding.
 */
#include "finding.h"

#include <algorithm>

namespace {

// Dereferences the match without checking it, because every code has a row: the enum and the table
// are both built from the same VELTRAND_FINDING_CODES list.
const FindingKind& KindOf(FindingCode code)
{
    return *std::find_if(std::begin(FindingKinds), std::end(FindingKinds),
                         [&](const FindingKind& kind) { return kind.Code == code; });
}

}  // namespace

std::string_view CodeName(FindingCode code) { return KindOf(code).Name; }

Severity SeverityOf(FindingCode code) { return KindOf(code).Level; }

std::string_view SeverityWord(Severity level) { return level == Severity::Note ? "note" : "warning"; }

std::vector<ListedFix> FixesOf(const Finding& finding)
{
    std::vector<ListedFix> fixes;
    if (finding.Allowed)
        return fixes;
    // The listed pointers point into finding itself, so they stay valid only while that finding
    // lives and is not changed.
    if (finding.Fix)
        fixes.push_back({&*finding.Fix, true});
    for (const FindingFix& choice : finding.Choices)
        fixes.push_back({&choice, false});
    return fixes;
}

const FindingFix* SureFix(const Finding& finding)
{
    const std::vector<ListedFix> fixes = FixesOf(finding);
    return !fixes.empty() && fixes.front().Sure ? fixes.front().Fix : nullptr;
}

std::vector<const FindingFix*> ChoicesOf(const Finding& finding)
{
    std::vector<const FindingFix*> choices;
    for (const ListedFix& listed : FixesOf(finding))
        if (!listed.Sure)
            choices.push_back(listed.Fix);
    return choices;
}
