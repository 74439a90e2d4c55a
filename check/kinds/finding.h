#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "profile_text.h"

// A finding of the check as data, in the shape editors speak: what kind of
// mistake it is (a stable code), where it is (a file, a line and the columns
// it is about), how grave, its words, and its fixes: the one the check is
// sure of, where it is sure what the author meant, and the choices, where
// the author may have meant one of several things.

// Every kind of finding: its name in the code, its stable code, how grave it
// is, what the check says (as the guide quotes it) and what the author does
// about it. A problem makes the plug-in read something other than what the
// author wrote, or show nothing; a note is likely a mistake but may be meant.
// The guide's table of warnings is made from this list, and the page and the
// program both show what to do: so it names neither a button nor a command,
// only what the check offers wherever it runs.
#define VELTRAND_FINDING_CODES(X)                                                                                      \
    X(UnknownKey, "unknown-key", Problem, "`unknown key 'BreakPanel' ... did you mean 'BrakePanel'?`",                 \
      "correct the spelling: an unknown key is ignored")                                                               \
    X(GroupedDigits, "grouped-digits", Problem, "`... reads as 1, not 1,000: write 1000`",                             \
      "write one whole number, without separators")                                                                    \
    X(NumberCutShort, "number-cut-short", Problem,                                                                     \
      "`... reads as 0, not 0.5: write a whole number` or `write one whole number`",                                   \
      "write one whole number, without decimals; the plug-in reads no fractions")                                      \
    X(UnclosedHeader, "unclosed-header", Problem, "`... has no closing ']'`", "write the section line as `[DATA]`")    \
    X(NoSection, "no-section", Problem, "`no [DATA] line stands above ...`", "put a `[DATA]` line above the keys")     \
    X(MisnamedSection, "misnamed-section", Problem, "`section [Data1] is not [DATA]`", "name the section `[DATA]`")    \
    X(OtherSection, "other-section", Problem, "`... stands in section [X]`", "only keys under `[DATA]` are read")      \
    X(RepeatedSection, "repeated-section", Problem, "`a second [DATA] section`",                                       \
      "merge the two: only the first counts")                                                                          \
    X(RepeatedKey, "repeated-key", Problem, "`'PowerPanel' again`", "remove the later line: only the first counts")    \
    X(NoEquals, "no-equals", Problem, "`has no '='`", "write `Key=Value`")                                             \
    X(NoValue, "no-value", Problem, "`has no value`", "write a number after the `=`")                                  \
    X(NoDigits, "no-digits", Problem, "`has no digits: it reads as 0`",                                                \
      "write a number; for a panel key 0 is element 0, not off: write -1 for off")                                     \
    X(OutOfRange, "out-of-range", Problem, "`is too large for the plug-in`", "write a smaller number")                 \
    X(ElementOff, "element-off", Problem, "`lies outside 0 to 255, so the output is off`",                             \
      "use an element from 0 to 255, or -1 for off")                                                                   \
    X(NegativeNotchLag, "negative-notch-lag", Problem, "`NotchLag ... is negative`",                                   \
      "use a delay from 0 to a few thousand")                                                                          \
    X(HugeNotchLag, "huge-notch-lag", Problem, "`NotchLag ... is so large`", "use a delay from 0 to a few thousand")   \
    X(LongNotchLag, "long-notch-lag", Note, "`NotchLag ... keeps a notch from showing for ...`",                       \
      "check the delay's unit: most simulators count milliseconds")                                                    \
    X(UnusedAllow, "unused-allow", Note, "`'; veltrand: allow ...' allows nothing here`",                              \
      "remove the comment, or put it on the line before the finding it is for")                                        \
    X(SharedElement, "shared-element", Note, "`both use element N`",                                                   \
      "give each output its own element, unless you mean the later one to win")                                        \
    X(ByteOrderMark, "byte-order-mark", Problem, "`the file is saved as \"UTF-8 with BOM\"`",                          \
      "save it as \"UTF-8\" or \"ANSI\" (in Notepad: Save as, Encoding)")                                              \
    X(Utf16BigEndian, "utf16-big-endian", Problem, "`UTF-16 big-endian`", "save the file as ANSI or as \"Unicode\"")   \
    X(SystemDiffers, "system-differs", Problem,                                                                        \
      "`Wine reads this file differently from Windows` or `Windows reads this file differently from what this "        \
      "check expected`",                                                                                               \
      "save the file as the warning says, and write each line plainly, as `Key=Value` under `[DATA]`")                 \
    X(LookAlike, "look-alike", Problem, "`this looks like the settings file`", "rename the file as the warning says")  \
    X(SimulatorValue, "simulator-value", Note,                                                                         \
      "`... comes from the simulator's ATS.ini, ...: every vehicle of this simulator shares it`",                      \
      "write the key in the vehicle's own settings file if this vehicle needs a value of its own; else allow it")      \
    X(StrayCopy, "stray-copy", Note, "`this file is not read: ... holds the same values`",                             \
      "keep it aside as a backup, or allow it")                                                                        \
    X(UnmatchedName, "unmatched-name", Problem,                                                                        \
      "`this settings file stands beside the plug-in, but the plug-in is named ...`",                                  \
      "rename the settings file, or the plug-in, so that their names match")                                           \
    X(MisnamedFile, "misnamed-file", Problem, "`the plug-in reads only a settings file whose name ends in .ini`",      \
      "rename the file as the warning says")                                                                           \
    X(NotAFile, "not-a-file", Problem, "`this is a folder, where the settings file belongs`",                          \
      "remove it, or give it another name")                                                                            \
    X(TooLarge, "too-large", Problem, "`far too large for a settings file`", "check that it is the right file")        \
    X(Unreadable, "unreadable", Problem, "`this file cannot be read`",                                                 \
      "close the program that holds it, or copy it anew")                                                              \
    X(DamagedDll, "damaged-dll", Problem, "`this DLL is damaged`", "copy the DLL again from where it came from")       \
    X(UnreadableDll, "unreadable-dll", Problem, "`this DLL cannot be read`",                                           \
      "check the disk, close the program that holds it, or copy the DLL anew: until it is read, nothing is "           \
      "installed beside it, since it may be the plug-in")                                                              \
    X(NotADll, "not-a-dll", Problem, "`this file is named like a DLL, but it is none`",                                \
      "remove it, or give it its real name")                                                                           \
    X(OtherWidth, "other-width", Problem, "`this is the 64-bit DLL`",                                                  \
      "let the check put the 32-bit DLL in its place (the old one is kept as a backup); if your simulator is "         \
      "64-bit, allow it instead. Given the simulator's folder, the check tells the width by the simulator's own "      \
      "programs")                                                                                                      \
    X(NoPlugin, "no-plugin", Note, "`Veltrand is not installed here`",                                                 \
      "install it: the check offers to, for a 32-bit simulator (the usual one) or a 64-bit one")                       \
    X(OlderPlugin, "older-plugin", Note, "`this folder holds Veltrand X; ... comes with Y`",                           \
      "update it: the check offers the update as a fix it is sure of, and keeps the old DLL beside it")

enum class FindingCode {
#define VELTRAND_FINDING_ENUM(name, code, severity, says, todo) name,
    VELTRAND_FINDING_CODES(VELTRAND_FINDING_ENUM)
#undef VELTRAND_FINDING_ENUM
};

enum class Severity { Problem, Note };

// A kind of finding, as the guide and the page name it.
struct FindingKind {
    FindingCode Code;
    Severity Level;
    std::string_view Name;  // "unknown-key"
    std::string_view Says;  // what the check says, as the guide quotes it
    std::string_view ToDo;  // what the author does about it
};

inline constexpr FindingKind FindingKinds[] = {
#define VELTRAND_FINDING_KIND(name, code, severity, says, todo)                                                        \
    {FindingCode::name, Severity::severity, code, says, todo},
    VELTRAND_FINDING_CODES(VELTRAND_FINDING_KIND)
#undef VELTRAND_FINDING_KIND
};

// Where the guide for vehicle authors (README.html in the package) has each
// kind's row in its table of warnings: this prefix, then the kind's code.
constexpr std::string_view GuideAnchorPrefix = "finding-";

// The stable code of a kind: "unknown-key".
std::string_view CodeName(FindingCode code);

// How grave a kind is.
Severity SeverityOf(FindingCode code);

// The word a report gives a severity: "warning" for a problem, "note" for a
// note, as compilers print theirs.
std::string_view SeverityWord(Severity level);

// A fix that edits the lines of a file: the finding's own, or the file In
// names, as shown, where it is another (the plug-in's settings file, for
// the allow comment at its top that quiets a finding about the DLL).
struct TextEditFix {
    std::vector<profile::Edit> Edits;
    std::string In{};  // empty: the finding's file
};

// A fix that gives the finding's file a new name in the same folder: the
// name the plug-in reads, or a backup's name that keeps a stray copy aside
// (a rename like any other, made and undone as one).
struct RenameFix {
    std::string To;
};

// The name the plug-in's DLL is installed under unless the author chooses
// another.
constexpr std::string_view InstalledDllName = "Veltrand.dll";

// What the name of a DLL ends in, in any letter case.
constexpr std::string_view DllExtension = ".dll";

// A fix that puts the release's plug-in in the folder (plugin_install.h):
// installs it where there is none, updates an older one to the release, or
// replaces a copy of the other width by the release's DLL of Bits.
struct PluginFix {
    enum class Kind { Install, Update, Replace };
    Kind What = Kind::Install;
    int Bits = 32;        // the width of the release's DLL it writes: 32 or 64
    std::string DllName;  // Install: the name it writes by default; Update, Replace: the DLL it replaces
};

// A fix, as an editor's code action is: its title in the author's words
// ("write 1000", "rename it Class12.ini") and what it does, which is
// exactly one kind of change. Whether it is sure or a choice is where the
// finding holds it (Finding::Fix or Finding::Choices), and FixesOf tells it.
struct FindingFix {
    std::string Title;
    std::variant<TextEditFix, RenameFix, PluginFix> Does;
};

// A likely mistake, at a line of a file (line 0: the file as a whole).
struct Finding {
    FindingCode Code;
    std::string Path;  // as shown to the author
    size_t Line = 0;
    std::optional<profile::Columns> At;  // the columns it is about, where it is about part of a line
    std::string Text;
    std::optional<FindingFix> Fix;  // only where the check is sure what was meant
    // Where the author may have meant one of several things: a fix for each,
    // which the author chooses between.
    std::vector<FindingFix> Choices{};
    bool Allowed = false;  // a "veltrand: allow" comment in the file says the author means it
    // Where the way out is no correction of a file's text (a DLL of the
    // other width), that way, in words, as the verdict says it.
    std::string WayOut{};

    Severity Level() const { return SeverityOf(Code); }
    // Whether it counts as a problem: a problem the author has not allowed.
    bool IsProblem() const { return !Allowed && Level() == Severity::Problem; }
    bool IsNote() const { return !Allowed && Level() == Severity::Note; }
};

// The file a fix's edits are made in: the one its TextEditFix names, or the
// finding's own.
inline const std::string& EditedPath(const Finding& finding, const TextEditFix& edits)
{
    return edits.In.empty() ? finding.Path : edits.In;
}

// A fix of a finding, with whether the check is sure of it: a sure fix is
// made without asking (by --fix, the page's Fix all and the dropped-folder
// window), a choice only once the author chose it.
struct ListedFix {
    const FindingFix* Fix;
    bool Sure;
};

// The fixes of a finding that may be made, in the order every report lists
// them: the sure fix first, then the choices; none of a finding the author
// allowed, which stays as the author means it. The page names a fix by
// its place here. Every planner, the program and the page ask
// here, and act on each fix by its kind. The sure edits of a settings file
// are made together, not one by one: FixWhole (fixing.h) makes them all, or
// none where they do not settle or would make the file too large, and
// finds them here.
std::vector<ListedFix> FixesOf(const Finding& finding);

// The sure fix among a finding's fixes (FixesOf), or nothing.
const FindingFix* SureFix(const Finding& finding);

// The choices among a finding's fixes (FixesOf), in their order: what
// --choose and the dropped-folder window put to the author, by number.
std::vector<const FindingFix*> ChoicesOf(const Finding& finding);
