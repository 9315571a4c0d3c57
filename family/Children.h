#pragma once
// A child of the current individual.
#include "family/Individuals.h"

#include <QStringList>

namespace familyops {

struct ChildInput {
    QString individual;    // the individual's name as shown
    QString individualSex; // as shown: "Male", "Female" or anything else
    QStringList children;  // the individual's children as shown, the new one last
    QString otherParent;   // as entered; empty when none was given
};

// Only the individual's own child slots: `child` after the children stored. Returns them.
QStringList AddToChildList(Store s, const QString& child);

// The whole command: the new name (the last line) in the individual's child slots; when it
// has no record yet, its record (asked its sex) with the other children stored as brothers
// and sisters and its
// father and mother by the individual's sex; the other parent's record made or given the
// child and the individual as spouse; the individual given the other parent as spouse;
// and the new name in the sibling slots of every other child. False when the name
// already had a record and was only listed.
bool AddChild(Store s, const ChildInput& in, const AskSex& askSex);

} // namespace familyops
