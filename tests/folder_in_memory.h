#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vehicle_folder.h"

// Folders made in memory for the folder check's tests, read in one go with
// every byte at hand, or round by round as the workbench page reads them,
// each round giving the check only the sizes and bytes it asked for.

// A file, or a subfolder, of a folder made in memory.
struct MadeEntry {
    std::string Name;
    std::string Bytes;
    FolderEntry::Type What = FolderEntry::Type::File;
};

struct MadeFolder {
    std::string Shown;
    std::vector<MadeEntry> Entries;
    bool ListsSizes = false;  // false: the listing leaves the sizes out, as the page's does

    // The folder's listing, without a way to read it.
    FolderView Listing() const
    {
        FolderView view;
        view.Shown = Shown;
        for (const MadeEntry& entry : Entries)
            view.Entries.push_back(
                {entry.Name, ListsSizes ? std::optional<uint64_t>(entry.Bytes.size()) : std::nullopt, entry.What});
        return view;
    }

    // Up to length bytes of an entry's file from offset, as a file on disk
    // reads: fewer at its end.
    std::string BytesOf(size_t entry, uint64_t offset, size_t length) const
    {
        const std::string& bytes = Entries.at(entry).Bytes;
        return bytes.substr(static_cast<size_t>(std::min<uint64_t>(offset, bytes.size())), length);
    }

    // The folder with every byte at hand: its reads and sizes answer at once.
    FolderView AtHand() const
    {
        FolderView view = Listing();
        view.Read = [this](size_t entry, uint64_t offset, size_t length) -> std::optional<std::string> {
            return BytesOf(entry, offset, length);
        };
        view.AskSize = [this](size_t entry) -> std::optional<uint64_t> { return Entries.at(entry).Bytes.size(); };
        return view;
    }

    // Gives held the sizes and byte ranges wanted of this folder.
    void Give(const std::vector<size_t>& sizes, const std::vector<Wanted::Range>& ranges, HeldBytes& held) const
    {
        for (const size_t entry : sizes)
            held.GiveSize(entry, Entries.at(entry).Bytes.size());
        for (const Wanted::Range& range : ranges)
            held.Give(range.Entry, range.Offset, range.Length, BytesOf(range.Entry, range.Offset, range.Length));
    }
};

// Who makes the tests' checks, as their reports name it.
inline Checker TestChecker() { return {"this test", FileVersion{1, 0, 0, 0}}; }

// The check of a vehicle folder, and of the simulator's where given, with
// every byte at hand.
inline FolderCheck CheckAtOnce(const MadeFolder& vehicle, const MadeFolder* simulator)
{
    const FolderView vehicleView = vehicle.AtHand();
    const std::optional<FolderView> simulatorView =
        simulator != nullptr ? std::optional(simulator->AtHand()) : std::nullopt;
    return CheckVehicleFolder(vehicleView, simulatorView ? &*simulatorView : nullptr, TestChecker());
}

// A check made round by round, and what each round asked for, in order (the
// last round's ask is empty where the check finished).
struct CheckedInRounds {
    FolderCheck Check;
    std::vector<Wanted> Asked;
};

// The check of the folders round by round, as the page's folder.js makes
// it: each round checks with what is held, then gives the held bytes what
// that check wanted; at most mostRounds rounds.
inline CheckedInRounds CheckRoundByRound(const MadeFolder& vehicle, const MadeFolder* simulator, int mostRounds)
{
    constexpr auto Vehicle = static_cast<size_t>(FolderRole::Vehicle);
    constexpr auto Simulator = static_cast<size_t>(FolderRole::Simulator);
    const FolderView vehicleListing = vehicle.Listing();
    const std::optional<FolderView> simulatorListing =
        simulator != nullptr ? std::optional(simulator->Listing()) : std::nullopt;
    CheckedInRounds rounds;
    const auto check = [&](const std::array<HeldBytes, FolderRoleCount>& held) {
        const FolderView vehicleView = held[Vehicle].Over(vehicleListing);
        const std::optional<FolderView> simulatorView =
            simulatorListing ? std::optional(held[Simulator].Over(*simulatorListing)) : std::nullopt;
        FolderCheck result = CheckVehicleFolder(vehicleView, simulatorView ? &*simulatorView : nullptr, TestChecker());
        rounds.Asked.push_back(result.Needed);
        return result;
    };
    std::array<HeldBytes, FolderRoleCount> held;
    rounds.Check = check(held);
    for (int round = 1; round < mostRounds && rounds.Check.Result == FolderCheck::Outcome::Incomplete; ++round) {
        const Wanted& wanted = rounds.Check.Needed;
        vehicle.Give(wanted.Sizes[Vehicle], wanted.Ranges[Vehicle], held[Vehicle]);
        if (simulator != nullptr)
            simulator->Give(wanted.Sizes[Simulator], wanted.Ranges[Simulator], held[Simulator]);
        rounds.Check = check(held);
    }
    return rounds;
}
