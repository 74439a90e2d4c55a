// The DLL reader against DLLs made here, byte by byte, as a linker lays them
// out: both widths, a version resource or none, and the ways a file can be
// cut short or lie about its sizes. Each must read as what it is, within
// the file, and never read much of it.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pe_image.h"
#include "pe_image_maker.h"
#include "test_support.h"

namespace {

// Reads from the bytes, counting what was asked for.
struct CountingReader {
    const std::string& Bytes;
    uint64_t Read = 0;
    std::optional<std::string> operator()(uint64_t offset, size_t length)
    {
        Read += length;
        return offset < Bytes.size() ? Bytes.substr(static_cast<size_t>(offset), length) : std::string();
    }
};

struct PeCase {
    std::string Name;
    std::string Bytes;
    PeImage::Kind What;
    int Bits = 0;
    std::vector<std::string> Exports;
    std::string Version;  // empty: none
    std::string ProductName;
    std::string Problem;   // part of it
    bool Program = false;  // made as a program: read whole, it is no DLL
};

const std::vector<std::string> TwoNames = {"Elapse", "Load"};

std::vector<PeCase> Cases()
{
    PeParts plugin{32, TwoNames, PeVersion{"Veltrand", 1, 2, 3}};
    PeParts wide = plugin;
    wide.Bits = 64;
    PeParts bare{32, {}, std::nullopt};
    PeParts program = plugin;
    program.Dll = false;
    const std::string good = MakePe(plugin);
    std::vector<PeCase> cases = {
        {"ThirtyTwoBitPlugin", good, PeImage::Kind::Pe, 32, TwoNames, "1.2.3", "Veltrand", ""},
        {"SixtyFourBitPlugin", MakePe(wide), PeImage::Kind::Pe, 64, TwoNames, "1.2.3", "Veltrand", ""},
        {"NoExportsNoVersion", MakePe(bare), PeImage::Kind::Pe, 32, {}, "", "", ""},
        {"Program", MakePe(program), PeImage::Kind::Pe, 32, TwoNames, "1.2.3", "Veltrand", "", true},
        {"TextFile", "[DATA]\r\nPowerPanel=10\r\n", PeImage::Kind::NotPe, 0, {}, "", "", ""},
        {"Empty", "", PeImage::Kind::NotPe, 0, {}, "", "", ""},
        {"DosProgram", "MZ" + std::string(62, '\0'), PeImage::Kind::NotPe, 0, {}, "", "", ""},
        {"OnlyTheMark", "MZ", PeImage::Kind::Damaged, 0, {}, "", "", "the DOS header is cut short"},
        {"CutInItsHeaders", good.substr(0, 0x100), PeImage::Kind::Damaged, 0, {}, "", "", "its headers"},
        {"CutInItsExports", good.substr(0, PeExportsAt + 20), PeImage::Kind::Damaged, 0, {}, "", "", "export"},
        {"CutInItsResources", good.substr(0, PeResourcesAt + 20), PeImage::Kind::Damaged, 0, {}, "", "", "resource"},
    };
    // Headers that lie about their sizes.
    std::string farHeader = good;
    PokeField(farHeader, 0x3C, 0x7FFFFFF0);
    cases.push_back({"PeHeaderFarAway", farHeader, PeImage::Kind::Damaged, 0, {}, "", "", "its PE header"});
    std::string manySections = good;
    PokeField(manySections, PeFileHeaderAt + 2, 0xFFFF, 2);
    cases.push_back({"SixtyFiveThousandSections", manySections, PeImage::Kind::Damaged, 0, {}, "", "", "sections"});
    std::string manyNames = good;
    PokeField(manyNames, PeExportsAt + 24, 0xFFFFFFFF);
    cases.push_back({"FourBillionExports", manyNames, PeImage::Kind::Damaged, 0, {}, "", "", "names"});
    std::string hugeVersion = good;
    PokeField(hugeVersion, PeVersionEntryAt + 4, 0x7FFFFFFF);
    cases.push_back({"HugeVersionResource", hugeVersion, PeImage::Kind::Damaged, 0, {}, "", "", "version resource"});
    std::string loopingResources = good;
    PokeField(loopingResources, PeResourcesAt + 16 + 4, 0x80000000);  // the type table points at itself
    cases.push_back({"ResourceTableThatPointsAtItself",
                     loopingResources,
                     PeImage::Kind::Damaged,
                     0,
                     {},
                     "",
                     "",
                     "nested too deep"});
    std::string nameOutside = good;
    PokeField(nameOutside, PeExportsAt + 40, 0x7FFF0000);  // the first name's address, in no section
    cases.push_back({"ExportedNameOutsideEverySection",
                     nameOutside,
                     PeImage::Kind::Damaged,
                     0,
                     {},
                     "",
                     "",
                     "outside every section"});
    return cases;
}

class PeImageTest : public testing::TestWithParam<PeCase> {};

TEST_P(PeImageTest, ReadsWhatTheFileIsAndNoMore)
{
    const PeCase& c = GetParam();
    CountingReader reader{c.Bytes};
    const PeImage image = ReadPeImage(c.Bytes.size(), std::ref(reader));
    EXPECT_EQ(image.What, c.What) << image.Problem;
    EXPECT_EQ(image.Bits, c.Bits);
    EXPECT_EQ(image.IsDll, c.What == PeImage::Kind::Pe && !c.Program);
    EXPECT_EQ(image.Exports, c.Exports);
    EXPECT_EQ(image.Version ? image.Version->Text() : "", c.Version);
    EXPECT_EQ(image.ProductName, c.ProductName);
    EXPECT_NE(image.Problem.find(c.Problem), std::string::npos) << image.Problem;
    EXPECT_LE(reader.Read, 128u * 1024) << "a DLL is read no further than its headers, exports and version";
}

INSTANTIATE_TEST_SUITE_P(Files, PeImageTest, testing::ValuesIn(Cases()), NamedByCase{});

TEST(PeImage, AReaderWithoutTheBytesYetIsAskedAgainUntilItHasThem)
{
    // As the page reads: each round fetches what the last one asked for.
    const std::string bytes = MakePe({32, TwoNames, PeVersion{"Veltrand", 1, 0, 0}});
    int rounds = 0;
    const PeImage image = ReadInRounds(bytes, 20, rounds);
    EXPECT_EQ(image.What, PeImage::Kind::Pe);
    EXPECT_EQ(image.Exports, TwoNames);
    EXPECT_EQ(image.ProductName, "Veltrand");
    EXPECT_LE(rounds, 5) << "the headers, the exports, the resource tables, the version resource, and done";
}

TEST(FileVersionText, ReadsAndWritesVersions)
{
    EXPECT_EQ(VersionNamed("1.2.3")->Text(), "1.2.3");
    EXPECT_EQ(VersionNamed("1.2.3.4")->Text(), "1.2.3.4");
    EXPECT_FALSE(VersionNamed("1.2"));
    EXPECT_FALSE(VersionNamed("1.2.x"));
    EXPECT_LT(*VersionNamed("0.9.0"), *VersionNamed("1.0.0"));
    EXPECT_LT(*VersionNamed("1.0.9"), *VersionNamed("1.1.0"));
}

}  // namespace
