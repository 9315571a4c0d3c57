#pragma once
// How a family file's records become GEDCOM families. The file keeps every relation by
// name on both persons; GEDCOM keeps families (FAM) that persons point to. The plan
// makes a family for every couple and for every set of children with their recorded
// parents, and puts brothers and sisters the parents do not already join (those
// without recorded parents, half brothers and sisters) into families of children only.
#include "gedcom/FamilyRows.h"

#include <vector>

namespace gedcom {

struct PlannedFamily {
    int husband = -1, wife = -1; // indexes into ExportPlan::people
    bool couple = false;         // the two are each other's spouses (not only parents of a child)
    DateCell start, end;
    std::vector<int> children;
};

struct ExportPlan {
    std::vector<PersonRow> people; // the records, then a bare person for each name no record has
    int namesWithoutRecord = 0;
    std::vector<PlannedFamily> families;
    std::vector<std::vector<int>> childOf;   // per person: families, the birth family first
    std::vector<std::vector<int>> partnerIn; // per person: families, in the order of the spouses
};

ExportPlan planExport(std::vector<PersonRow> rows);

} // namespace gedcom
