#pragma once
// The words the import writes into the remarks for GEDCOM events and facts the family
// file has no column for ("Occupation: Carpenter, 1850, Boston").
#include "gedcom/GedcomReader.h"

#include <QMap>
#include <QString>
#include <QStringList>

namespace gedcom {

// The English label of an individual event or attribute tag; empty for tags that are
// neither (sources, media, identifiers...).
QString individualEventLabel(const QString& tag);
// Likewise for family events (MARR, DIV, ENGA...).
QString familyEventLabel(const QString& tag);

// A date with what qualifies it: the value, its PHRASE and TIME.
QString dateText(const GedcomNode& date);

// The parts of an event that a line of remarks shows, joined by ", ": its value (unless
// "Y"), type, date, place, age, cause and agency. Without date and place when the
// columns took them. Sub-structures not shown here are counted into `unshown`.
struct EventText {
    QString label;     // "Birth", "Occupation (Military)" with the TYPE in brackets
    QString parts;     // empty when the event says nothing more
    QStringList notes; // texts of NOTE sub-structures (pointers as "@X@")
};
EventText describeEvent(const QString& label, const GedcomNode& event, bool withDate, bool withPlace,
                        QMap<QString, int>& unshown);

} // namespace gedcom
