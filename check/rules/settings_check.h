#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "finding.h"
#include "settings_file.h"

// The largest file the check reads as a settings file: a settings file is a
// few hundred bytes.
constexpr uint64_t MostSettingsFileSize = 1 << 20;

// The settings check: how the module will read a vehicle author's settings
// files, and every likely mistake in them. It reads with the same
// profile-file code as the module's own reader, so it cannot describe a
// different file from the one the module reads; where the system's own
// profile functions answer (Windows, or Wine), it goes by them, as the
// module does there.

// What the system's own profile functions read in a file, key by key
// (nothing: they find no value).
struct SystemReading {
    std::string System;  // "Windows" or "Wine"
    std::array<std::optional<int32_t>, SettingsKeyCount> Values;
};

// One settings file as the module would meet it.
struct CheckedFile {
    std::string Path;                     // as shown to the author
    std::optional<std::string> Bytes;     // nothing: there is no such file
    std::optional<SystemReading> System;  // where the system's profile functions answer
};

// Where a value the module ends up with comes from.
struct CheckedValue {
    int32_t Value;
    std::string Path;  // empty: the default
    size_t Line = 0;
};

struct SettingsCheck {
    std::array<CheckedValue, SettingsKeyCount> Values;  // in key-table order
    std::vector<Finding> Findings;                      // file by file, line by line, then the values together
    std::optional<std::string> NothingShown;            // why the plug-in will show nothing, with what to do
    std::vector<CheckedFile> Files;                     // the files checked, as they were read
};

// Reads the files in order over the defaults, each key a file gives
// replacing the value before it, as module start-up does, and checks each
// file line by line and the values that result. A file named
// like WorkingDirectorySettings ("ATS.ini", in any folder) is taken for that one.
// folderFindings, the findings of the folder the files stand in, come first;
// allow comments in the files (allow_comments.h) speak for them too.
SettingsCheck CheckSettings(const std::vector<CheckedFile>& files, std::vector<Finding> folderFindings = {});

// Whether the author has something to fix: a problem not allowed, or
// nothing to see.
bool HasProblems(const SettingsCheck& check);

// The problems the author has to fix (nothing to see is one), and the notes,
// neither counting what the author allowed.
size_t ProblemCount(const SettingsCheck& check);
size_t NoteCount(const SettingsCheck& check);
// The problems among the findings, as the verdict counts them: nothing to
// see is said apart ("1 problem found, and the plug-in will show nothing").
size_t ProblemsFound(const SettingsCheck& check);
