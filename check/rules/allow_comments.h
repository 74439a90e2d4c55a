#pragma once

#include <vector>

#include "settings_check.h"

// Saying "I mean it": a comment in a settings file,
//
//     ; veltrand: allow shared-element
//
// on the line before a finding's line, or at the top of the file (before
// any section or key) for the whole file, quiets the findings of the kinds
// it names there: each is marked Allowed, and counts as neither a problem nor
// a note. The plug-in ignores comments, so the file reads as before. An
// allow comment that quiets nothing is a note of its own. Every note the
// author could allow gets the edit that writes such a comment, as a choice.
void ApplyAllowComments(const std::vector<CheckedFile>& files, std::vector<Finding>& findings);

// The choice of allowing a finding about the folder (the DLL of another
// width) by the comment at the top of file, the settings file the plug-in
// reads: a TextEditFix whose edit is made in that file (TextEditFix::In).
FindingFix AllowForTheFile(const Finding& finding, const CheckedFile& file);
