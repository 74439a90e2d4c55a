/*
 * Builds every sentence the check shows an author. Each function takes the facts of one finding
 * (keys, values, names, line numbers, flags) and returns a finished std::string, choosing its
 * wording by those flags and enums. The short functions near the end give fix titles rather than
 * finding texts. Nothing here keeps state, so the functions may be called in any order. Every
 * message is made by concatenation, and Quoted, DidYouMean, Listed and Write are shared between
 * them.
 */
#include "finding_words.h"

#include <climits>

#include "finding.h"
#include "names.h"
#include "text_encoding.h"

namespace finding_words {
namespace {

// Starts with a space so it follows a sentence directly. It is appended to each text that asks the
// author to rename a file or that tells a name apart.
constexpr std::string_view ExplorerHint = " (in Explorer, turn on View > File name extensions to see whole names)";

// Puts text in single quotes as it stands: a quote inside the text is not escaped.
std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// Turns a view into a std::string, so that a chain of + has a string to build on, since two
// string_views cannot be added.
std::string S(std::string_view text) { return std::string(text); }

}  // namespace

// Returns an empty string when there is no suggestion, so callers can append it unconditionally.
// When there is one, it begins with "; " to join the sentence before it.
std::string DidYouMean(const std::optional<std::string>& meant)
{
    return meant ? "; did you mean " + Quoted(*meant) + "?" : std::string();
}

std::string Utf16BigEndian()
{
    return "the file is saved as UTF-16 big-endian, which Windows does not read: none of it is read; save it as ANSI "
           "or as \"Unicode\" (UTF-16 little-endian)";
}

std::string ByteOrderMark(std::string_view header)
{
    return "the file is saved as \"UTF-8 with BOM\": Windows reads the hidden mark at its start as part of the " +
           S(header) + " line, so it finds no " + S(header) +
           " line and reads none of the keys below it; save it as \"UTF-8\" or \"ANSI\" (in Notepad: Save as, "
           "Encoding)";
}

// For example, line "[DATA" and meant "[DATA]" give "'[DATA' has no closing ']', so the keys below
// it are not read as [DATA] keys; write [DATA]".
std::string UnclosedHeader(std::string_view line, std::string_view meant)
{
    return Quoted(line) + " has no closing ']', so the keys below it are not read as " + S(meant) + " keys; write " +
           S(meant);
}

std::string MisnamedSection(std::string_view name)
{
    return "section [" + S(name) + "] is not [DATA], so none of its keys is read; did you mean [DATA]?";
}

std::string RepeatedSection(size_t firstLine)
{
    return "a second [DATA] section: only the first, on line " + std::to_string(firstLine) +
           ", is read, so none of the keys below is";
}

// Grammatical number follows names.size(): exactly one name gives "stands", "does not read it" and
// "it", and any other count, zero included, gives the plural. dataBelow chooses between telling
// the author to move the keys under an existing [DATA] and telling them to add a [DATA] line.
std::string NoSection(const std::vector<std::string>& names, bool dataBelow)
{
    std::vector<std::string> quoted;
    quoted.reserve(names.size());
    for (const std::string& name : names)
        quoted.push_back(Quoted(name));
    const std::string keys = Listed(quoted);
    const bool one = names.size() == 1;
    const std::string notRead = one ? "does not read it" : "reads none of them";
    if (dataBelow)
        return keys + (one ? " stands" : " stand") + " before any section, so the plug-in " + notRead +
               ": only keys under [DATA] are read; move " + (one ? "it" : "them") + " under [DATA]";
    return "no [DATA] line stands above " + keys + ", so the plug-in " + notRead +
           ": only keys under [DATA] are read; put a [DATA] line above " + (one ? "it" : "them");
}

std::string OtherSection(std::string_view name, std::string_view section, const std::optional<std::string>& meant)
{
    return Quoted(name) + " stands in section [" + S(section) + "]: only keys under [DATA] are read" +
           DidYouMean(meant);
}

// With a suggestion, it offers that one key. Without one, it lists every key through keyList, so
// the author always gets something to pick from.
std::string UnknownKey(std::string_view name, const std::optional<std::string>& meant, std::string_view keyList)
{
    return "unknown key " + Quoted(name) + ": it is not read" +
           (meant ? DidYouMean(meant) : "; the keys are " + S(keyList));
}

std::string RepeatedKey(std::string_view key, size_t firstLine)
{
    return Quoted(key) + " again: only the first, on line " + std::to_string(firstLine) + ", is read";
}

// Used when the text before the missing '=' is a known key, so the message can say what happens to
// that key. LineWithoutEquals covers every other line.
std::string KeyWithoutEquals(std::string_view line, std::string_view key)
{
    return "the line " + Quoted(line) + " has no '=': " + S(key) +
           " keeps the value it had before this file was read (its default, or ATS.ini's), and no later " + S(key) +
           " line is read either";
}

std::string LineWithoutEquals(std::string_view line, const std::optional<std::string>& meant)
{
    return "the line " + Quoted(line) + " has no '=', so it is not read" + DidYouMean(meant);
}

std::string NoValue(std::string_view key)
{
    return S(key) + " has no value: it keeps the value it had before this file was read (its default, or ATS.ini's)";
}

// The panel clause is added because 0 is a real element, so a value with no digits switches an
// output on instead of leaving it off.
std::string NoDigits(std::string_view value, bool panel)
{
    return "the value " + Quoted(value) + " has no digits: it reads as 0" +
           (panel ? ", which turns the output on at element 0" : "");
}

std::string FullWidthDigits(std::string_view key, std::string_view meant)
{
    return S(key) + " is written in full-width digits, which the plug-in does not read: it reads as 0; write " +
           S(meant);
}

// The range printed is the whole int32_t range, -2147483648 to 2147483647. readAs is whatever the
// caller computed.
std::string OutOfRange(std::string_view value, int32_t readAs)
{
    return "the value " + Quoted(value) + " is too large for the plug-in: it reads as " + std::to_string(readAs) +
           "; write a number from " + std::to_string(INT32_MIN) + " to " + std::to_string(INT32_MAX);
}

std::string ElementOff(std::string_view key, int32_t value, std::string_view range)
{
    return S(key) + " " + std::to_string(value) + " lies outside " + S(range) +
           ", so the output is off; -1 is the usual way to say so";
}

std::string NegativeNotchLag(int32_t value)
{
    return "NotchLag " + std::to_string(value) +
           " is negative: a notch shows at once, with no delay; write 0 for no delay";
}

// INT32_MAX - value is the largest clock to which value can still be added within int32_t. For
// example, value 2000000000 gives 147483647. With value 0 or more the subtraction cannot overflow,
// and negative values belong to NegativeNotchLag.
std::string HugeNotchLag(int32_t value)
{
    return "NotchLag " + std::to_string(value) + " is so large that once the simulator's clock passes " +
           std::to_string(INT32_MAX - value) +
           ", every notch shows at once, with no delay; use a delay from 0 to a few thousand";
}

// wait arrives already worded, so this function does no unit conversion.
std::string LongNotchLag(int32_t value, std::string_view wait)
{
    return "NotchLag " + std::to_string(value) + " keeps a notch from showing for " + S(wait) +
           "; if that is what you mean, allow it (the line '; veltrand: allow long-notch-lag' above it)";
}

// Grouped gives "write" plus the meant number, GroupedOrFraction adds the fraction case, Fraction
// asks for a whole number, and any other CutShort asks for one whole number. For example, key
// PowerPanel, readAs 1, written "1,000", Grouped and meant "1000" give "PowerPanel reads as 1, not
// 1,000: write 1000".
std::string NumberCutShort(std::string_view key, int32_t readAs, std::string_view written, CutShort meantAs,
                           std::string_view meant)
{
    const std::string what = meantAs == CutShort::Grouped ? Write(meant)
                             : meantAs == CutShort::GroupedOrFraction
                                 ? Write(meant) + ", or a whole number if you meant a fraction"
                             : meantAs == CutShort::Fraction ? "write a whole number"
                                                             : "write one whole number";
    return S(key) + " reads as " + std::to_string(readAs) + ", not " + S(written) + ": " + what;
}

std::string SharedElement(std::string_view firstKey, std::string_view secondKey, int32_t element,
                          std::string_view shown, std::string_view hidden)
{
    return S(firstKey) + " and " + S(secondKey) + " both use element " + std::to_string(element) + ": it shows the " +
           S(shown) + " number, and the " + S(hidden) + " number is never seen";
}

// When system is "Windows", each key compares what Windows read with what the check expected. For
// any other system, it compares that system with Windows. An absent value reads "not given". For
// example, Wine, PowerPanel, 3 and no Windows value give "PowerPanel is 3 here (on Windows not
// given)". Any mark other than the two named ones falls back to the plain-lines advice.
std::string SystemDiffers(std::string_view system, const std::vector<ReadOtherwise>& differences,
                          profile::ByteOrderMark mark)
{
    const auto reading = [](const std::optional<int32_t>& value) {
        return value ? std::to_string(*value) : std::string("not given");
    };
    std::vector<std::string> keys;
    keys.reserve(differences.size());
    for (const ReadOtherwise& d : differences)
        keys.push_back(S(d.Key) + " is " + reading(d.System) +
                       (system == "Windows" ? " (this check expected " : " here (on Windows ") + reading(d.Windows) +
                       ")");
    const std::string_view fix =
        mark == profile::ByteOrderMark::Utf8
            ? "Windows reads the hidden mark at the start of a file saved as \"UTF-8 with BOM\" as part of its first "
              "line; save it as \"UTF-8\" or \"ANSI\", so that it reads alike everywhere"
        : mark == profile::ByteOrderMark::Utf16BigEndian
            ? "Windows reads nothing of a file saved as UTF-16 big-endian; save it as ANSI or as \"Unicode\" "
              "(UTF-16 little-endian), so that it reads alike everywhere"
            : "write each line plainly, as Key=Value under [DATA], so that it reads alike everywhere";
    if (system == "Windows")
        return "Windows reads this file differently from what this check expected: " + Listed(keys) +
               ". The values here are what Windows reads, and the plug-in runs with them; " + S(fix);
    return S(system) + " reads this file differently from Windows: " + Listed(keys) + ". The values here are " +
           S(system) + "'s, which the plug-in runs with here; " + S(fix);
}

// NoDataLine leaves out the panel advice, because the keys are there but unread. EveryOutputOff
// breaks out of the switch, so it shares the closing sentence with any value that no case matches.
std::string NothingShown(NothingShownWhy why, std::string_view panelRange)
{
    const std::string fix = "give PowerPanel, BrakePanel or ReverserPanel the number of a panel element, from " +
                            S(panelRange) + " (start from examples/Veltrand.ini).";
    switch (why) {
    case NothingShownWhy::NoDataLine:
        return "nothing is read, because there is no [DATA] line above the keys. Put one above them, as the warning "
               "says.";
    case NothingShownWhy::NoSettingsFile:
        return "there is no settings file, and without one every output is off. Put a settings file beside the "
               "plug-in and " +
               fix;
    case NothingShownWhy::AtsGivesNone:
        return "there is no settings file beside the plug-in, and ATS.ini gives no element. Put a settings file "
               "beside the plug-in and " +
               fix;
    case NothingShownWhy::EveryOutputOff: break;
    }
    return "every output is off. In the settings file, " + fix;
}

// folder picks the wording for a directory. Every other entry that is not a plain file gets "no
// plain file".
std::string NotAFile(bool folder)
{
    return std::string(folder ? "this is a folder" : "this is no plain file") +
           ", where the settings file belongs: nothing is read from it, and the plug-in does not replace it; remove "
           "it, or give it another name";
}

std::string TooLarge(std::string_view size)
{
    return "this file is " + S(size) +
           ", far too large for a settings file, which is a few hundred bytes: nothing of it is checked; is it the "
           "right file?";
}

// An empty reason gives the bare sentence, with no trailing colon.
std::string Unreadable(std::string_view why)
{
    return why.empty() ? "this file cannot be read" : "this file cannot be read: " + S(why);
}

// Offers the rename. LookAlikeBesideIt covers the case where the file that is read already exists,
// so renaming would clash with it.
std::string LookAlike(std::string_view settingsName)
{
    return "this looks like the settings file, but the plug-in reads only " + S(settingsName) + ": rename it " +
           S(settingsName) + S(ExplorerHint);
}

// Asks for either name to change. UnmatchedBesideIt covers the case where the file that is read
// already exists.
std::string UnmatchedName(std::string_view moduleName, std::string_view settingsName)
{
    return "this settings file stands beside the plug-in, but the plug-in is named " + S(moduleName) + " and reads " +
           S(settingsName) + ": rename one of the two so that their names match";
}

std::string LookAlikeBesideIt(std::string_view settingsName)
{
    return "this looks like the settings file, but the plug-in reads only " + S(settingsName) +
           ", which stands here too: this file is not read" + S(ExplorerHint);
}

std::string UnmatchedBesideIt(std::string_view moduleName, std::string_view settingsName)
{
    return "this settings file stands beside the plug-in, but the plug-in is named " + S(moduleName) + " and reads " +
           S(settingsName) + ", which stands here too: this file is not read";
}

// ownFile chooses the reason ATS.ini's value is used: the vehicle's file lacks the key, or there
// is no vehicle file at all.
std::string SimulatorValue(std::string_view setting, std::string_view key, std::string_view settingsName, bool ownFile)
{
    return S(setting) + " comes from the simulator's ATS.ini, " +
           (ownFile ? "as " + S(settingsName) + " does not give " + S(key) : "as there is no " + S(settingsName)) +
           ": every vehicle of this simulator shares it; if this vehicle needs its own, write " + S(key) + " in " +
           S(settingsName);
}

std::string StrayCopy(std::string_view settingsName)
{
    return "this file is not read: the plug-in reads " + S(settingsName) +
           ", which holds the same values; keep this one aside, or, if you keep it on purpose, allow it (the line '; "
           "veltrand: allow stray-copy' at the top of " +
           S(settingsName) + ")";
}

// besideIt comes first as a whole lead sentence, followed by the differing values of both files as
// two lists.
std::string StrayValues(std::string_view besideIt, const std::vector<std::string>& its, std::string_view settingsName,
                        const std::vector<std::string>& read)
{
    return S(besideIt) + "; it gives " + Listed(its) + " where " + S(settingsName) + " gives " + Listed(read) +
           ": copy what you mean into " + S(settingsName) + ", then keep this file aside";
}

// An empty meant leaves out the suggested new name, but the sentence still asks for a rename.
std::string MisnamedFile(std::string_view meant)
{
    return "the plug-in reads only a settings file whose name ends in .ini, named like the plug-in (Veltrand.ini "
           "beside Veltrand.dll): rename this one" +
           (meant.empty() ? std::string() : " " + S(meant)) + S(ExplorerHint);
}

std::string DamagedDll(std::string_view problem)
{
    return "this DLL is damaged, perhaps cut short in copying (" + S(problem) +
           "): no simulator can load it; copy it again from where it came from";
}

std::string UnreadableDll(std::string_view why)
{
    return "this DLL cannot be read (" + S(why) +
           "), so the check cannot tell what it is: it may be the plug-in; check the disk, or copy the DLL anew, and "
           "check again";
}

std::string NotADll()
{
    return "this file is named like a DLL, but it is none, whatever its name: no simulator can load it";
}

std::string NoPlugin() { return "Veltrand is not installed here"; }

std::string OlderPlugin(std::string_view version, std::string_view checker, std::string_view checkersVersion)
{
    return "this folder holds Veltrand " + std::string(version) + "; " + std::string(checker) + " comes with " +
           std::string(checkersVersion) + ", whose rules the check below follows";
}

std::string UpdateTo(std::string_view version) { return "update to " + std::string(version); }

// A non-null simulator means the wanted width is taken from the simulator's own programs. Without
// one, the text assumes the usual 32-bit simulator. The trailing name clause appears only when
// profile::SameName does not match name to InstalledDllName. For example, 64, "Veltrand.dll" and
// no simulator give "this is the 64-bit DLL: a 32-bit simulator, the usual kind, does not load it;
// unless your simulator is 64-bit, use the 32-bit Veltrand.dll instead".
std::string OtherWidth(int bits, std::string_view name, int expected, const std::string* simulator)
{
    const std::string width = std::to_string(bits) + "-bit";
    const std::string wanted = std::to_string(expected) + "-bit";
    const std::string renamed =
        profile::SameName(name, InstalledDllName) ? std::string() : ", under the name " + S(name);
    if (simulator != nullptr)
        return "this is the " + width + " DLL, and the simulator's programs in " + S(*simulator) + " are " + wanted +
               ": it does not load it; use the " + wanted + " Veltrand.dll instead" + renamed;
    return "this is the " + width +
           " DLL: a 32-bit simulator, the usual kind, does not load it; unless your simulator is " + width +
           ", use the 32-bit Veltrand.dll instead" + renamed;
}

// known drops the option to allow the DLL, since the wanted width is then settled.
std::string OtherWidthWayOut(int bits, int expected, std::string_view path, bool known)
{
    return "put the " + std::to_string(expected) + "-bit Veltrand DLL in the place of " + S(path) +
           (known ? std::string() : ", or, if your simulator is " + std::to_string(bits) + "-bit, allow it");
}

// A fix title. NumberCutShort also uses it for its Grouped wordings.
std::string Write(std::string_view text) { return "write " + S(text); }

std::string RenameIt(std::string_view name) { return "rename it " + S(name); }

std::string AllowIt() { return "allow it"; }

std::string KeepAside(std::string_view backup) { return "keep it aside as " + S(backup); }

// Names both widths and the backup, so the title says what is replaced and where the old DLL goes.
std::string PutInItsPlace(int bits, int oldBits, std::string_view backup)
{
    return "put the " + std::to_string(bits) + "-bit Veltrand DLL here under the same name, keeping the " +
           std::to_string(oldBits) + "-bit one as " + S(backup);
}

// An unknown code is reported first, whatever reach is. Otherwise reach picks the reason: the next
// line, the simulator's ATS.ini, or, for any other reach, the whole file. For example, code
// "long-notch-lag", known and Line give "'; veltrand: allow long-notch-lag' allows nothing here:
// no such finding stands on the line after it; …".
std::string UnusedAllow(std::string_view code, bool known, UnusedAllowReach reach)
{
    std::string why = !known                            ? S(code) + " is no code of the check"
                      : reach == UnusedAllowReach::Line ? "no such finding stands on the line after it"
                      : reach == UnusedAllowReach::SimulatorsFile
                          ? "at the top of the simulator's ATS.ini it speaks for ATS.ini alone, which has no such "
                            "finding; put it at the top of the vehicle's own settings file"
                          : "no such finding stands in this file";
    return "'; veltrand: allow " + S(code) + "' allows nothing here: " + why +
           "; remove the comment, or put it on the line before the finding it is for";
}

// Fix titles for the encoding and section findings, worded as actions the author can choose.
std::string RemoveByteOrderMark() { return "save it as UTF-8 without BOM"; }

std::string NameItData() { return "name it [DATA]"; }

std::string PutDataAbove() { return "put a [DATA] line above the keys"; }

}  // namespace finding_words
