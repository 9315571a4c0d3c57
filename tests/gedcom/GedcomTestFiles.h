#pragma once
// Where the GEDCOM test files are, and small helpers the GEDCOM tests share. The fixtures
// live in the repository; the shared collection beside the clone is an extra corpus that
// runs only when it is there.
#include "db/Database.h"
#include "db/Schema.h"
#include "gedcom/GedcomExport.h"
#include "gedcom/GedcomImport.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTest>

namespace gedcomtest {

inline QString fixtureDir() { return QStringLiteral(LINEARY_SOURCE_DIR) + QStringLiteral("/tests/fixtures/gedcom"); }
inline QString fixture(const QString& rel) { return fixtureDir() + QLatin1Char('/') + rel; }

inline QString sharedDir() { return QStringLiteral(LINEARY_SHARED_DIR) + QStringLiteral("/gedcom"); }
inline bool haveShared() { return QFileInfo(sharedDir()).isDir(); }
inline const char* noSharedMessage() { return "../shared/gedcom is not beside the clone: the shared corpus is skipped"; }

inline QStringList gedFiles(const QString& dir)
{
    QStringList out;
    const QDir d(dir);
    for (const QString& f : d.entryList({QStringLiteral("*.ged")}, QDir::Files, QDir::Name))
        out << d.filePath(f);
    return out;
}

inline QStringList sharedFiles(const QString& sub) { return gedFiles(sharedDir() + QLatin1Char('/') + sub); }

// Rows "<label>/<sub>/<file>" of `path` for the fixtures, then for the shared corpus when it
// is there; without it one row with an empty path, for which the test skips with a message.
inline void addGedRows(const QStringList& subs, bool (*keep)(const QString&) = nullptr)
{
    auto add = [&](const QString& label, const QString& root) {
        for (const QString& sub : subs)
            for (const QString& f : gedFiles(root + QLatin1Char('/') + sub))
                if (!keep || keep(QFileInfo(f).fileName()))
                    QTest::newRow(qPrintable(label + sub + QLatin1Char('/') + QFileInfo(f).fileName())) << f;
    };
    add(QString(), fixtureDir());
    if (haveShared())
        add(QStringLiteral("shared/"), sharedDir());
    else
        QTest::newRow("shared corpus") << QString();
}

// In a test fed by addGedRows: skip the placeholder row of a missing shared corpus.
#define GEDCOM_SKIP_MISSING_SHARED(path) \
    if ((path).isEmpty())                \
        QSKIP(gedcomtest::noSharedMessage());

inline QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

// A 5.5.1 file around `records` (lines separated by \n).
inline QByteArray file551(const QString& records)
{
    return (QStringLiteral("0 HEAD\n1 SOUR TEST\n1 GEDC\n2 VERS 5.5.1\n2 FORM LINEAGE-LINKED\n1 CHAR UTF-8\n") + records
            + QStringLiteral("\n0 TRLR\n"))
        .toUtf8();
}

inline QByteArray file70(const QString& records)
{
    return QByteArray("\xEF\xBB\xBF") + (QStringLiteral("0 HEAD\n1 GEDC\n2 VERS 7.0\n") + records + QStringLiteral("\n0 TRLR\n")).toUtf8();
}

// The family file `mdb` exported as `ged` (replaced), and the bytes written.
inline QByteArray exportFile(const QString& mdb, const QString& ged, gedcom::GedcomVersion v)
{
    QFile::remove(ged);
    auto db = Database::OpenDatabase(mdb);
    gedcom::exportGedcomFile(*db, ged, v, false);
    db->Close();
    return readAll(ged);
}

// A stored value as the tests compare it: the text, or "<null>".
inline QString shown(const QVariant& v) { return v.isNull() ? QStringLiteral("<null>") : v.toString(); }

} // namespace gedcomtest
