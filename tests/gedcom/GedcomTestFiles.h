#pragma once
// Where the shared GEDCOM test files are, and small helpers the GEDCOM tests share.
#include "db/Schema.h"
#include "gedcom/GedcomImport.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QString>

namespace gedcomtest {

inline QString sharedDir() { return QStringLiteral(LINEARY_SHARED_DIR) + QStringLiteral("/gedcom"); }

inline QStringList sharedFiles(const QString& sub)
{
    QStringList out;
    const QDir d(sharedDir() + QLatin1Char('/') + sub);
    for (const QString& f : d.entryList({QStringLiteral("*.ged")}, QDir::Files, QDir::Name))
        out << d.filePath(f);
    return out;
}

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

// A stored value as the tests compare it: the text, or "<null>".
inline QString shown(const QVariant& v) { return v.isNull() ? QStringLiteral("<null>") : v.toString(); }

} // namespace gedcomtest
