#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "finding.h"

// Making the fixes the check is sure of, in a settings file's bytes. Nothing
// here touches a disk: the program and the page each write the result in
// their own way.

// A settings file with its fixes made.
struct FixedText {
    std::string Bytes;
    std::vector<Finding> Fixed;  // the findings whose fixes were made, each once, in the order they were made
    bool Settled = true;         // false: fixes were still found after the last round; the file is no whole fix
};

// The file's bytes with the edits of every sure fix the check finds in it
// made, and, where a fix brings to light lines the check passed over before
// (the keys under a section header that had no closing ']'), the fixes of
// those too. Each fix is made whole or not at all: one that overlaps
// another waits for the next round. Every byte no fix names is kept: the
// other lines, their line endings, the comments and a last line without a
// line ending. Fixing the result again changes nothing.
FixedText FixSettingsText(const std::string& path, const std::string& bytes);

// Every sure fix of a file made, where they make a whole fix: they settle,
// and the file stays within the size a settings file may have. Otherwise
// no bytes, and why not, in the author's words ("its fixes do not settle:
// ..."). The program's --fix and the page's Fix all both ask here.
struct WholeFix {
    std::optional<FixedText> Fixed;
    std::string Why;
};
WholeFix FixWhole(const std::string& path, const std::string& bytes);

// The name a fix keeps a file's old bytes under, beside it: "Class12.ini.bak",
// or, where that name is taken, "Class12.ini.2.bak", and so on. The plug-in
// never reads it.
std::string BackupName(std::string_view name, const std::function<bool(std::string_view)>& taken);

// The file a backup was kept of: "Class12.ini" for "Class12.ini.bak" or
// "Class12.ini.2.bak"; nothing for any other name.
std::optional<std::string> BackedUpName(std::string_view name);
