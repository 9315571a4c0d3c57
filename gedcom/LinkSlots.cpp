#include "gedcom/LinkSlots.h"

#include <algorithm>
#include <cstdint>

namespace gedcom {

std::vector<std::vector<int>> pairPartners(const std::vector<std::vector<int>>& candidates, int limit)
{
    const size_t n = candidates.size();
    const auto cap = static_cast<size_t>(limit);
    // Where b stands among a's partners; -1 when a does not name b. Lists are short.
    auto place = [&](int a, int b) {
        const std::vector<int>& c = candidates[static_cast<size_t>(a)];
        const auto at = std::find(c.begin(), c.end(), b);
        return at == c.end() ? -1 : static_cast<int>(at - c.begin());
    };
    std::vector<std::vector<int>> kept(n); // per person: places in the own list
    auto keep = [&](int a, int ka, int b, int kb) {
        kept[static_cast<size_t>(a)].push_back(ka);
        kept[static_cast<size_t>(b)].push_back(kb);
    };
    auto room = [&](int p) { return kept[static_cast<size_t>(p)].size() < cap; };
    // First the pairs each side ranks among its first: a person's first partners in the
    // file stay in the slots, whoever comes first in the file.
    for (size_t a = 0; a < n; ++a) {
        const std::vector<int>& mine = candidates[a];
        for (size_t k = 0; k < mine.size() && k < cap; ++k) {
            const int b = mine[k];
            if (b <= static_cast<int>(a))
                continue; // each pair once, from its first person
            const int kb = place(b, static_cast<int>(a));
            if (kb >= 0 && static_cast<size_t>(kb) < cap)
                keep(static_cast<int>(a), static_cast<int>(k), b, kb);
        }
    }
    // Then the slots left free, in order, where both still have room.
    for (size_t a = 0; a < n; ++a) {
        const std::vector<int>& mine = candidates[a];
        for (size_t k = 0; k < mine.size() && room(static_cast<int>(a)); ++k) {
            const int b = mine[k];
            const std::vector<int>& have = kept[a];
            if (b == static_cast<int>(a) || !room(b) || std::find(have.begin(), have.end(), static_cast<int>(k)) != have.end())
                continue;
            if (const int kb = place(b, static_cast<int>(a)); kb >= 0)
                keep(static_cast<int>(a), static_cast<int>(k), b, kb);
        }
    }
    std::vector<std::vector<int>> out(n);
    for (size_t a = 0; a < n; ++a) {
        std::sort(kept[a].begin(), kept[a].end());
        for (int k : kept[a])
            out[a].push_back(candidates[a][static_cast<size_t>(k)]);
    }
    return out;
}

std::vector<std::vector<int>> pairSiblings(const SiblingGroups& groups, int limit)
{
    const size_t n = groups.groupsOf.size();
    const auto cap = static_cast<size_t>(limit);
    using Place = std::uint64_t; // group rank in the person's list, then the index in the group
    std::vector<std::vector<std::pair<Place, int>>> kept(n);
    auto full = [&](int p) { return kept[static_cast<size_t>(p)].size() >= cap; };
    auto has = [&](int a, int b) {
        for (const auto& e : kept[static_cast<size_t>(a)])
            if (e.second == b)
                return true;
        return false;
    };
    // Where b first stands among a's candidates.
    auto place = [&](int a, int b) -> Place {
        const auto& mine = groups.groupsOf[static_cast<size_t>(a)];
        const auto& theirs = groups.groupsOf[static_cast<size_t>(b)];
        for (size_t r = 0; r < mine.size(); ++r)
            for (const auto& [group, index] : theirs)
                if (group == mine[r].first)
                    return (Place(r) << 32) | static_cast<std::uint32_t>(index);
        return ~Place(0);
    };
    // Per group, the first member that may still have room: members only ever fill up, so
    // a family of thousands is not walked from its start for every child.
    std::vector<size_t> open(groups.members.size(), 0);
    for (size_t a = 0; a < n; ++a) {
        const int self = static_cast<int>(a);
        const auto& mine = groups.groupsOf[a];
        for (size_t r = 0; r < mine.size() && !full(self); ++r) {
            const auto group = static_cast<size_t>(mine[r].first);
            const std::vector<int>& m = groups.members[group];
            size_t& from = open[group];
            while (from < m.size() && full(m[from]))
                ++from;
            for (size_t j = from; j < m.size() && !full(self); ++j) {
                const int b = m[j];
                if (b == self || full(b) || has(self, b))
                    continue;
                kept[a].emplace_back((Place(r) << 32) | static_cast<std::uint32_t>(j), b);
                kept[static_cast<size_t>(b)].emplace_back(place(b, self), self);
            }
        }
    }
    std::vector<std::vector<int>> out(n);
    for (size_t a = 0; a < n; ++a) {
        std::sort(kept[a].begin(), kept[a].end());
        out[a].reserve(kept[a].size());
        for (const auto& e : kept[a])
            out[a].push_back(e.second);
    }
    return out;
}

} // namespace gedcom
