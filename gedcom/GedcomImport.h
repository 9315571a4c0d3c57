#pragma once
// GEDCOM 5.5.1 and 7.0 (and the older files people have) into a new family file.
//
// A person's Father and Mother come from the first family the person is a birth child
// of; the spouses, with their marriage dates, and the children from the families the
// person is a partner in; the brothers and sisters from the other children of the birth
// family (and of families that hold children only). Each group keeps the file's order up
// to its limit. Whatever a column cannot hold goes into the remarks with a label, and
// the report counts it.
#include "gedcom/FamilyRows.h"
#include "gedcom/GedcomProgress.h"
#include "gedcom/ImportReport.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

namespace gedcom {

// The largest GEDCOM file the import reads: a family of several million people, and
// still within the memory the whole file takes as text while it is mapped.
inline constexpr qint64 MaxGedcomFileBytes = qint64(1) << 30;

struct ImportOptions {
    bool replaceExisting = false;
    // How much of the people's places, notes and remark lines the import holds while it
    // links the family (some 80 bytes a person with two places). The people beyond it get
    // theirs from a second reading of the file, which costs time but keeps the memory of a
    // large family in bounds.
    size_t heldDetailBytes = size_t(32) << 20;
};

struct MappedFamily {
    std::vector<PersonRow> rows; // in the file's order
    ImportReport report;
};

// The mapping alone: GEDCOM bytes to records. Throws GedcomError when the bytes are no
// GEDCOM file, or on a cancel.
MappedFamily mapGedcom(const QByteArray& bytes, const GedcomProgress& progress = {});

// The same, each record handed to `sink` as soon as it is made (with its index among the
// `count` people), none of them kept; the report is complete once every record is out.
using RowSink = std::function<void(const PersonRow& row, size_t index, size_t count)>;
ImportReport mapGedcomInto(const QByteArray& bytes, const RowSink& sink, const GedcomProgress& progress = {});

// Reads `gedcomPath` and writes the new family file `familyPath` (see writeFamilyFile).
// Only a regular file of at most MaxGedcomFileBytes is read. Throws GedcomError; on a
// failure or a cancel no family file is left behind.
ImportReport importGedcomFile(const QString& gedcomPath, const QString& familyPath, const ImportOptions& options = {},
                              const GedcomProgress& progress = {});

} // namespace gedcom
