#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pe_image.h"

// The product's changelog, CHANGELOG.md at the root of the repository, in the
// "Keep a Changelog" shape: a "## [X.Y.Z] - YYYY-MM-DD" heading for each
// version, newest first, and under it "### Added", "### Changed", "### Fixed"
// and the like, each with its "- " items. The build compiles the file in
// (changelog_text.cpp, generated from CHANGELOG.md by CMake), so that the
// program and the page say what changed between two versions from the one
// file that the package carries too. Nothing here needs an operating system.

// One version's entry: its version and date, and its text as written under
// its heading (its "###" groups and their items, lines ending in '\n').
struct ChangelogEntry {
    FileVersion Version;
    std::string Date;  // "2026-12-13", as the heading gives it; empty where it gives none
    std::string Text;
};

// The entries of a changelog's Markdown, newest first as the file has them.
// A heading without a version ("## [Unreleased]") and the text above the
// first entry are not entries; a heading that is no version is skipped.
std::vector<ChangelogEntry> ParseChangelog(std::string_view markdown);

// CHANGELOG.md as the build compiled it in.
std::string_view ChangelogText();

// The compiled-in changelog's entries, newest first.
const std::vector<ChangelogEntry>& Changelog();

// What changed from version from to version to: the entries newer than from
// and no newer than to, newest first. None where to is not newer than from.
std::vector<ChangelogEntry> ChangesBetween(const FileVersion& from, const FileVersion& to);

// A group of an entry's items, as an author reads it: its title ("Added";
// empty for items above any "###" heading) and its items, each on one line
// (the lines an item goes on over joined), without Markdown's code marks.
struct ChangeGroup {
    std::string Title;
    std::vector<std::string> Items;
};

// The groups of an entry's text, in its order.
std::vector<ChangeGroup> GroupsOf(std::string_view text);

// The entries as an author reads them, in plain words: each as
// "X.Y.Z (DATE):", then each group's title and a line "- ITEM" for each of
// its items, a blank line between two entries.
std::string ChangesText(const std::vector<ChangelogEntry>& entries);
