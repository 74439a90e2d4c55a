// Fuzzes the DLL reader with arbitrary file bytes. Beyond not crashing, it
// must ask only for bytes within the file, no more than a bounded amount in
// all whatever the file claims, and read the same when its reader has the
// bytes only later, round by round, as the workbench page's does.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "../pe_image_maker.h"
#include "pe_image.h"

namespace {

// The most a reading may ask for: the headers, the export table and its
// names, the resource tables and the version resource, each bounded.
constexpr uint64_t MostAskedFor = 2 * 1024 * 1024;
// Rounds enough for any file: the headers, the exports and their names, the
// resource tables, the version resource.
constexpr int MostRounds = 100;

bool Same(const PeImage& a, const PeImage& b)
{
    return a.What == b.What && a.Problem == b.Problem && a.Bits == b.Bits && a.IsDll == b.IsDll &&
           a.Exports == b.Exports && a.Version == b.Version && a.ProductName == b.ProductName;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    uint64_t asked = 0;
    const PeImage direct = ReadPeImage(bytes.size(), [&](uint64_t offset, size_t length) -> std::optional<std::string> {
        if (offset > bytes.size() || length > bytes.size() - offset)
            std::abort();  // outside the file
        asked += length;
        return bytes.substr(static_cast<size_t>(offset), length);
    });
    if (asked > MostAskedFor)
        std::abort();

    int rounds = 0;
    const PeImage later = ReadInRounds(bytes, MostRounds, rounds);
    if (!Same(direct, later))
        std::abort();
    return 0;
}
