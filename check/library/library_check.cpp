/*
 * Turns the check of each vehicle folder into one-line records of five kinds, then renders them as
 * text, as a summary and as an exit status. LibraryLinesOf builds Copy lines from the checked
 * plug-ins and, only when there are none, builds MaybeCopy lines from damaged or unreadable DLLs.
 * The three small builders make the NotWalked, NotInstalled and Link lines that the walk needs.
 * LibraryLineText prints one record, LibrarySummary tallies all of them through LineCounts, and
 * LibraryStatus derives the status from IsCopy and NeedsWork.
 */
#include "library_check.h"

#include <algorithm>
#include <functional>

#include "check_report.h"
#include "check_words.h"
#include "exit_status.h"
#include "finding_words.h"
#include "verdict.h"

bool LibraryLine::NeedsWork() const
{
    // A Copy needs work when it has counted problems, or when it will show nothing even with zero
    // problems. NotInstalled and Link lines never need work, so a vehicle without the plug-in does
    // not by itself change the exit status.
    switch (What) {
    case Kind::Copy: return Problems > 0 || ShowsNothing;
    case Kind::MaybeCopy:
    case Kind::NotWalked: return true;
    case Kind::NotInstalled:
    case Kind::Link: return false;
    }
    // Reached only when What holds a value outside the five enumerators.
    return false;
}

std::vector<LibraryLine> LibraryLinesOf(const FolderCheck& check)
{
    std::vector<LibraryLine> lines;
    for (const CheckedPlugin& plugin : check.Plugins) {
        LibraryLine line;
        line.Path = check.Here;
        line.DllName = plugin.Name;
        // Without an image, Bits stays 0 and Version stays empty; LibraryLineText then leaves out
        // the width and prints "of no version".
        if (plugin.Image) {
            line.Bits = plugin.Image->Bits;
            line.Version = plugin.Image->Version;
        }
        line.Verdict = Verdict(plugin.Settings);
        line.Problems = ProblemsFound(plugin.Settings);
        // The loop runs over every finding, but only the first one that IsProblem is kept, as
        // place and text; the later ones count only in Problems.
        for (const Finding& finding : plugin.Settings.Findings)
            if (finding.IsProblem() && line.FirstProblem.empty())
                line.FirstProblem = PlaceOf(finding) + ": " + finding.Text;
        line.ShowsNothing = plugin.Settings.NothingShown.has_value();
        // LibraryLineText mentions an update only when this is Older and the Checker it is given
        // has a Release.
        line.Against = StandingOf(line.Version, check.By.Release);
        lines.push_back(std::move(line));
    }
    // A single found plug-in suppresses every MaybeCopy line, so a damaged DLL beside a good copy
    // gets no line of its own.
    if (!check.Plugins.empty())
        return lines;
    // Where no copy was found, a DLL that could not be read for what it is
    // may be one: a copy cut short, or on a disk that fails.
    for (const DllFound& dll : check.Dlls) {
        // A DLL is kept when reading it failed (Unreadable is not empty) or when its image is
        // Damaged; any other DLL is skipped.
        if (dll.Unreadable.empty() && dll.Image.What != PeImage::Kind::Damaged)
            continue;
        LibraryLine line;
        line.What = LibraryLine::Kind::MaybeCopy;
        line.Path = check.Here;
        line.DllName = dll.Name;
        // Exactly one problem, which matches the fixed "1 problem" that LibraryLineText prints for
        // this kind.
        line.Problems = 1;
        // When reading failed, that reason is the one given, whatever the image's kind says.
        line.Verdict = dll.Unreadable.empty()
                           ? "it is damaged, perhaps cut short in copying (" + dll.Image.Problem + ")"
                           : "it cannot be read (" + dll.Unreadable + ")";
        line.Verdict += ", so whether it is a copy of Veltrand is not known; copy it anew";
        lines.push_back(std::move(line));
    }
    return lines;
}

LibraryLine UnwalkedFolder(std::string path, std::string problem)
{
    LibraryLine line;
    line.What = LibraryLine::Kind::NotWalked;
    line.Path = std::move(path);
    line.Problem = std::move(problem);
    return line;
}

LibraryLine FolderWithoutPlugin(std::string path)
{
    LibraryLine line;
    line.What = LibraryLine::Kind::NotInstalled;
    line.Path = std::move(path);
    line.Verdict = "Veltrand is not installed here";
    return line;
}

LibraryLine LinkToWalkedFolder(std::string path, std::string walked)
{
    LibraryLine line;
    line.What = LibraryLine::Kind::Link;
    line.Path = std::move(path);
    line.LinksTo = std::move(walked);
    return line;
}

std::string LibraryLineText(const LibraryLine& line, const Checker& checker)
{
    switch (line.What) {
    case LibraryLine::Kind::Link: return OnOneLine(line.Path + ": a link to " + line.LinksTo + ", checked there");
    case LibraryLine::Kind::NotWalked: return OnOneLine(line.Path + ": not checked: " + line.Problem);
    case LibraryLine::Kind::NotInstalled: return OnOneLine(line.Path + ": " + line.Verdict);
    case LibraryLine::Kind::MaybeCopy:
        return OnOneLine(line.Path + ": " + line.DllName + ": 1 problem: " + line.Verdict);
    // Only Copy falls through to the detailed format below; each other kind returns a fixed form.
    case LibraryLine::Kind::Copy: break;
    }
    std::string text = line.Path + ": " + line.DllName;
    if (line.Bits != 0)
        text += ", " + std::to_string(line.Bits) + "-bit";
    text += ", Veltrand " + (line.Version ? line.Version->Text() : std::string("of no version"));
    // With 2 problems and ShowsNothing, this appends the counted problems, then ", and the plug-in
    // will show nothing, the first (" and FirstProblem; with exactly 1 problem, the bracket opens
    // with " (" and leaves out "the first".
    if (line.Problems > 0)
        text += ": " + Counted(line.Problems, "problem") +
                (line.ShowsNothing ? ", and the plug-in will show nothing" : "") +
                (line.Problems == 1 ? " (" : ", the first (") + line.FirstProblem + ")";
    else
        text += line.ShowsNothing ? ": the plug-in will show nothing" : ": no problems";
    if (line.Against == Standing::Older && checker.Release)
        text += "; an update to " + checker.Release->Text() + " awaits";
    return OnOneLine(text);
}

namespace {

// The lines of each kind, as the summary counts them.
struct LineCounts {
    size_t Copies = 0;
    size_t WithProblems = 0;
    size_t Problems = 0;
    size_t ShowNothing = 0;
    size_t Older = 0;
    size_t NotInstalled = 0;
    size_t Unwalked = 0;
    size_t Maybe = 0;
};

// Only Copy lines feed Copies, WithProblems, Problems, ShowNothing and Older. MaybeCopy,
// NotInstalled and NotWalked lines each add one to their own count, and Link lines are not counted
// at all.
LineCounts CountOf(const std::vector<LibraryLine>& lines)
{
    LineCounts counts;
    for (const LibraryLine& line : lines) {
        switch (line.What) {
        case LibraryLine::Kind::Link: break;
        case LibraryLine::Kind::NotWalked: ++counts.Unwalked; break;
        case LibraryLine::Kind::MaybeCopy: ++counts.Maybe; break;
        case LibraryLine::Kind::NotInstalled: ++counts.NotInstalled; break;
        case LibraryLine::Kind::Copy:
            ++counts.Copies;
            // A copy with no problems that will show nothing still counts here, so WithProblems
            // can exceed the number of copies whose Problems is above zero.
            counts.WithProblems += line.NeedsWork() ? 1U : 0U;
            counts.Problems += line.Problems;
            counts.ShowNothing += line.ShowsNothing ? 1U : 0U;
            counts.Older += line.Against == Standing::Older ? 1U : 0U;
            break;
        }
    }
    return counts;
}

}  // namespace

std::string LibrarySummary(const std::vector<LibraryLine>& lines, const Checker& checker)
{
    const LineCounts counts = CountOf(lines);
    std::string text = counts.Copies == 0   ? std::string("No copy of Veltrand found here")
                       : counts.Copies == 1 ? std::string("1 copy of Veltrand checked")
                                            : std::to_string(counts.Copies) + " copies of Veltrand checked";
    // Zero copies gives neither clause, so the text goes straight on to the later clauses.
    if (counts.Copies > 0 && counts.WithProblems == 0)
        text += ", none with problems";
    if (counts.WithProblems > 0) {
        std::vector<std::string> which;
        // Either part can be absent: two copies that only show nothing give "(2 that will show
        // nothing)" with no problem count, and Listed joins two parts with " and ".
        if (counts.Problems > 0)
            which.push_back(Counted(counts.Problems, "problem") + " in all");
        if (counts.ShowNothing > 0)
            which.push_back(std::to_string(counts.ShowNothing) + " that will show nothing");
        text += ", " + std::to_string(counts.WithProblems) + " with problems (" + finding_words::Listed(which) + ")";
    }
    // Like the line text, this needs a release known to the checker; otherwise older copies go
    // unmentioned.
    if (counts.Older > 0 && checker.Release)
        text += ", " + std::to_string(counts.Older) + " older than " + checker.Release->Text();
    if (counts.NotInstalled > 0)
        text += "; " + Counted(counts.NotInstalled, "vehicle folder") + " without it";
    if (counts.Maybe > 0)
        text += "; " + Counted(counts.Maybe, "DLL") + " damaged or unreadable, which may " +
                (counts.Maybe == 1 ? "be a copy" : "be copies");
    if (counts.Unwalked > 0)
        text +=
            "; " + std::to_string(counts.Unwalked) + (counts.Unwalked == 1 ? " folder" : " folders") + " not checked";
    return text + ".";
}

int LibraryStatus(const std::vector<LibraryLine>& lines)
{
    // Without any Copy or MaybeCopy line the status is ExitCannotRun, even when NotWalked lines
    // exist. Otherwise any line that NeedsWork, including a NotWalked or MaybeCopy one, gives
    // ExitProblems.
    const bool found = std::any_of(lines.begin(), lines.end(), std::mem_fn(&LibraryLine::IsCopy));
    if (!found)
        return ExitCannotRun;
    const bool trouble =
        std::any_of(lines.begin(), lines.end(), [](const LibraryLine& line) { return line.NeedsWork(); });
    return trouble ? ExitProblems : ExitDone;
}
