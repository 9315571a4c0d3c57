#include "gedcom/LinkSlots.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace gedcom {
namespace {

// While pairs are taken: for every person as many places as the person can ever fill (the
// limit, or fewer when the person has fewer candidates), side by side in one array. Most
// people have two or three brothers and sisters and one spouse: a place for the limit each
// would cost a million people sixty megabytes for places never filled.
struct Block {
    std::vector<unsigned> start; // person p's places at at[start[p] .. start[p + 1])
    std::vector<int> at;
    std::vector<unsigned char> count;
    // `places(p)`: the most person p can be given.
    template <typename Places>
    Block(size_t people, Places places) : count(people, 0)
    {
        start.reserve(people + 1);
        start.push_back(0);
        for (size_t p = 0; p < people; ++p)
            start.push_back(start.back() + static_cast<unsigned>(places(p)));
        at.assign(start.back(), -1);
    }
    int* from(size_t p) { return at.data() + start[p]; }
    std::span<const int> of(size_t p) const { return {at.data() + start[p], count[p]}; }
    void keep(size_t p, int value) { at[start[p] + count[p]++] = value; }
    // The places filled, closed up where they stand.
    Slots compact() &&
    {
        unsigned to = 0;
        for (size_t p = 0; p < count.size(); ++p) {
            const unsigned from = start[p];
            start[p] = to;
            std::copy(at.begin() + from, at.begin() + from + count[p], at.begin() + to);
            to += count[p];
        }
        start.back() = to;
        at.resize(to);
        at.shrink_to_fit();
        Slots out;
        out.at = std::move(at);
        out.start = std::move(start);
        return out;
    }
};

} // namespace

Slots pairPartners(const Slots& candidates, int limit)
{
    const size_t n = candidates.size();
    const auto cap = static_cast<size_t>(limit);
    // Where b stands among a's partners; -1 when a does not name b. Lists are short.
    auto place = [&](int a, int b) {
        const std::span<const int> c = candidates[static_cast<size_t>(a)];
        const auto at = std::find(c.begin(), c.end(), b);
        return at == c.end() ? -1 : static_cast<int>(at - c.begin());
    };
    // First the places in the own list, at the end the people.
    Block kept(n, [&](size_t p) { return std::min(cap, candidates[p].size()); });
    auto held = [&](int p) { return kept.from(static_cast<size_t>(p)); };
    auto keep = [&](int a, int ka, int b, int kb) {
        held(a)[kept.count[static_cast<size_t>(a)]++] = ka;
        held(b)[kept.count[static_cast<size_t>(b)]++] = kb;
    };
    auto room = [&](int p) { return kept.count[static_cast<size_t>(p)] < cap; };
    // First the pairs each side ranks among its first: a person's first partners in the
    // file stay in the slots, whoever comes first in the file.
    for (size_t a = 0; a < n; ++a) {
        const std::span<const int> mine = candidates[a];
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
        const std::span<const int> mine = candidates[a];
        const int self = static_cast<int>(a);
        for (size_t k = 0; k < mine.size() && room(self); ++k) {
            const int b = mine[k];
            const auto from = held(self), to = from + kept.count[a];
            if (b == self || !room(b) || std::find(from, to, static_cast<int>(k)) != to)
                continue;
            if (const int kb = place(b, self); kb >= 0)
                keep(self, static_cast<int>(k), b, kb);
        }
    }
    for (size_t a = 0; a < n; ++a) {
        const auto from = held(static_cast<int>(a)), to = from + kept.count[a];
        std::sort(from, to);
        for (auto it = from; it != to; ++it)
            *it = candidates[a][static_cast<size_t>(*it)];
    }
    return std::move(kept).compact();
}

Slots pairSiblings(const SiblingGroups& groups, int limit)
{
    const size_t n = groups.people();
    const auto cap = static_cast<size_t>(limit);
    // Everyone a person is paired with is another member of one of the person's groups.
    Block kept(n, [&](size_t p) {
        size_t others = 0;
        for (const auto& entry : groups.of(static_cast<int>(p)))
            others += groups.members[static_cast<size_t>(entry.first)].size() - 1;
        return std::min(cap, others);
    });
    auto full = [&](int p) { return kept.count[static_cast<size_t>(p)] >= cap; };
    auto has = [&](int a, int b) {
        const std::span<const int> mine = kept.of(static_cast<size_t>(a));
        return std::find(mine.begin(), mine.end(), b) != mine.end();
    };
    auto keep = [&](int a, int b) { kept.keep(static_cast<size_t>(a), b); };
    // Per group, the first member that may still have room: members only ever fill up, so
    // a family of thousands is not walked from its start for every child.
    std::vector<size_t> open(groups.members.size(), 0);
    for (size_t a = 0; a < n; ++a) {
        const int self = static_cast<int>(a);
        const auto mine = groups.of(self);
        for (size_t r = 0; r < mine.size() && !full(self); ++r) {
            const auto group = static_cast<size_t>(mine[r].first);
            const std::span<const int> m = groups.members[group];
            size_t& from = open[group];
            while (from < m.size() && full(m[from]))
                ++from;
            for (size_t j = from; j < m.size() && !full(self); ++j) {
                const int b = m[j];
                if (b == self || full(b) || has(self, b))
                    continue;
                keep(self, b);
                keep(b, self);
            }
        }
    }
    // Each list in the order of the person's candidates: group by group, as each group has them.
    using Place = std::uint64_t;
    auto place = [&](int a, int b) -> Place {
        const auto mine = groups.of(a);
        const auto theirs = groups.of(b);
        for (size_t r = 0; r < mine.size(); ++r)
            for (const auto& [group, index] : theirs)
                if (group == mine[r].first)
                    return (Place(r) << 32) | static_cast<std::uint32_t>(index);
        return ~Place(0);
    };
    std::vector<std::pair<Place, int>> order;
    for (size_t a = 0; a < n; ++a) {
        if (kept.count[a] < 2)
            continue;
        order.clear();
        for (int b : kept.of(a))
            order.emplace_back(place(static_cast<int>(a), b), b);
        std::sort(order.begin(), order.end());
        for (size_t k = 0; k < order.size(); ++k)
            kept.from(a)[k] = order[k].second;
    }
    return std::move(kept).compact();
}

} // namespace gedcom
