#pragma once
// A brother or sister of the current individual.
#include "family/Individuals.h"

#include <QStringList>

namespace familyops {

struct SiblingInput {
    QString individual;   // the individual's name as shown
    QStringList siblings; // the individual's brothers and sisters as shown, the new one last
    QStringList parents;  // the parent list as shown: no lines, or father and mother
};

// Only the individual's own sibling slots: `sibling` after the ones stored. Returns them.
QStringList AddToSiblingList(Store s, const QString& sibling);

// The whole command: the new name (the last line) in the individual's sibling slots; when
// it has no record yet, its record (asked its sex) with the individual and the other
// brothers and sisters as its own and the individual's parents, all as stored, and the new name in the first free child slot
// of each parent and sibling slot of each other brother and sister. False when the name
// already had a record and was only listed.
bool AddSibling(Store s, const SiblingInput& in, const AskSex& askSex);

} // namespace familyops
