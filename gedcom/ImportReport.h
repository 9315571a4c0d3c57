#pragma once
// What an import did: counts, every person renamed to keep names unique, what went into
// the remarks because no column holds it, and what the family file has no place for.
#include <QMap>
#include <QString>
#include <QStringList>
#include <vector>

namespace gedcom {

struct Rename {
    QString xref;     // the person's cross-reference in the GEDCOM file
    QString original; // the name as the file gives it, empty when it gives none
    QString name;     // the name in the family file
};

struct ImportReport {
    QString source, target;
    QString version;  // the file's GEDCOM version, "" when it names none
    QString encoding; // how its bytes were read
    int people = 0;
    int families = 0;
    int parentLinks = 0, spouseLinks = 0, childLinks = 0, siblingLinks = 0;
    std::vector<Rename> renames;
    QMap<QString, int> keptInRemarks;  // what kind of thing -> how many
    QMap<QString, int> notImported;    // tag -> how many structures
    QMap<QString, int> recordsSkipped; // level-0 tag -> how many records
    QStringList warnings;

    int links() const { return parentLinks + spouseLinks + childLinks + siblingLinks; }
    int keptTotal() const;
    // The report as the command line prints it and the program shows it.
    QString toText() const;
};

} // namespace gedcom
