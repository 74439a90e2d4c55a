/*
 * Turns the checks of vehicle folders into a library's lines, writes each line and a summary as
 * text, and picks the exit status. A line's kind is told by its fields alone: LinksTo set means a
 * link, an empty DllName means a folder not walked, MaybeCopy means a DLL that may be a copy, and
 * anything else is a copy. LibraryLineText and LibrarySummary test these in that order, and
 * LibraryStatus tests the same fields.
 */
#include "library_check.h"

#include <algorithm>

#include "check_report.h"
#include "exit_status.h"
#include "verdict.h"

std::vector<LibraryLine> LibraryLinesOf(const FolderCheck& check)
{
    std::vector<LibraryLine> lines;
    for (const CheckedPlugin& plugin : check.Plugins) {
        LibraryLine line;
        line.Path = check.Here;
        line.DllName = plugin.Name;
        // Without an image, Bits stays 0 and Version stays empty, so the printed line leaves out
        // the width and says "of no version".
        if (plugin.Image) {
            line.Bits = plugin.Image->Bits;
            line.Version = plugin.Image->Version;
        }
        line.Verdict = Verdict(plugin.Settings);
        line.Problems = ProblemCount(plugin.Settings);
        // Older needs both the copy's version and the checker's release, and holds only where the
        // copy is strictly lower: 0.9.0 against 1.0.0 gives true, 1.0.0 against 1.0.0 gives false.
        line.Older = line.Version && check.By.Release && *line.Version < *check.By.Release;
        lines.push_back(std::move(line));
    }
    // Damaged DLLs are reported only where no copy was found: a folder with one copy and one
    // damaged DLL gives just the copy's line.
    if (!check.Plugins.empty())
        return lines;
    // Where no copy was found, a DLL that could not be read for what it is
    // may be one: a copy cut short, or on a disk that fails.
    for (const DllFound& dll : check.Dlls) {
        // A DLL that was read and is not damaged is some other DLL, and it gets no line.
        if (dll.Unreadable.empty() && dll.Image.What != PeImage::Kind::Damaged)
            continue;
        LibraryLine line;
        line.Path = check.Here;
        line.DllName = dll.Name;
        line.MaybeCopy = true;
        line.Problems = 1;
        // Where the DLL could not be read, the reason for that is given; otherwise the image's own
        // problem is given.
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
    line.Path = std::move(path);
    line.Problem = std::move(problem);
    return line;
}

LibraryLine LinkToWalkedFolder(std::string path, std::string walked)
{
    LibraryLine line;
    line.Path = std::move(path);
    line.LinksTo = std::move(walked);
    return line;
}

std::string LibraryLineText(const LibraryLine& line, const Checker& checker)
{
    // A link line and an unwalked line both have an empty DllName, so LinksTo must be tested
    // first.
    if (!line.LinksTo.empty())
        return OnOneLine(line.Path + ": a link to " + line.LinksTo + ", checked there");
    if (line.DllName.empty())
        return OnOneLine(line.Path + ": not checked: " + line.Problem);
    if (line.MaybeCopy)
        return OnOneLine(line.Path + ": " + line.DllName + ": 1 problem: " + line.Verdict);
    std::string text = line.Path + ": " + line.DllName;
    // A Bits of 0 means the width is not known, and the width is then left out.
    if (line.Bits != 0)
        text += ", " + std::to_string(line.Bits) + "-bit";
    text += ", Veltrand " + (line.Version ? line.Version->Text() : std::string("of no version"));
    text += ": " + (line.Problems == 0 ? std::string("no problems") : Counted(line.Problems, "problem"));
    // The note is shown only where the checker still names a release to update to.
    if (line.Older && checker.Release)
        text += "; an update to " + checker.Release->Text() + " awaits";
    return OnOneLine(text);
}

std::string LibrarySummary(const std::vector<LibraryLine>& lines, const Checker& checker)
{
    size_t copies = 0;
    size_t withProblems = 0;
    size_t problems = 0;
    size_t older = 0;
    size_t unwalked = 0;
    size_t maybe = 0;
    for (const LibraryLine& line : lines) {
        // Link lines are skipped, since the folder a link leads to is counted where it is checked.
        if (!line.LinksTo.empty())
            continue;
        if (line.DllName.empty()) {
            ++unwalked;
            continue;
        }
        if (line.MaybeCopy) {
            ++maybe;
            continue;
        }
        ++copies;
        withProblems += line.Problems > 0 ? 1U : 0U;
        problems += line.Problems;
        older += line.Older ? 1U : 0U;
    }
    // With copies, the text goes on with how many copies have problems and the problems summed
    // over all of them.
    std::string text = copies == 0   ? std::string("No copy of Veltrand found here")
                       : copies == 1 ? std::string("1 copy of Veltrand checked")
                                     : std::to_string(copies) + " copies of Veltrand checked";
    if (copies > 0)
        text += withProblems == 0 ? ", none with problems"
                                  : ", " + std::to_string(withProblems) + " with problems (" +
                                        Counted(problems, "problem") + " in all)";
    if (older > 0 && checker.Release)
        text += ", " + std::to_string(older) + " older than " + checker.Release->Text() +
                " (the check of its vehicle folder offers the update)";
    if (maybe > 0)
        text += "; " + Counted(maybe, "DLL") + " damaged or unreadable, which may " +
                (maybe == 1 ? "be a copy" : "be copies");
    if (unwalked > 0)
        text += "; " + std::to_string(unwalked) + (unwalked == 1 ? " folder" : " folders") + " not checked";
    return text + ".";
}

int LibraryStatus(const std::vector<LibraryLine>& lines)
{
    // Where no line names a DLL, neither a copy nor a possible copy was found, and this holds even
    // where some folders could not be walked.
    const bool found =
        std::any_of(lines.begin(), lines.end(), [](const LibraryLine& line) { return !line.DllName.empty(); });
    if (!found)
        return ExitCannotRun;
    const bool trouble = std::any_of(lines.begin(), lines.end(), [](const LibraryLine& line) {
        // Trouble is any unwalked folder (an empty DllName and no link), or any line that counts
        // problems, which includes every possible copy.
        return (line.DllName.empty() && line.LinksTo.empty()) || line.Problems > 0;
    });
    return trouble ? ExitProblems : ExitDone;
}
