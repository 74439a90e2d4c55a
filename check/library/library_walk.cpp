/*
 * Holds the state of a library walk as a flat vector of nodes, one per folder, with the root at
 * index 0 and each subfolder appended after its parent, so a folder's id is always larger than its
 * parent's. The caller drives it: TakeWaiting hands out folders still to be listed, Listed or
 * NotListed records what a listing found, and Checked stores a folder check whenever Listed or
 * Relisted returned true. real_ maps followed real paths to shown ones, so that links into or
 * around folders already met are caught. TreeNow recomputes the finished and copy flags on demand;
 * Lines, ReportOfAll and VehicleFolders read the nodes through it, ordered by each node's key of
 * folder names.
 */
#include "library_walk.h"

#include <algorithm>
#include <functional>
#include <set>

#include "names.h"

LibraryWalk::LibraryWalk(std::string shown, char separator, std::string real, Checker checker)
    : separator_(1, separator), checker_(std::move(checker))
{
    // Trailing slashes and separators are stripped, but one character is always kept: "/" stays
    // "/", and "Trains//" becomes "Trains".
    while (shown.size() > 1 && (shown.back() == '/' || shown.back() == separator))
        shown.pop_back();
    Node root;
    root.Where.Shown = std::move(shown);
    nodes_.push_back(std::move(root));
    // The root's real path seeds real_, so a link that leads anywhere under the root becomes a
    // Link line instead of a second walk.
    if (!real.empty())
        real_.emplace(std::move(real), nodes_.front().Where.Shown);
}

std::vector<LibraryWalk::Folder> LibraryWalk::TakeWaiting()
{
    // Only folders met since the last call can wait: the walk adds folders
    // and never makes one wait again.
    std::vector<Folder> waiting;
    // handedOut_ marks where the previous call stopped, so each call scans only the nodes added
    // since then.
    for (size_t id = handedOut_; id < nodes_.size(); ++id)
        if (nodes_[id].Waiting) {
            nodes_[id].Waiting = false;
            waiting.push_back(nodes_[id].Where);
        }
    handedOut_ = nodes_.size();
    // Shallower folders come first; among folders of equal depth, id order is kept, and within one
    // parent that is name order.
    std::stable_sort(waiting.begin(), waiting.end(),
                     [](const Folder& a, const Folder& b) { return a.Depth < b.Depth; });
    return waiting;
}

namespace {

bool NamesADll(const std::string& name) { return profile::NameEndsWith(name, DllExtension); }

// Where real lies within a folder met before: that folder as shown, with
// the rest of the way to real; nothing where it lies within none.
std::optional<std::string> WithinMet(const std::map<std::string, std::string>& met, const std::string& real,
                                     const std::string& separator)
{
    // The map is ordered by real path, and the first entry that is a prefix ending at a separator
    // boundary wins. For example, met {"/lib": "Lib"} with real "/lib/a/b" and separator "\\"
    // gives "Lib\\a/b", while "/library" does not match, because 'r' follows the prefix.
    for (const auto& [folder, shown] : met) {
        if (real.compare(0, folder.size(), folder) != 0)
            continue;
        if (real.size() == folder.size())
            return shown;
        const char next = real[folder.size()];
        if (next == '/' || next == '\\')
            return shown + separator + real.substr(folder.size() + 1);
        // A met folder that itself ends in a separator, such as "C:\\", matches with the rest
        // appended as it stands.
        if (folder.back() == '/' || folder.back() == '\\')
            return shown + separator + real.substr(folder.size());
    }
    return std::nullopt;
}

// A folder met before that lies within real, as shown; nothing where none
// does. A link there would walk that folder a second time.
std::optional<std::string> HoldsMet(const std::map<std::string, std::string>& met, const std::string& real)
{
    // Both separators are tried because a real path may use either. Every met path that starts
    // with real plus a separator sorts in one run that begins at lower_bound, so checking the
    // first entry is enough: real "/lib" finds a met "/lib/x".
    for (const char separator : {'/', '\\'}) {
        const std::string below = real + separator;
        const auto found = met.lower_bound(below);
        if (found != met.end() && found->first.compare(0, below.size(), below) == 0)
            return found->second;
    }
    return std::nullopt;
}

}  // namespace

bool LibraryWalk::Listed(size_t id, const std::vector<std::string>& files, const std::vector<Subfolder>& folders)
{
    Node& node = nodes_.at(id);
    node.Listed = true;
    node.HoldsFiles = !files.empty();
    // These are copies, because pushing new nodes below may reallocate nodes_ and leave node
    // dangling; nodes_[id] is indexed afresh for the same reason.
    const Folder where = node.Where;
    const std::vector<std::string> key = node.Key;
    // In name order, whatever order the carrier listed them in, so that
    // what is met first, and so walked, is the same in every walk.
    std::vector<size_t> order(folders.size());
    for (size_t index = 0; index < order.size(); ++index)
        order[index] = index;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return folders[a].Name < folders[b].Name; });
    for (const size_t index : order) {
        const Subfolder& sub = folders[index];
        Node below;
        // Id is the index the node takes when pushed; Index is the subfolder's place in the
        // caller's list, not in the sorted order.
        below.Where = {nodes_.size(), id, index, where.Shown + separator_ + sub.Name, where.Depth + 1};
        const size_t belowId = below.Where.Id;
        below.Key = key;
        below.Key.push_back(sub.Name);
        // These defaults suit a folder that gets a line of its own: it is listed and never waits,
        // so it is never handed out.
        below.Waiting = false;
        below.Listed = true;
        // Depth is tested before counting, so folders that are too deep do not use up the
        // MostLibraryFolders limit.
        if (below.Where.Depth > MostLibraryDepth) {
            below.Lines.push_back(UnwalkedFolder(below.Where.Shown, "it lies more than " +
                                                                        std::to_string(MostLibraryDepth) +
                                                                        " folders deep; check it alone"));
        } else if (++met_ > MostLibraryFolders) {
            // Past the limit, only the first extra folder gets a node, carrying the one
            // explanatory line; each later folder is skipped with no node and no id.
            if (met_ != MostLibraryFolders + 1)
                continue;
            below.Lines.push_back(
                UnwalkedFolder(below.Where.Shown, "the library holds more than " + std::to_string(MostLibraryFolders) +
                                                      " folders; this one and those after it are left out"));
        } else if (!sub.Problem.empty()) {
            below.Lines.push_back(UnwalkedFolder(below.Where.Shown, sub.Problem));
        } else if (sub.IsLink && !sub.Leads.empty()) {
            // A link whose target lies within a met folder becomes a Link line, and one whose
            // target holds a met folder becomes NotWalked. Any other link has its target recorded
            // in real_ and is walked like a plain folder.
            if (std::optional<std::string> walked = WithinMet(real_, sub.Leads, separator_))
                below.Lines.push_back(LinkToWalkedFolder(below.Where.Shown, std::move(*walked)));
            else if (std::optional<std::string> held = HoldsMet(real_, sub.Leads))
                below.Lines.push_back(UnwalkedFolder(
                    below.Where.Shown, "it is a link to a folder that holds " + *held +
                                           ", which is checked already; check the folder it leads to alone"));
            else
                real_.emplace(sub.Leads, below.Where.Shown);
            // Only a link that got no line waits, and it stays unlisted until its own listing
            // arrives.
            below.Waiting = below.Lines.empty();
            below.Listed = !below.Waiting;
        } else {
            below.Waiting = true;
            below.Listed = false;
        }
        for (LibraryLine& line : below.Lines)
            line.Folder = belowId;
        nodes_[id].Below.push_back(belowId);
        nodes_.push_back(std::move(below));
    }
    // HoldsFiles is set again in Relisted; its result tells the caller whether a check is due.
    return Relisted(id, files);
}

bool LibraryWalk::Relisted(size_t id, const std::vector<std::string>& files)
{
    Node& node = nodes_.at(id);
    node.HoldsFiles = !files.empty();
    // The root, at depth 0, never gets a check of its own, even when it holds DLLs; only folders
    // below it do.
    node.CheckDue = node.Where.Depth > 0 && std::any_of(files.begin(), files.end(), NamesADll);
    // Earlier lines and the stored check are dropped, so a folder listed again shows nothing of
    // its own until Checked runs for it.
    node.Lines.clear();
    node.Check.reset();
    return node.CheckDue;
}

void LibraryWalk::NotListed(size_t id, std::string problem)
{
    Node& node = nodes_.at(id);
    // Counting as listed with no check due lets TreeNow treat the folder as finished; it gains no
    // subfolders, and its only line is the NotWalked one.
    node.Listed = true;
    node.CheckDue = false;
    node.Lines = {UnwalkedFolder(node.Where.Shown, std::move(problem))};
    node.Lines.front().Folder = id;
}

void LibraryWalk::Checked(size_t id, const FolderCheck& check)
{
    Node& node = nodes_.at(id);
    node.CheckDue = false;
    node.Lines = LibraryLinesOf(check);
    for (LibraryLine& line : node.Lines)
        line.Folder = id;
    // Only checks that found plug-ins are kept, and these alone give ReportOfAll its sections.
    if (!check.Plugins.empty())
        node.Check = check;
}

LibraryWalk::Tree LibraryWalk::TreeNow() const
{
    // Each folder's number is larger than its parent's: one pass from the
    // last settles every folder's below before its parent's.
    Tree tree;
    const size_t count = nodes_.size();
    tree.Finished.assign(count, false);
    tree.CopyAtOrBelow.assign(count, false);
    tree.CopyIn.assign(count, false);
    tree.CopyAbove.assign(count, false);
    // Counts from count - 1 down to 0 without unsigned wraparound. A folder is finished when it is
    // listed, has no check due, and every folder below it is finished.
    for (size_t id = count; id-- > 0;) {
        const Node& node = nodes_[id];
        const bool copy = std::any_of(node.Lines.begin(), node.Lines.end(), std::mem_fn(&LibraryLine::IsCopy));
        bool finished = node.Listed && !node.CheckDue;
        bool below = copy;
        for (const size_t sub : node.Below) {
            finished = finished && tree.Finished[sub];
            below = below || tree.CopyAtOrBelow[sub];
        }
        tree.Finished[id] = finished;
        tree.CopyAtOrBelow[id] = below;
        tree.CopyIn[id] = copy;
    }
    // A forward pass works here because parents precede their children. The root has no parent, so
    // its CopyAbove stays false.
    for (size_t id = 1; id < count; ++id) {
        const size_t parent = *nodes_[id].Where.Parent;
        tree.CopyAbove[id] = tree.CopyIn[parent] || tree.CopyAbove[parent];
    }
    return tree;
}

// The root is finished only once every folder in the tree is listed and has no check pending.
bool LibraryWalk::Done() const { return TreeNow().Finished.front(); }

std::vector<LibraryLine> LibraryWalk::Lines() const
{
    const Tree tree = TreeNow();
    std::set<size_t> vehicleDepths;  // the depths at which vehicle folders with a copy lie
    for (size_t id = 0; id < nodes_.size(); ++id)
        if (tree.CopyIn[id])
            vehicleDepths.insert(nodes_[id].Where.Depth);
    std::vector<std::pair<const std::vector<std::string>*, LibraryLine>> keyed;
    for (size_t id = 0; id < nodes_.size(); ++id) {
        const Node& node = nodes_[id];
        for (const LibraryLine& line : node.Lines)
            keyed.emplace_back(&node.Key, line);
        // A folder of files beside the vehicle folders (its parent holds a
        // copy below it, and vehicle folders lie at its depth), with no copy
        // in it, below it or above it, once it is walked: a vehicle the
        // plug-in is not installed in.
        if (node.Lines.empty() && node.HoldsFiles && node.Where.Parent && tree.Finished[id] &&
            !tree.CopyAtOrBelow[id] && !tree.CopyAbove[id] && tree.CopyAtOrBelow[*node.Where.Parent] &&
            vehicleDepths.contains(node.Where.Depth)) {
            keyed.emplace_back(&node.Key, FolderWithoutPlugin(node.Where.Shown));
            keyed.back().second.Folder = id;
        }
    }
    // Keys compare folder name by folder name, so a folder's lines come before those of its
    // subfolders; the stable sort keeps one folder's several lines in their order.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return *a.first < *b.first; });
    std::vector<LibraryLine> lines;
    lines.reserve(keyed.size());
    for (auto& [key, line] : keyed)
        lines.push_back(std::move(line));
    return lines;
}

Report LibraryWalk::ReportOfAll(TimeUnit unit) const
{
    std::vector<std::pair<std::vector<std::string>, const FolderCheck*>> checks;
    for (const Node& node : nodes_)
        if (node.Check)
            checks.emplace_back(node.Key, &*node.Check);
    std::stable_sort(checks.begin(), checks.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    Report all;
    for (const auto& [key, check] : checks) {
        Report one = ReportOf(*check, unit);
        for (ReportSection& section : one.Sections)
            all.Sections.push_back(std::move(section));
    }
    // Lines is computed once and used for both the printed lines and the summary, so the two
    // always agree.
    const std::vector<LibraryLine> lines = Lines();
    for (const LibraryLine& line : lines)
        all.Library.push_back(LibraryLineText(line, checker_));
    all.Verdict = LibrarySummary(lines, checker_);
    return all;
}

std::vector<std::string> LibraryWalk::VehicleFolders() const
{
    std::vector<std::string> folders;
    // Lines of one folder are adjacent after the key sort, so dropping consecutive repeats is
    // enough; MaybeCopy lines give no vehicle folder.
    for (const LibraryLine& line : Lines())
        if (line.What == LibraryLine::Kind::Copy && (folders.empty() || folders.back() != line.Path))
            folders.push_back(line.Path);
    return folders;
}
