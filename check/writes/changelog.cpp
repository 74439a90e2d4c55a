/*
 * Reads the program's Markdown changelog into entries and writes them back out as plain text.
 * ParseChangelog splits the file at "## " headings that name a version and keeps each entry's
 * following lines as its text. Changelog parses ChangelogText once and keeps the result, and
 * ChangesBetween takes a range of versions from it. GroupsOf splits one entry's text into "### "
 * groups of "- " items, and ChangesText joins entries and their groups into plain text.
 */
#include "changelog.h"

#include <algorithm>

namespace {

// A version's heading: "## [1.0.0] - 2026-12-13".
constexpr std::string_view EntryHeading = "## ";

// A group's heading within an entry, "### Added", and an item, "- ...".
constexpr std::string_view GroupHeading = "### ";
constexpr std::string_view ItemMark = "- ";

// A line without its line end.
std::string_view Trimmed(std::string_view line)
{
    // Trailing carriage returns and spaces are both dropped, so a file with CRLF line ends parses
    // the same as one with LF.
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
        line.remove_suffix(1);
    return line;
}

// The version and date of a heading's text ("[1.0.0] - 2026-12-13"), or
// nothing where it names no version.
std::optional<ChangelogEntry> EntryOf(std::string_view heading)
{
    const size_t open = heading.find('[');
    const size_t close = heading.find(']');
    // Uses the first '[' and the first ']'; a heading without both in that order names no version.
    if (open == std::string_view::npos || close == std::string_view::npos || close < open)
        return std::nullopt;
    const std::optional<FileVersion> version = VersionNamed(std::string(heading.substr(open + 1, close - open - 1)));
    if (!version)
        return std::nullopt;
    ChangelogEntry entry{*version, {}, {}};
    std::string_view rest = heading.substr(close + 1);
    // Spaces and dashes after the ']' are skipped, so "[1.2.0] - x" gives the date "x". Nothing
    // left after them means no date.
    const size_t date = rest.find_first_not_of(" -");
    if (date != std::string_view::npos)
        entry.Date = std::string(rest.substr(date));
    return entry;
}

}  // namespace

std::vector<ChangelogEntry> ParseChangelog(std::string_view markdown)
{
    std::vector<ChangelogEntry> entries;
    bool inEntry = false;
    while (!markdown.empty()) {
        const size_t end = markdown.find('\n');
        const std::string_view line = Trimmed(markdown.substr(0, end));
        markdown.remove_prefix(end == std::string_view::npos ? markdown.size() : end + 1);
        if (line.starts_with(EntryHeading)) {
            std::optional<ChangelogEntry> entry = EntryOf(line.substr(EntryHeading.size()));
            // A "## " heading that names no version ends the current entry, and the lines after it
            // are dropped until the next versioned heading.
            inEntry = entry.has_value();
            if (entry)
                entries.push_back(std::move(*entry));
            continue;
        }
        // A top-level "# " heading also ends the entry, so the file's title and introduction never
        // join an entry.
        if (line.starts_with("# "))
            inEntry = false;
        // Blank lines before an entry's first text are skipped; entries.back() exists whenever
        // inEntry is true, since it is only set when an entry is pushed.
        if (inEntry && !(line.empty() && entries.back().Text.empty()))
            entries.back().Text.append(line).push_back('\n');
    }
    // Trailing blank lines are cut until a single line end remains.
    for (ChangelogEntry& entry : entries)
        while (entry.Text.ends_with("\n\n"))
            entry.Text.pop_back();
    return entries;
}

const std::vector<ChangelogEntry>& Changelog()
{
    // Parsed on the first call only; the language initialises a static local once, even when first
    // calls run concurrently.
    static const std::vector<ChangelogEntry> entries = ParseChangelog(ChangelogText());
    return entries;
}

std::vector<ChangelogEntry> ChangesBetween(const FileVersion& from, const FileVersion& to)
{
    std::vector<ChangelogEntry> between;
    std::copy_if(Changelog().begin(), Changelog().end(), std::back_inserter(between),
                 [&](const ChangelogEntry& entry) { return from < entry.Version && !(to < entry.Version); });
    return between;
}

std::vector<ChangeGroup> GroupsOf(std::string_view text)
{
    std::vector<ChangeGroup> groups;
    while (!text.empty()) {
        // std::min turns npos into the text's size, so a last line without a line end is still
        // read and text empties.
        const size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        while (!line.empty() && line.front() == ' ')
            line.remove_prefix(1);
        // A link's target, "[1.0.0]: https://...", is for the Markdown alone.
        if (line.starts_with('[') && line.find("]: ") != std::string_view::npos)
            continue;
        if (line.starts_with(GroupHeading))
            groups.push_back({std::string(line.substr(GroupHeading.size())), {}});
        else if (line.starts_with(ItemMark) || (!line.empty() && (groups.empty() || groups.back().Items.empty()))) {
            // Items before any "### " heading go into a group with an empty title.
            if (groups.empty())
                groups.push_back({"", {}});
            groups.back().Items.emplace_back(line.starts_with(ItemMark) ? line.substr(ItemMark.size()) : line);
        } else if (!line.empty())
            groups.back().Items.back() += " " + std::string(line);
    }
    // Markdown's code marks, which an author reads as plain text.
    for (ChangeGroup& group : groups)
        for (std::string& item : group.Items)
            std::erase(item, '`');
    return groups;
}

std::string ChangesText(const std::vector<ChangelogEntry>& entries)
{
    std::string text;
    for (const ChangelogEntry& entry : entries) {
        if (!text.empty())
            text += "\n";
        // The version's text, then the date in parentheses only when there is one, then a colon.
        // Entries are separated by a blank line.
        text += entry.Version.Text() + (entry.Date.empty() ? std::string() : " (" + entry.Date + ")") + ":\n";
        for (const ChangeGroup& group : GroupsOf(entry.Text)) {
            // An untitled group's items follow the version line directly.
            if (!group.Title.empty())
                text += group.Title + ":\n";
            for (const std::string& item : group.Items)
                text += "- " + item + "\n";
        }
    }
    return text;
}
