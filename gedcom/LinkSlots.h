#pragma once
// Which relations of a GEDCOM file get a slot when a group is limited on both sides (five
// spouses, fifteen brothers and sisters). A relation is stored in the records of both
// persons or of neither: a pair is kept only where both have room, so that no record names
// someone who does not name it back. People are indexes; every list is in the file's order.
#include <utility>
#include <vector>

namespace gedcom {

// Per person, the partners in the order of the person's families (each once). A pair is kept
// when each is among the other's first `limit`; slots still free are then filled in order
// with partners who name each other. The result is per person, in the candidates' order.
std::vector<std::vector<int>> pairPartners(const std::vector<std::vector<int>>& candidates, int limit);

// Brothers and sisters come from groups (families); a person's candidates are the other
// members of the person's groups, group by group, each once. Pairs are taken in the order of
// the persons while both have room, so every kept pair holds a slot on both sides.
struct SiblingGroups {
    std::vector<std::vector<int>> members;                  // per group, in the file's order
    std::vector<std::vector<std::pair<int, int>>> groupsOf; // per person: (group, own index in it)
};

// Per person, the brothers and sisters kept, in the order of the person's candidates.
std::vector<std::vector<int>> pairSiblings(const SiblingGroups& groups, int limit);

} // namespace gedcom
