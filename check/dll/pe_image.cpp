/*
 * Reads just enough of a Windows PE file to tell its machine width, whether it is a DLL, the names
 * it exports, and the version and product name in its version resource. All reading goes through a
 * Reader that fetches byte ranges with a function the caller gives, which may not have them yet.
 * The first damage or missing range stops the reader, and each step checks Stopped() before going
 * on. ReadPeImage runs Read, sets the image's Kind from the reader's outcome and discards
 * half-read fields when reading stopped. FileVersion, StandingOf and VersionNamed compare, print
 * and parse four-part versions.
 */
#include "pe_image.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <tuple>

namespace {

// The parts of a PE file that are read, with where their fields stand.
constexpr size_t DosHeaderSize = 64;
// The DOS header's field at this offset holds the file offset of the "PE\0\0" signature.
constexpr size_t PeOffsetField = 0x3C;
constexpr size_t SignatureSize = 4;  // "PE\0\0"
constexpr size_t FileHeaderSize = 20;
constexpr size_t MachineField = 0;
constexpr size_t SectionCountField = 2;
constexpr size_t OptionalHeaderSizeField = 16;
constexpr size_t CharacteristicsField = 18;
constexpr uint16_t DllFlag = 0x2000;
constexpr uint16_t MachineI386 = 0x014C;
constexpr uint16_t MachineAmd64 = 0x8664;
constexpr uint16_t Pe32Magic = 0x10B;
constexpr uint16_t Pe32PlusMagic = 0x20B;
// The data directory count sits at 92 in a PE32 optional header and at 108 in PE32+, whose wider
// fields push it on; the directories start right after the count.
constexpr size_t Pe32DirectoryCountField = 92;
constexpr size_t Pe32PlusDirectoryCountField = 108;
constexpr size_t DirectorySize = 8;
constexpr size_t ExportDirectory = 0;
constexpr size_t ResourceDirectory = 2;
constexpr size_t SectionHeaderSize = 40;
constexpr size_t SectionVirtualSizeField = 8;
constexpr size_t SectionAddressField = 12;
constexpr size_t SectionRawSizeField = 16;
constexpr size_t SectionRawOffsetField = 20;
constexpr size_t ExportTableSize = 40;
constexpr size_t ExportNameCountField = 24;
constexpr size_t ExportNamesField = 32;
constexpr size_t ResourceTableSize = 16;
constexpr size_t ResourceNamedCountField = 12;
constexpr size_t ResourceIdCountField = 14;
constexpr size_t ResourceEntrySize = 8;
// An entry offset with this bit set points to another table; without it, the offset points to a
// data entry.
constexpr uint32_t ResourceSubdirectoryFlag = 0x80000000;
constexpr uint32_t VersionResourceType = 16;
constexpr uint32_t FixedFileInfoSignature = 0xFEEF04BD;
constexpr size_t FixedFileInfoSize = 52;
constexpr size_t FileVersionHighField = 8;
constexpr size_t FileVersionLowField = 12;

// What no plug-in comes near: beyond these a file is read no further.
constexpr uint32_t MostPeHeaderOffset = 1 << 20;
constexpr size_t MostOptionalHeaderSize = 1024;
constexpr size_t MostSections = 96;  // as many as Windows loads
constexpr size_t MostExportNames = 4096;
constexpr size_t MostNameLength = 256;
constexpr size_t MostExportBlock = size_t{64} * 1024;
constexpr size_t MostResourceEntries = 64;
constexpr size_t MostVersionSize = size_t{64} * 1024;
constexpr int MostResourceDepth = 3;  // type, name, language
// Read at once: where a linker puts every header, and the resource tables.
constexpr size_t HeadersBlock = 4096;
constexpr size_t ResourceTablesBlock = 4096;

// Little-endian, so the byte at "at" is the lowest: bytes 01 02 03 04 give 0x04030201. Bytes past
// the end of the string read as zero, so a short buffer gives a partial value and never reads out
// of range.
uint32_t Field(const std::string& bytes, size_t at, size_t width)
{
    uint32_t value = 0;
    for (size_t i = 0; i < width && at + i < bytes.size(); ++i)
        value |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return value;
}

struct Section {
    uint32_t Address;
    // How far the section reaches in memory: the larger of its virtual size and its raw size.
    uint32_t Extent;
    uint32_t RawOffset;
    uint32_t RawSize;
};

// Reads the file for the DLL reader. Where the file is not what it claims,
// or bytes are not at hand yet, it says so once and every later read gives
// nothing: the reading then ends at its next look at Stopped().
class Reader {
public:
    Reader(uint64_t size, const ReadRange& read) : size_(size), read_(read) {}

    // Exactly length bytes at offset, within the file: from a block read
    // before where it holds them. Bytes not at hand yet are asked for, and
    // reading may go on to ask for more before it stops.
    std::string Bytes(uint64_t offset, size_t length, const char* what)
    {
        if (length == 0 || Broken())
            return {};
        if (offset >= size_)
            return Fail(std::string(what) + " lies beyond the end of the file");
        // Written as a subtraction so that offset + length cannot overflow; offset < size_ holds
        // here.
        if (length > size_ - offset)
            return Fail(std::string(what) + " is cut short");
        // A kept block serves the read only if it holds all of it: a block of 4096 bytes at 0
        // serves 24 bytes at 64, but not 10 bytes at 4090.
        for (const auto& [at, block] : blocks_)
            if (offset >= at && offset - at <= block.size() && length <= block.size() - (offset - at))
                return block.substr(static_cast<size_t>(offset - at), length);
        std::optional<std::string> bytes = read_(offset, length);
        // No value from read_ means the bytes are not at hand yet. The reader waits rather than
        // fails, and later reads still go to read_, so more requests can be gathered before
        // reading stops.
        if (!bytes) {
            waiting_ = true;
            return {};
        }
        // A range function that returns fewer bytes than asked for counts as a file cut short.
        if (bytes->size() != length)
            return Fail(std::string(what) + " is cut short");
        return std::move(*bytes);
    }

    // Up to length bytes at offset, as many as the file holds.
    std::string Some(uint64_t offset, size_t length, const char* what)
    {
        if (offset >= size_)
            return Fail(std::string(what) + " lies beyond the end of the file");
        // The length is clamped to the bytes left: 256 asked for 100 bytes before the end reads
        // 100.
        return Bytes(offset, static_cast<size_t>(std::min<uint64_t>(length, size_ - offset)), what);
    }

    // Reads a block at once, for the reads within it that follow: one read
    // where a reader that fetches later would need one round for each.
    void Keep(uint64_t offset, size_t length, const char* what)
    {
        std::string block = Some(offset, length, what);
        // A block is kept only when the reader has neither broken nor started waiting, so every
        // kept block holds real bytes.
        if (!Stopped())
            blocks_.emplace_back(offset, std::move(block));
    }

    // Where an address of the loaded image stands in the file.
    std::optional<uint64_t> At(uint32_t address, const char* what)
    {
        // The address must lie within both the section's extent and its raw data, so an address in
        // space with no bytes in the file fails. For example, in a section at 0x1000 with raw size
        // 0x200, address 0x1080 maps to RawOffset + 0x80.
        for (const Section& section : sections_)
            if (address >= section.Address && address - section.Address < section.Extent &&
                address - section.Address < section.RawSize)
                return uint64_t{section.RawOffset} + (address - section.Address);
        Fail(std::string(what) + " lies outside every section");
        return std::nullopt;
    }

    // The file is no Windows program file at all.
    void NotPe() { stop_ = PeImage::Kind::NotPe; }

    // The file is not what it claims.
    std::string Fail(std::string problem)
    {
        // Only the first problem is kept; later failures leave it unchanged.
        if (!Broken()) {
            stop_ = PeImage::Kind::Damaged;
            problem_ = std::move(problem);
        }
        return {};
    }

    bool Broken() const { return stop_.has_value(); }
    bool Stopped() const { return Broken() || waiting_; }
    // Broken takes precedence over waiting, so a damaged or non-PE file is reported as such even
    // when bytes were also missing.
    PeImage::Kind Outcome() const { return stop_ ? *stop_ : waiting_ ? PeImage::Kind::Incomplete : PeImage::Kind::Pe; }
    const std::string& Problem() const { return problem_; }
    std::vector<Section>& Sections() { return sections_; }

private:
    uint64_t size_;
    const ReadRange& read_;
    std::vector<Section> sections_;
    std::vector<std::pair<uint64_t, std::string>> blocks_;
    std::optional<PeImage::Kind> stop_;
    std::string problem_;
    bool waiting_ = false;
};

// A name ending in a zero byte, at most MostNameLength long.
std::string NameAt(Reader& reader, uint64_t offset)
{
    // Returns empty both when reading stopped and when no zero byte appears within MostNameLength
    // bytes; only the second case marks the file damaged.
    const std::string bytes = reader.Some(offset, MostNameLength, "an exported name");
    if (reader.Stopped())
        return {};
    const size_t end = bytes.find('\0');
    if (end == std::string::npos)
        return reader.Fail("an exported name has no end");
    return bytes.substr(0, end);
}

std::vector<std::string> ExportedNames(Reader& reader, uint32_t address, uint32_t size)
{
    const std::optional<uint64_t> table = reader.At(address, "the export table");
    if (!table)
        return {};
    // The table and, in every DLL a linker makes, the names after it: read
    // as one block, each name outside it on its own.
    const std::string block =
        reader.Some(*table, std::clamp<size_t>(size, ExportTableSize, MostExportBlock), "the export table");
    if (reader.Stopped())
        return {};
    if (block.size() < ExportTableSize) {
        reader.Fail("the export table is cut short");
        return {};
    }
    const uint32_t count = Field(block, ExportNameCountField, 4);
    // The count is capped before count * 4 bytes of name addresses are reserved and read.
    if (count > MostExportNames) {
        reader.Fail("the export table claims " + std::to_string(count) + " names");
        return {};
    }
    const std::optional<uint64_t> namesAt = reader.At(Field(block, ExportNamesField, 4), "the exported names");
    if (!namesAt)
        return {};
    const std::string addresses = reader.Bytes(*namesAt, size_t{count} * 4, "the exported names");
    if (reader.Stopped())
        return {};
    std::vector<std::string> names;
    names.reserve(count);
    // Every name outside the block is asked for before a reader that has not
    // all of them at hand stops: one round for all of them.
    for (uint32_t i = 0; i < count && !reader.Broken(); ++i) {
        const std::optional<uint64_t> at = reader.At(Field(addresses, size_t{i} * 4, 4), "an exported name");
        if (!at)
            break;
        // A name inside the block is cut from it when its zero byte lies within MostNameLength;
        // otherwise, including a name that runs past the block, it is read on its own.
        if (*at >= *table && *at - *table < block.size()) {
            const auto start = static_cast<size_t>(*at - *table);
            const size_t end = block.find('\0', start);
            if (end != std::string::npos && end - start <= MostNameLength) {
                names.push_back(block.substr(start, end - start));
                continue;
            }
        }
        names.push_back(NameAt(reader, *at));
    }
    return names;
}

// The first entry of a resource directory with this id (any, without one):
// the offset it points to, within the resource section.
std::optional<uint32_t> ResourceEntry(Reader& reader, uint64_t section, uint32_t directory, std::optional<uint32_t> id)
{
    const std::string head = reader.Bytes(section + directory, ResourceTableSize, "a resource table");
    if (reader.Stopped())
        return std::nullopt;
    // Named and id entries are counted together, but only the first MostResourceEntries of them
    // are read, so a matching id beyond those is not found.
    const size_t entries = Field(head, ResourceNamedCountField, 2) + size_t{Field(head, ResourceIdCountField, 2)};
    const std::string table =
        reader.Bytes(section + directory + ResourceTableSize,
                     std::min(entries, MostResourceEntries) * ResourceEntrySize, "a resource table");
    if (reader.Stopped())
        return std::nullopt;
    // Each 8-byte entry holds the name or id, then the offset; when no id is asked for, the first
    // entry is taken.
    for (size_t i = 0; i * ResourceEntrySize < table.size(); ++i) {
        const uint32_t name = Field(table, i * ResourceEntrySize, 4);
        if (!id || name == *id)
            return Field(table, i * ResourceEntrySize + 4, 4);
    }
    return std::nullopt;
}

// The version resource's bytes; nothing when the DLL has none, or when the
// reading stopped.
std::optional<std::string> VersionResource(Reader& reader, uint32_t address, uint32_t tablesSize)
{
    const std::optional<uint64_t> section = reader.At(address, "the resources");
    if (!section)
        return std::nullopt;
    // The resource tables at the section's start are read as one block, so the directory reads
    // below come from it when they fall within it.
    reader.Keep(*section, std::min<size_t>(tablesSize, ResourceTablesBlock), "the resources");
    uint32_t entry = 0;
    std::optional<uint32_t> leaf;
    // The first level picks the version type, and the later levels take their first entry. A
    // subdirectory offset continues the walk and a data entry ends it, so type, then name, then
    // language gives a leaf at depth 2.
    for (int depth = 0; depth < MostResourceDepth && !leaf; ++depth) {
        const std::optional<uint32_t> next =
            ResourceEntry(reader, *section, entry, depth == 0 ? std::optional(VersionResourceType) : std::nullopt);
        if (!next)
            return std::nullopt;
        if ((*next & ResourceSubdirectoryFlag) != 0)
            entry = *next & ~ResourceSubdirectoryFlag;
        else if (depth == 0)
            return reader.Fail("the resources are not laid out as a table"), std::nullopt;
        else
            leaf = *next;
    }
    if (!leaf)
        return reader.Fail("the version resource is nested too deep"), std::nullopt;
    // A data entry holds the data's address in the loaded image, then its size, 4 bytes each.
    const std::string data = reader.Bytes(*section + *leaf, 8, "the version resource");
    if (reader.Stopped())
        return std::nullopt;
    const uint32_t size = Field(data, 4, 4);
    if (size > MostVersionSize)
        return reader.Fail("the version resource claims " + std::to_string(size) + " bytes"), std::nullopt;
    const std::optional<uint64_t> at = reader.At(Field(data, 0, 4), "the version resource");
    if (!at)
        return std::nullopt;
    std::string bytes = reader.Bytes(*at, size, "the version resource");
    if (reader.Stopped())
        return std::nullopt;
    return bytes;
}

// A block of the version resource: a key, a value and children, each part
// starting at a multiple of four bytes.
struct VersionBlock {
    size_t Start = 0;
    size_t End = 0;  // past its last child
    std::u16string Key;
    size_t Value = 0;  // where its value starts
    size_t ValueLength = 0;
    bool Text = false;
    size_t Children = 0;  // where its first child starts
};

// Rounds up to a multiple of four: 5 becomes 8, and 8 stays 8.
constexpr size_t Aligned(size_t at) { return (at + 3) & ~size_t{3}; }

// The block header holds the total length, the value length and the type (1 for text), followed by
// the zero-ended UTF-16 key. Returns nothing when the header or the claimed length runs past end.
std::optional<VersionBlock> BlockAt(const std::string& bytes, size_t at, size_t end)
{
    constexpr size_t HeaderSize = 6;
    if (at + HeaderSize > end)
        return std::nullopt;
    VersionBlock block;
    block.Start = at;
    const size_t length = Field(bytes, at, 2);
    if (length < HeaderSize || at + length > end)
        return std::nullopt;
    block.End = at + length;
    block.Text = Field(bytes, at + 4, 2) == 1;
    size_t i = at + HeaderSize;
    for (; i + 1 < block.End; i += 2) {
        const auto c = static_cast<char16_t>(Field(bytes, i, 2));
        if (c == 0)
            break;
        block.Key += c;
    }
    // The value starts after the key's zero character, aligned. For example, a 15-character key
    // starting at 6 has its zero at 36, so Value is Aligned(38) = 40.
    block.Value = Aligned(i + 2);
    // Text values count their length in 16-bit characters and binary values count it in bytes, so
    // a text length is doubled.
    block.ValueLength = Field(bytes, at + 2, 2) * (block.Text ? size_t{2} : size_t{1});
    // Children start after the aligned value but never past the block's end.
    block.Children = std::min(Aligned(block.Value + block.ValueLength), block.End);
    return block;
}

std::string Narrow(const std::u16string& text)
{
    std::string narrow;
    for (const char16_t c : text)
        narrow += c < 0x80 ? static_cast<char>(c) : '?';
    return narrow;
}

// The children of a block, in order.
std::vector<VersionBlock> ChildrenOf(const std::string& bytes, const VersionBlock& parent)
{
    std::vector<VersionBlock> children;
    for (size_t at = parent.Children; at < parent.End;) {
        const std::optional<VersionBlock> child = BlockAt(bytes, at, parent.End);
        // A malformed child ends the list; the children read before it are kept.
        if (!child)
            break;
        children.push_back(*child);
        at = Aligned(child->End);
    }
    return children;
}

// A text block's value, up to its ending zero.
std::u16string TextValue(const std::string& bytes, const VersionBlock& block)
{
    std::u16string value;
    // Stops at the first zero, at the block's end or at the value's length, whichever comes first.
    for (size_t i = block.Value; i + 1 < block.End && i + 1 < block.Value + block.ValueLength; i += 2) {
        const auto c = static_cast<char16_t>(Field(bytes, i, 2));
        if (c == 0)
            break;
        value += c;
    }
    return value;
}

void ReadVersion(const std::string& bytes, PeImage& image)
{
    const std::optional<VersionBlock> root = BlockAt(bytes, 0, bytes.size());
    if (!root || root->Key != u"VS_VERSION_INFO")
        return;
    // The fixed info is used only when it is long enough, lies within the bytes and carries its
    // signature; otherwise Version stays unset, while the product name may still be read.
    if (root->ValueLength >= FixedFileInfoSize && root->Value + FixedFileInfoSize <= bytes.size() &&
        Field(bytes, root->Value, 4) == FixedFileInfoSignature) {
        const uint32_t high = Field(bytes, root->Value + FileVersionHighField, 4);
        const uint32_t low = Field(bytes, root->Value + FileVersionLowField, 4);
        // Each 32-bit half holds two parts, the high 16 bits first: high 0x00010002 gives major 1
        // and minor 2.
        image.Version = FileVersion{static_cast<uint16_t>(high >> 16), static_cast<uint16_t>(high),
                                    static_cast<uint16_t>(low >> 16), static_cast<uint16_t>(low)};
    }
    // Only the first text ProductName found in any string table is taken; the search returns
    // there.
    for (const VersionBlock& info : ChildrenOf(bytes, *root))
        if (info.Key == u"StringFileInfo")
            for (const VersionBlock& table : ChildrenOf(bytes, info))
                for (const VersionBlock& entry : ChildrenOf(bytes, table))
                    if (entry.Key == u"ProductName" && entry.Text) {
                        image.ProductName = Narrow(TextValue(bytes, entry));
                        return;
                    }
}

void Read(Reader& reader, PeImage& image)
{
    // Keeps the file's first 4096 bytes, so the DOS, PE, optional and section headers below come
    // from one read when they lie within it.
    reader.Keep(0, HeadersBlock, "the headers");
    const std::string dos = reader.Bytes(0, DosHeaderSize, "the DOS header");
    if (reader.Stopped())
        return;
    const uint32_t pe = Field(dos, PeOffsetField, 4);
    // A PE header offset past MostPeHeaderOffset is treated as damage rather than followed.
    if (pe > MostPeHeaderOffset)
        return void(reader.Fail("its PE header is said to lie " + std::to_string(pe) + " bytes in"));
    const std::string file = reader.Bytes(pe, SignatureSize + FileHeaderSize, "the PE header");
    if (reader.Stopped())
        return;
    // A file that starts with MZ but lacks the PE signature is reported as NotPe, not Damaged.
    if (file.compare(0, SignatureSize, std::string("PE\0\0", SignatureSize)) != 0)
        return reader.NotPe();
    const uint32_t machine = Field(file, SignatureSize + MachineField, 2);
    // Bits is 0 for any machine other than i386 and AMD64.
    image.Bits = machine == MachineI386 ? 32 : machine == MachineAmd64 ? 64 : 0;
    image.IsDll = (Field(file, SignatureSize + CharacteristicsField, 2) & DllFlag) != 0;
    const size_t sectionCount = Field(file, SignatureSize + SectionCountField, 2);
    const size_t optionalSize = Field(file, SignatureSize + OptionalHeaderSizeField, 2);
    if (sectionCount > MostSections || optionalSize > MostOptionalHeaderSize)
        return void(reader.Fail("its headers claim " + std::to_string(sectionCount) + " sections and " +
                                std::to_string(optionalSize) + " bytes of optional header"));
    const uint64_t optionalAt = uint64_t{pe} + SignatureSize + FileHeaderSize;
    // The section headers follow the optional header directly, so both are read in one request.
    const std::string optional =
        reader.Bytes(optionalAt, optionalSize + sectionCount * SectionHeaderSize, "its headers");
    if (reader.Stopped())
        return;
    const uint32_t magic = Field(optional, 0, 2);
    if (magic != Pe32Magic && magic != Pe32PlusMagic)
        return void(reader.Fail("its optional header is of no known kind"));
    const size_t countField = magic == Pe32Magic ? Pe32DirectoryCountField : Pe32PlusDirectoryCountField;
    // directories is the offset of the first directory, just past the 4-byte count.
    const size_t directories = countField + 4;
    if (directories > optionalSize)
        return void(reader.Fail("its optional header is cut short"));
    // The claimed count is capped by what fits in the optional header: a PE32 header of 224 bytes
    // holds (224 - 96) / 8 = 16 directories.
    const size_t directoryCount =
        std::min<size_t>(Field(optional, countField, 4), (optionalSize - directories) / DirectorySize);
    for (size_t i = 0; i < sectionCount; ++i) {
        const size_t at = optionalSize + i * SectionHeaderSize;
        reader.Sections().push_back(
            {Field(optional, at + SectionAddressField, 4),
             std::max(Field(optional, at + SectionVirtualSizeField, 4), Field(optional, at + SectionRawSizeField, 4)),
             Field(optional, at + SectionRawOffsetField, 4), Field(optional, at + SectionRawSizeField, 4)});
    }
    // A directory beyond the count reads as address 0, the same as an absent one.
    const auto directory = [&](size_t index) -> std::pair<uint32_t, uint32_t> {
        if (index >= directoryCount)
            return {0, 0};
        const size_t at = directories + index * DirectorySize;
        return {Field(optional, at, 4), Field(optional, at + 4, 4)};
    };
    if (const auto [address, size] = directory(ExportDirectory); address != 0)
        image.Exports = ExportedNames(reader, address, size);
    // The resources are only looked at once the exports have been read without the reader
    // stopping.
    if (reader.Stopped())
        return;
    if (const auto [address, size] = directory(ResourceDirectory); address != 0 && size != 0)
        if (const std::optional<std::string> version = VersionResource(reader, address, size))
            ReadVersion(*version, image);
}

}  // namespace

bool FileVersion::operator<(const FileVersion& other) const
{
    return std::tie(Major, Minor, Patch, Build) < std::tie(other.Major, other.Minor, other.Patch, other.Build);
}

std::string FileVersion::Text() const
{
    std::string text = std::to_string(Major) + "." + std::to_string(Minor) + "." + std::to_string(Patch);
    return Build == 0 ? text : text + "." + std::to_string(Build);
}

Standing StandingOf(const std::optional<FileVersion>& copy, const std::optional<FileVersion>& against)
{
    // Unknown when either side has no version.
    if (!copy || !against)
        return Standing::Unknown;
    if (*copy < *against)
        return Standing::Older;
    return *against < *copy ? Standing::Newer : Standing::Same;
}

std::optional<FileVersion> VersionNamed(const std::string& text)
{
    std::array<uint16_t, 4> parts{};
    size_t part = 0;
    const char* at = text.data();
    const char* end = text.data() + text.size();
    // Reads up to four numbers separated by dots; a number that does not fit in 16 bits makes
    // from_chars fail, and no version results.
    while (at < end && part < parts.size()) {
        const auto [stop, failure] = std::from_chars(at, end, parts[part]);
        if (failure != std::errc{})
            return std::nullopt;
        ++part;
        at = stop;
        // Any character other than a dot after a number ends the parse with no version.
        if (at < end && *at++ != '.')
            return std::nullopt;
    }
    // Fewer than three parts, or text left after the fourth part, gives nothing: "1.2" and
    // "1.2.3.4.5" both fail, while "1.2.3" gives 1.2.3.0.
    if (part < 3 || at != end)
        return std::nullopt;
    return FileVersion{parts[0], parts[1], parts[2], parts[3]};
}

PeImage ReadPeImage(uint64_t size, const ReadRange& read)
{
    PeImage image;
    Reader reader(size, read);
    // A file shorter than 2 bytes or not starting with MZ is NotPe, unless its first bytes were
    // not at hand, which gives Incomplete.
    if (size < 2 || reader.Bytes(0, 2, "the file") != "MZ") {
        image.What = reader.Outcome() == PeImage::Kind::Incomplete ? PeImage::Kind::Incomplete : PeImage::Kind::NotPe;
        return image;
    }
    Read(reader, image);
    // A stopped reading, whether damaged, non-PE or waiting, drops every field read so far but
    // keeps the problem text.
    if (reader.Stopped()) {
        image = PeImage{};
        image.Problem = reader.Problem();
    }
    image.What = reader.Outcome();
    return image;
}

PeImage ReadPeImage(std::string_view bytes)
{
    return ReadPeImage(bytes.size(), [&](uint64_t offset, size_t length) -> std::optional<std::string> {
        // Over an in-memory buffer every range is at hand; a range running past the end comes back
        // shorter than asked, which Bytes treats as cut short.
        return offset >= bytes.size() ? std::string() : std::string(bytes.substr(static_cast<size_t>(offset), length));
    });
}
