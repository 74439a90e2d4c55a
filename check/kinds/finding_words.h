#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text_encoding.h"

// The words of every finding, one function per kind, named as the kinds in
// finding.h are: what the check tells the author, and what to do about it.
// The check decides; these only say it.
namespace finding_words {

// "a", "a and b", "a, b and c".
inline std::string Listed(const std::vector<std::string>& items)
{
    std::string list;
    for (size_t i = 0; i < items.size(); ++i)
        list += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
    return list;
}

// "; did you mean 'BrakePanel'?", or nothing.
std::string DidYouMean(const std::optional<std::string>& meant);

std::string Utf16BigEndian();
std::string ByteOrderMark(std::string_view header);
std::string UnclosedHeader(std::string_view line, std::string_view meant);
std::string MisnamedSection(std::string_view name);
std::string RepeatedSection(size_t firstLine);
// names: the keys before any section, as written; dataBelow: a [DATA]
// section stands further down.
std::string NoSection(const std::vector<std::string>& names, bool dataBelow);
std::string OtherSection(std::string_view name, std::string_view section, const std::optional<std::string>& meant);
std::string UnknownKey(std::string_view name, const std::optional<std::string>& meant, std::string_view keyList);
std::string RepeatedKey(std::string_view key, size_t firstLine);
std::string KeyWithoutEquals(std::string_view line, std::string_view key);
std::string LineWithoutEquals(std::string_view line, const std::optional<std::string>& meant);
std::string NoValue(std::string_view key);
std::string NoDigits(std::string_view value, bool panel);
// meant: the value in plain digits
std::string FullWidthDigits(std::string_view key, std::string_view meant);
std::string OutOfRange(std::string_view value, int32_t readAs);
std::string ElementOff(std::string_view key, int32_t value, std::string_view range);
std::string NegativeNotchLag(int32_t value);
std::string HugeNotchLag(int32_t value);
// wait: the delay in words, in the simulator's unit where known
std::string LongNotchLag(int32_t value, std::string_view wait);
// What a number the reader cuts short was meant as: digits in groups of
// three (meant: their plain digits), the same or a fraction, a fraction, or
// anything else.
enum class CutShort { Grouped, GroupedOrFraction, Fraction, Other };
std::string NumberCutShort(std::string_view key, int32_t readAs, std::string_view written, CutShort meantAs,
                           std::string_view meant);
std::string SharedElement(std::string_view firstKey, std::string_view secondKey, int32_t element,
                          std::string_view shown, std::string_view hidden);
// A key the system reads otherwise than the check expects Windows to:
// nothing where a reading finds no value.
struct ReadOtherwise {
    std::string_view Key;
    std::optional<int32_t> System;
    std::optional<int32_t> Windows;
};
// mark: the file's.
std::string SystemDiffers(std::string_view system, const std::vector<ReadOtherwise>& differences,
                          profile::ByteOrderMark mark);

// A value the plug-in takes from the simulator's ATS.ini, which the
// vehicle's own settings file (settingsName; ownFile: it is there) does not
// give (setting: "NotchLag=300").
std::string SimulatorValue(std::string_view setting, std::string_view key, std::string_view settingsName, bool ownFile);

// Why the plug-in will show nothing, and what to do.
enum class NothingShownWhy { NoDataLine, NoSettingsFile, AtsGivesNone, EveryOutputOff };
std::string NothingShown(NothingShownWhy why, std::string_view panelRange);

// code: as the comment names it; known: it is a kind's code.
// Where an allow comment stood that quieted nothing: above a line, at the
// top of a file (speaking for the whole file), or at the top of the
// simulator's ATS.ini (speaking for that file alone).
enum class UnusedAllowReach { Line, File, SimulatorsFile };
std::string UnusedAllow(std::string_view code, bool known, UnusedAllowReach reach);

// Files of a folder.
std::string NotAFile(bool folder);
std::string TooLarge(std::string_view size);
std::string Unreadable(std::string_view why);
std::string LookAlike(std::string_view settingsName);
std::string UnmatchedName(std::string_view moduleName, std::string_view settingsName);
// The same two, where the settings file stands beside them.
std::string LookAlikeBesideIt(std::string_view settingsName);
std::string UnmatchedBesideIt(std::string_view moduleName, std::string_view settingsName);
// A stray settings file beside the one the plug-in reads: the same values,
// or other ones (its: "NotchLag=500"; read: "NotchLag=1000" or "no NotchLag").
std::string StrayCopy(std::string_view settingsName);
std::string StrayValues(std::string_view besideIt, const std::vector<std::string>& its, std::string_view settingsName,
                        const std::vector<std::string>& read);
std::string MisnamedFile(std::string_view meant);
std::string DamagedDll(std::string_view problem);
std::string UnreadableDll(std::string_view why);
std::string NotADll();
// A plug-in of bits where a simulator of another width loads it: of the
// usual 32-bit kind, where the simulator is not known (simulator: nothing),
// or the width of the simulator's own programs, in the folder simulator.
std::string OtherWidth(int bits, std::string_view name, int expected, const std::string* simulator);
// Its way out, as the verdict says it: the DLL of expected put in the place
// of path, or, where the simulator's width is not known (known false), the
// author's allow.
std::string OtherWidthWayOut(int bits, int expected, std::string_view path, bool known);
std::string NoPlugin();
std::string OlderPlugin(std::string_view version, std::string_view checker, std::string_view checkersVersion);
std::string UpdateTo(std::string_view version);

// Fixes' titles.
std::string Write(std::string_view text);
std::string RenameIt(std::string_view name);
std::string RemoveByteOrderMark();
std::string NameItData();
std::string PutDataAbove();
std::string AllowIt();
std::string KeepAside(std::string_view backup);
// The release's DLL of bits put in a DLL's place, the old one kept as backup.
std::string PutInItsPlace(int bits, int oldBits, std::string_view backup);
// The choices of an install where there is no plug-in: for a 32-bit
// simulator, or a 64-bit one.
constexpr std::string_view Install32Title = "install Veltrand here, for a 32-bit simulator (the usual one)";
constexpr std::string_view Install64Title = "install Veltrand here, for a 64-bit simulator";

}  // namespace finding_words
