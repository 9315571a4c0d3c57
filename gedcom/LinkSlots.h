#pragma once
// Which relations of a GEDCOM file get a slot when a group is limited on both sides (five
// spouses, fifteen brothers and sisters). A relation is stored in the records of both
// persons or of neither: a pair is kept only where both have room, so that no record names
// someone who does not name it back. People are indexes; every list is in the file's order.
#include <span>
#include <utility>
#include <vector>

namespace gedcom {

// Per person, the people kept, all in one array: a vector per person would cost a million
// small allocations in a large family.
struct Slots {
    std::vector<int> at;
    std::vector<unsigned> start; // person p's are at[start[p] .. start[p + 1])
    std::span<const int> of(int p) const
    {
        return {at.data() + start[static_cast<size_t>(p)], start[static_cast<size_t>(p) + 1] - start[static_cast<size_t>(p)]};
    }
    std::span<const int> operator[](size_t p) const { return of(static_cast<int>(p)); }
    size_t size() const { return start.empty() ? 0 : start.size() - 1; }
};

// Per person, the partners in the order of the person's families (each once). A pair is kept
// when each is among the other's first `limit`; slots still free are then filled in order
// with partners who name each other. The result is per person, in the candidates' order.
Slots pairPartners(const Slots& candidates, int limit);

// Brothers and sisters come from groups (families); a person's candidates are the other
// members of the person's groups, group by group, each once. Pairs are taken in the order of
// the persons while both have room, so every kept pair holds a slot on both sides.
struct SiblingGroups {
    Slots members; // per group, in the file's order
    // Per person: (group, own index in it), the person's in order at entries[start[p] .. start[p + 1]).
    std::vector<std::pair<int, int>> entries;
    std::vector<unsigned> start;
    std::span<const std::pair<int, int>> of(int p) const
    {
        return {entries.data() + start[static_cast<size_t>(p)], start[static_cast<size_t>(p) + 1] - start[static_cast<size_t>(p)]};
    }
    size_t people() const { return start.empty() ? 0 : start.size() - 1; }
};

// Per person, the brothers and sisters kept, in the order of the person's candidates.
Slots pairSiblings(const SiblingGroups& groups, int limit);

} // namespace gedcom
