#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What a Windows DLL says of itself, read from its bytes without loading it:
// its width, the names it exports and its version resource. Only the headers,
// the export table and the version resource are read, each within bounds a
// plug-in never comes near, so a file that lies about its sizes costs no more
// than an honest one.

// Up to length bytes of the file from offset (fewer where the file ends), or
// nothing when they are not at hand yet: a reader that fetches them later
// (the workbench page, from the browser's files) is asked again.
using ReadRange = std::function<std::optional<std::string>(uint64_t offset, size_t length)>;

// A version as the version resource gives it: "1.0.0" (the fourth number
// shown only when it is not 0).
struct FileVersion {
    uint16_t Major = 0;
    uint16_t Minor = 0;
    uint16_t Patch = 0;
    uint16_t Build = 0;

    std::string Text() const;
    bool operator==(const FileVersion&) const = default;
    bool operator<(const FileVersion& other) const;
};

// How a copy's version stands against another's (the release at hand, or
// the checker's own): the one comparison every offer, report and row makes.
// Unknown where either is not known.
enum class Standing { Unknown, Older, Same, Newer };
Standing StandingOf(const std::optional<FileVersion>& copy, const std::optional<FileVersion>& against);

// The version of a text such as "1.2.3"; nothing when it is no version.
std::optional<FileVersion> VersionNamed(const std::string& text);

struct PeImage {
    enum class Kind {
        NotPe,       // no Windows program file at all
        Damaged,     // starts as one, but its headers are cut short or wrong
        Incomplete,  // the reader had not every byte at hand yet
        Pe,
    };
    Kind What = Kind::NotPe;
    std::string Problem;               // Damaged: what is wrong, in words
    int Bits = 0;                      // 32 or 64; 0 for another machine
    bool IsDll = false;                // a library, not a program
    std::vector<std::string> Exports;  // the exported names, in the table's order
    std::optional<FileVersion> Version;
    std::string ProductName;  // from the version resource's strings; empty when there is none
};

// Reads a file of this size through read.
PeImage ReadPeImage(uint64_t size, const ReadRange& read);

// Reads a file held whole.
PeImage ReadPeImage(std::string_view bytes);
