#pragma once
// A GEDCOM family with one partner and no children has no slot in the family file to stand
// in. The import keeps it as one line in the partner's remarks, and the export writes a
// family of the partner alone for each such line, so that it is neither lost nor doubled
// on the way round.
#include <QString>

namespace gedcom {

const QString& loneFamilyLine();
// How many such families a remark stands for.
int loneFamiliesIn(const QString& remark);

} // namespace gedcom
