// The walk of a library, carried out over folders made in memory: its lines
// come in its own order whatever order the carrier answers in, a folder
// without the plug-in is listed only beside vehicle folders and only once
// it is walked whole, and links and depth end where they must.

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "entry_point_list.h"
#include "folder_in_memory.h"
#include "library_walk.h"
#include "pe_image_maker.h"

namespace {

std::string VeltrandDll()
{
    PeParts parts;
    parts.Exports.assign(std::begin(EntryPointNames), std::end(EntryPointNames));
    parts.Version = PeVersion{"Veltrand", 1, 0, 0};
    return MakePe(parts);
}

const std::string Settings = "[DATA]\r\nPowerPanel=10\r\nBrakePanel=11\r\n";

// A library in memory: each file's bytes by its path below the library
// ("Trains/Class 12/Class12.dll"); a path ending in '/' is an empty folder;
// links, by their path, to the folder they lead to, as the carrier resolves
// them ("/elsewhere" outside the library).
struct MadeLibrary {
    std::map<std::string, std::string> Files;
    std::map<std::string, std::string> Links{};

    // The files and subfolders right in folder ("" for the library's own).
    void List(const std::string& folder, std::vector<std::string>& files,
              std::vector<LibraryWalk::Subfolder>& folders) const
    {
        const std::string prefix = folder.empty() ? std::string() : folder + "/";
        std::vector<std::string> seen;
        for (const auto& [path, bytes] : Files) {
            if (path.compare(0, prefix.size(), prefix) != 0 || path.size() == prefix.size())
                continue;
            const std::string rest = path.substr(prefix.size());
            const size_t slash = rest.find('/');
            if (slash == std::string::npos) {
                files.push_back(rest);
            } else if (std::find(seen.begin(), seen.end(), rest.substr(0, slash)) == seen.end()) {
                seen.push_back(rest.substr(0, slash));
                folders.push_back({rest.substr(0, slash)});
            }
        }
        for (const auto& [path, leads] : Links)
            if (path.compare(0, prefix.size(), prefix) == 0 && path.find('/', prefix.size()) == std::string::npos)
                folders.push_back({path.substr(prefix.size()), true, leads});
    }

    // A folder's files with their bytes, for its check.
    MadeFolder Folder(const std::string& folder, const std::string& shown) const
    {
        MadeFolder made{shown, {}, true};
        for (const auto& [path, bytes] : Files)
            if (path.compare(0, folder.size() + 1, folder + "/") == 0 &&
                path.find('/', folder.size() + 1) == std::string::npos && path.back() != '/')
                made.Entries.push_back({path.substr(folder.size() + 1), bytes});
        return made;
    }
};

// How the carrier answers: each folder as it is handed out, or the last
// handed out first.
enum class Order { AsHandedOut, LastFirst };

// Carries the walk out over the library, in the order given.
class Carrier {
public:
    Carrier(LibraryWalk& walk, const MadeLibrary& library, Order order) : walk_(walk), library_(library), order_(order)
    {
    }

    // Lists and checks folders until the walk is done, or most are listed.
    void Run(size_t most = SIZE_MAX)
    {
        for (size_t listed = 0; listed < most; ++listed) {
            for (LibraryWalk::Folder& folder : walk_.TakeWaiting())
                waiting_.push_back(std::move(folder));
            if (waiting_.empty())
                return;
            const LibraryWalk::Folder folder = order_ == Order::AsHandedOut ? waiting_.front() : waiting_.back();
            order_ == Order::AsHandedOut ? waiting_.pop_front() : waiting_.pop_back();
            ListAndCheck(folder);
        }
    }

private:
    void ListAndCheck(const LibraryWalk::Folder& folder)
    {
        if (folder.Parent)
            paths_[folder.Id] = below_.at(*folder.Parent).at(folder.Index);
        const std::string path = paths_[folder.Id];
        const std::string prefix = path.empty() ? std::string() : path + "/";
        std::vector<std::string> files;
        std::vector<LibraryWalk::Subfolder> folders;
        library_.List(path, files, folders);
        for (const LibraryWalk::Subfolder& sub : folders)
            below_[folder.Id].push_back(sub.IsLink ? library_.Links.at(prefix + sub.Name) : prefix + sub.Name);
        if (walk_.Listed(folder.Id, files, folders)) {
            const MadeFolder made = library_.Folder(path, folder.Shown);
            walk_.Checked(folder.Id, CheckVehicleFolder(made.AtHand(), nullptr, TestChecker()));
        }
    }

    LibraryWalk& walk_;
    const MadeLibrary& library_;
    Order order_;
    std::deque<LibraryWalk::Folder> waiting_;
    std::map<size_t, std::string> paths_{{0, ""}};
    std::map<size_t, std::vector<std::string>> below_;
};

std::vector<std::string> Texts(const LibraryWalk& walk)
{
    std::vector<std::string> texts;
    for (const LibraryLine& line : walk.Lines())
        texts.push_back(LibraryLineText(line, walk.By()));
    return texts;
}

const MadeLibrary Vehicles{{
    {"Maker A/Class 1/Class1.dll", VeltrandDll()},
    {"Maker A/Class 1/Class1.ini", Settings},
    {"Maker A/Class 1/Sounds/horn.wav", "RIFF"},
    {"Maker A/Class 2/train.cfg", "a vehicle without the plug-in"},
    {"Maker A/Class 2/Panel/panel.png", "a picture"},
    {"Maker A/Empty/", ""},
    {"Maker B/Deep/Down/Class 3/Veltrand.dll", VeltrandDll()},
    {"Maker B/Deep/Down/Class 3/Veltrand.ini", "[DATA]\r\nNotchLag=1,000\r\n"},
    {"Maker B/Class 4/train.cfg", "a vehicle without the plug-in"},
    {"Textures/rail.png", "shared by all, beside no vehicle folder"},
}};

const std::vector<std::string> VehicleLines = {
    "Library/Maker A/Class 1: Class1.dll, 32-bit, Veltrand 1.0.0: no problems",
    "Library/Maker A/Class 2: Veltrand is not installed here",
    "Library/Maker B/Class 4: Veltrand is not installed here",
    "Library/Maker B/Deep/Down/Class 3: Veltrand.dll, 32-bit, Veltrand 1.0.0: 1 problem, and the plug-in will show "
    "nothing (Library/Maker B/Deep/Down/Class 3/Veltrand.ini:2: NotchLag reads as 1, not 1,000: write 1000)",
};

class LibraryWalkOrder : public testing::TestWithParam<Order> {};

TEST_P(LibraryWalkOrder, SaysTheSameLinesWhateverOrderTheCarrierAnswersIn)
{
    LibraryWalk walk("Library", '/', {}, TestChecker());
    Carrier(walk, Vehicles, GetParam()).Run();
    EXPECT_TRUE(walk.Done());
    EXPECT_EQ(Texts(walk), VehicleLines);
    EXPECT_EQ(LibrarySummary(walk.Lines(), walk.By()),
              "2 copies of Veltrand checked, 1 with problems (1 problem in all and 1 that will show nothing); 2 "
              "vehicle folders without it.");
    EXPECT_EQ(LibraryStatus(walk.Lines()), 1);
    const Report report = walk.ReportOfAll(TimeUnit::Unnamed);
    EXPECT_EQ(report.Library, VehicleLines);
    EXPECT_EQ(report.Sections.size(), 2U);
}

INSTANTIATE_TEST_SUITE_P(Carriers, LibraryWalkOrder, testing::Values(Order::AsHandedOut, Order::LastFirst));

TEST(LibraryWalk, ListsAFolderWithoutThePluginOnlyOnceItIsWalkedWhole)
{
    // Handed out shallowest first: the library, the two makers, then their
    // folders. Class 2 is listed, but its Panel folder is not yet: it may
    // still hold a copy.
    LibraryWalk walk("Library", '/', {}, TestChecker());
    Carrier carrier(walk, Vehicles, Order::AsHandedOut);
    carrier.Run(7);
    const std::vector<std::string> texts = Texts(walk);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), VehicleLines[1]), 0);
    EXPECT_FALSE(walk.Done());
    carrier.Run();
    EXPECT_EQ(Texts(walk), VehicleLines);
}

TEST(LibraryWalk, ChecksALinkedFolderOnceAndEndsALoop)
{
    // The carrier gives each link's folder by its real path: one back to
    // the library, one out of it that leads back into itself.
    LibraryWalk plain("Library", '/', "/library", TestChecker());
    ASSERT_EQ(plain.TakeWaiting().size(), 1U);
    plain.Listed(0, {}, {{"Loop", true, "/library"}, {"Out", true, "/elsewhere"}});
    const std::vector<LibraryWalk::Folder> next = plain.TakeWaiting();
    ASSERT_EQ(next.size(), 1U);
    EXPECT_EQ(next.front().Shown, "Library/Out");
    plain.Listed(next.front().Id, {}, {{"Back", true, "/elsewhere"}});
    EXPECT_TRUE(plain.TakeWaiting().empty());
    EXPECT_TRUE(plain.Done());
    const std::vector<std::string> expected = {"Library/Loop: a link to Library, checked there",
                                               "Library/Out/Back: a link to Library/Out, checked there"};
    EXPECT_EQ(Texts(plain), expected);
}

TEST(LibraryWalk, SaysAFolderTooDeepAndGoesNoFurther)
{
    MadeLibrary deep;
    std::string path = "Deep";
    for (size_t depth = 1; depth <= MostLibraryDepth + 1; ++depth)
        path += "/d";
    deep.Files[path + "/Veltrand.dll"] = VeltrandDll();
    deep.Files["Near/Veltrand.dll"] = VeltrandDll();
    LibraryWalk walk("Library", '/', {}, TestChecker());
    Carrier(walk, deep, Order::AsHandedOut).Run();
    const std::vector<std::string> texts = Texts(walk);
    ASSERT_EQ(texts.size(), 2U);
    EXPECT_NE(texts[0].find(": not checked: it lies more than 64 folders deep"), std::string::npos);
    EXPECT_EQ(texts[1], "Library/Near: Veltrand.dll, 32-bit, Veltrand 1.0.0: the plug-in will show nothing");
}

TEST(LibraryWalk, AFolderThatCannotBeListedHarmsNothingElse)
{
    LibraryWalk walk("Library", '/', {}, TestChecker());
    walk.TakeWaiting();
    walk.Listed(0, {}, {{"Locked"}, {"Open"}});
    const std::vector<LibraryWalk::Folder> next = walk.TakeWaiting();
    ASSERT_EQ(next.size(), 2U);
    walk.NotListed(next[0].Id, "the browser was not allowed to read it");
    walk.Listed(next[1].Id, {"Veltrand.dll"}, {});
    MadeFolder open{"Library/Open", {{"Veltrand.dll", VeltrandDll()}, {"Veltrand.ini", Settings}}, true};
    walk.Checked(next[1].Id, CheckVehicleFolder(open.AtHand(), nullptr, TestChecker()));
    const std::vector<std::string> expected = {"Library/Locked: not checked: the browser was not allowed to read it",
                                               "Library/Open: Veltrand.dll, 32-bit, Veltrand 1.0.0: no problems"};
    EXPECT_EQ(Texts(walk), expected);
    EXPECT_EQ(LibraryStatus(walk.Lines()), 1);
}

}  // namespace
