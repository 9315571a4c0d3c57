#include "fuzz/FuzzEntries.h"

#include "db/Database.h"
#include "db/DateTest.h"
#include "db/DbError.h"
#include "db/NameLookups.h"
#include "db/Recordset.h"
#include "db/Schema.h"

#include <QDir>
#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace fuzzentry {
namespace {

[[noreturn]] void broken(const char* promise, const QString& detail)
{
    std::fprintf(stderr, "broken promise: %s: %s\n", promise, qPrintable(detail));
    std::abort();
}

QString textOf(const std::uint8_t* data, std::size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// One scratch file per process, in memory where the system has it.
QString scratchFile()
{
    static const QString path = [] {
        const QString dir = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        return QStringLiteral("%1/lineary-fuzz-%2.mdb").arg(dir).arg(::getpid());
    }();
    return path;
}

} // namespace

void DateTest(const std::uint8_t* data, std::size_t size)
{
    const QString text = textOf(data, size);
    const auto d = datetest::parse(text);
    if (d) {
        if (!d->isValid())
            broken("an accepted date is a valid date", text);
        const QString shown = datetest::display(*d);
        if (datetest::parse(shown) != d)
            broken("a date reads back from its display form", text + QStringLiteral(" -> ") + shown);
        if (datetest::fromValue(datetest::storage(*d)) != d)
            broken("a date reads back from its stored form", text + QStringLiteral(" -> ") + datetest::storage(*d));
    }
    // Stored values from foreign files take the same road.
    (void)datetest::fromValue(text);
    (void)datetest::displayValue(text);
}

void OpenFamilyFile(const std::uint8_t* data, std::size_t size)
{
    const QString path = scratchFile();
    QFile::remove(path + QStringLiteral("-journal"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return;
        f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    try {
        auto db = Database::OpenDatabase(path);
        auto rs = db->OpenRecordset(QStringLiteral("Individual"));
        // Read every field of the first records, as the record view and the chart do.
        QString someName;
        int visited = 0;
        for (rs->MoveFirst(); !rs->Eof() && visited < 50; rs->MoveNext(), ++visited) {
            for (int c = 0; c < schema::ColumnCount; ++c)
                (void)datetest::displayValue(rs->field(c));
            if (someName.isEmpty())
                someName = rs->field(schema::Name).toString();
        }
        (void)rs->RecordCount();
        if (!someName.isEmpty()) {
            FindIndividual(*rs, someName);
            (void)rs->BookmarksReferencing(someName);
            // And a change, as an in-place edit makes it.
            rs->Edit();
            rs->setField(schema::Remark, QStringLiteral("fuzz"));
            rs->Update();
        }
    } catch (const DbError&) {
        // A refused or damaged file is an answer, not a fault.
    }
}

} // namespace fuzzentry
