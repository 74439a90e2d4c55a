/*
 * Looks up a finding code's name, and collects the edits of every fixable finding for one file.
 */
#include "finding.h"

#include <algorithm>

std::string_view CodeName(FindingCode code)
{
    const auto* const kind = std::find_if(std::begin(FindingKinds), std::end(FindingKinds),
                                          [&](const FindingKind& k) { return k.Code == code; });
    // The name of the first FindingKinds entry that has this code.
    return kind->Name;
}

std::vector<profile::Edit> EditsFor(const std::vector<Finding>& findings, std::string_view path)
{
    std::vector<profile::Edit> edits;
    // Edits are added in the order of the findings, and findings for other paths are skipped.
    for (const Finding& finding : findings)
        if (finding.Fix && finding.Path == path)
            edits.insert(edits.end(), finding.Fix->Edits.begin(), finding.Fix->Edits.end());
    return edits;
}
