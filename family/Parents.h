#pragma once
// The father and mother of the current individual, and what their records must say.
#include "family/Store.h"

#include <QString>
#include <QStringList>

namespace familyops {

struct ParentsInput {
    QString individual; // the individual's name as shown
    QString father;     // trimmed; empty when not given
    QString mother;
};

// Only the individual's own Father and Mother (empty text for a parent not given).
void SetParentsOf(Store s, const QString& father, const QString& mother);

// The whole command: the individual's Father and Mother; a record for each parent not
// yet known, with the other parent as spouse and the individual and its brothers and
// sisters as stored as children; a known parent only linked to the other one as spouse; and the
// father and mother of every brother and sister who has none yet.
void AddParents(Store s, const ParentsInput& in);

} // namespace familyops
