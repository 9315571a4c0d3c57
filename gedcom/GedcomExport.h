#pragma once
// A family file as GEDCOM 5.5.1 or 7.0: a header valid for the version, one INDI per
// record, the FAM records of the export plan, and the trailer.
#include "gedcom/FamilyRows.h"
#include "gedcom/GedcomProgress.h"
#include "gedcom/GedcomWriter.h"

#include <QByteArray>
#include <optional>
#include <QString>
#include <vector>

class Database;

namespace gedcom {

struct ExportReport {
    QString target;
    GedcomVersion version = GedcomVersion::V551;
    int people = 0;
    int families = 0;
    int namesWithoutRecord = 0; // relatives named in a record but without one of their own
    QString toText() const;
};

// "5.5.1" / "7.0"; nullopt for anything else.
std::optional<GedcomVersion> parseVersion(const QString& text);
QString versionName(GedcomVersion v);

// Every record of the open family, in the store's order, whole (for measuring the steps
// apart; the export itself never holds the records).
std::vector<PersonRow> readFamilyRows(Database& db);

// The GEDCOM text of `rows`, the same as the export writes; `fileName` goes into the header.
QByteArray exportRows(std::vector<PersonRow> rows, GedcomVersion version, const QString& fileName,
                      ExportReport& report, const GedcomProgress& progress = {});

// Writes the GEDCOM file for the open family `db` (through a temporary file that is renamed
// into place), streaming the records from the store in their order: memory grows with a few
// words a person, not with the family or the file. Throws GedcomError; refuses an existing
// target unless `replaceExisting`.
ExportReport exportGedcomFile(Database& db, const QString& target, GedcomVersion version, bool replaceExisting,
                              const GedcomProgress& progress = {});

} // namespace gedcom
