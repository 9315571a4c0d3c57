#include "fuzz/FuzzEntries.h"

#include "db/Database.h"
#include "db/DateTest.h"
#include "db/DbError.h"
#include "db/NameLookups.h"
#include "db/Recordset.h"
#include "db/Schema.h"
#include "db/sqlite/SqliteStore.h"
#include "gedcom/GedcomDate.h"
#include "gedcom/GedcomError.h"
#include "gedcom/GedcomImport.h"
#include "reports/engine/Formula.h"
#include "reports/engine/ReportError.h"
#include "reports/engine/ReportSource.h"
#include "reports/engine/ReportTemplate.h"
#include "reports/engine/SortOrder.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <optional>
#include <QSet>
#include <set>
#include <sqlite3.h>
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

// A plain connection with the store's settings, so that nothing the file holds runs in it.
sqlite3* openDistrusting(const QString& path, int flags)
{
    sqlite3* h = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &h, flags, nullptr) != SQLITE_OK || !SqliteStore::distrustSchema(h)) {
        sqlite3_close(h);
        return nullptr;
    }
    SqliteStore::registerFunctions(h);
    return h;
}

// A small family of awkward records, made once per process, for the report readers.
ReportSource& family()
{
    static std::unique_ptr<ReportSource> source = [] {
        const QString path = scratchFile() + QStringLiteral(".family");
        QFile::remove(path);
        {
            auto db = Database::CreateDatabase(path);
            auto rs = db->OpenRecordset(QStringLiteral("Individual"));
            const QList<QList<std::pair<int, QVariant>>> records{
                {{schema::Name, QStringLiteral("John Smith")}, {schema::Sex, QStringLiteral("Male")}, {schema::BirthDay, QDate(1950, 6, 15)}, {schema::Spouse1, QStringLiteral("Mary Smith")}, {schema::Child1, QStringLiteral("Ann Smith")}},
                {{schema::Name, QStringLiteral("mary smith")}, {schema::BirthDay, QDate(1, 1, 1)}, {schema::DeathDay, QDate(9999, 12, 31)}, {schema::BornPlace, QString()}},
                {{schema::Name, QStringLiteral("Ängel Øster")}, {schema::Remark, QStringLiteral("a\nb\t{Individual.Name}")}},
                {{schema::Name, QStringLiteral("'\"{}()")}, {schema::BirthDay, QDate(2000, 2, 29)}},
                {{schema::Name, QString(300, QLatin1Char('z'))}, {schema::Father, QStringLiteral("John Smith")}},
            };
            for (const auto& r : records) {
                rs->AddNew();
                for (const auto& [col, value] : r)
                    rs->setField(col, value);
                rs->Update();
            }
        }
        // A foreign file may hold text that is no date in a date column.
        sqlite3* h = openDistrusting(path, SQLITE_OPEN_READWRITE);
        sqlite3_exec(h, "INSERT INTO Individual (Name, BirthDay) VALUES ('Odd Date', '31/31/31')", nullptr, nullptr, nullptr);
        sqlite3_close(h);
        return std::make_unique<ReportSource>(path);
    }();
    return *source;
}

std::vector<qint64> everyRecord()
{
    static const std::vector<qint64> all = family().select(Formula::parse(QString()), {});
    return all;
}

struct SchemaObjects {
    int running = 0;     // triggers, views and virtual tables
    qint64 records = -1; // of Individual, when it can be counted
};

// Read with a plain connection that trusts nothing either, so that reading cannot run them.
SchemaObjects schemaObjectsOf(const QString& path)
{
    SchemaObjects out;
    sqlite3* h = openDistrusting(path, SQLITE_OPEN_READONLY);
    if (!h)
        return out;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, "SELECT count(*) FROM sqlite_schema WHERE type IN ('trigger', 'view') "
                              "OR (type = 'table' AND sql LIKE 'create virtual%')",
                           -1, &st, nullptr)
            == SQLITE_OK
        && sqlite3_step(st) == SQLITE_ROW)
        out.running = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    st = nullptr;
    if (out.running == 0 && sqlite3_prepare_v2(h, "SELECT count(*) FROM Individual", -1, &st, nullptr) == SQLITE_OK
        && sqlite3_step(st) == SQLITE_ROW)
        out.records = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(h);
    return out;
}

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

void SelectionFormula(const std::uint8_t* data, std::size_t size)
{
    const QString text = textOf(data, size);
    std::optional<Formula> f;
    try {
        f = Formula::parse(text);
    } catch (const ReportError&) {
        return; // refused with its reason: the user reads it
    }
    const std::vector<qint64> chosen = family().select(*f, {});
    // The records selected are exactly those the formula holds for, in store order.
    std::vector<qint64> expected;
    for (qint64 id : everyRecord())
        if (f->holds(family().fetch(id)))
            expected.push_back(id);
    if (chosen != expected)
        broken("select keeps exactly the records the formula holds for", text);
}

void SortField(const std::uint8_t* data, std::size_t size)
{
    const QString text = textOf(data, size);
    QList<SortKey> keys;
    try {
        keys = ParseSortList(text, QStringLiteral("Error in sort field 0"));
        (void)ParseSortKey(text, QStringLiteral("Error in sort field 0"));
    } catch (const ReportError&) {
        if (keys.isEmpty())
            return;
    }
    std::vector<qint64> sorted = family().select(Formula::parse(QString()), keys);
    // Sorting loses and repeats nobody.
    std::vector<qint64> all = everyRecord();
    std::sort(sorted.begin(), sorted.end());
    std::sort(all.begin(), all.end());
    if (sorted != all)
        broken("a sort keeps every record once", text);
}

void ReportTemplateText(const std::uint8_t* data, std::size_t size)
{
    ReportTemplate t;
    try {
        t = ReportTemplate::parse(textOf(data, size), QStringLiteral("fuzz.rpt"));
    } catch (const ReportError&) {
        return;
    }
    // Every field of every record in the template's own order, as a report prints them.
    for (qint64 id : family().select(Formula::parse(QString()), t.order)) {
        const ReportRecord r = family().fetch(id);
        for (const TemplateField& field : t.fields)
            (void)field.text(r, QDate(2024, 2, 29));
    }
}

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
    // What the file carries, as any tool sees it, before the store judges it.
    const SchemaObjects carried = schemaObjectsOf(path);
    try {
        // Read-only first, as the commands that only read open it: the file must not change.
        const QByteArray before = bytesOf(path);
        try {
            auto reader = Database::OpenReadOnly(path);
            auto rs = reader->OpenRecordset(QStringLiteral("Individual"));
            for (int visited = 0; !rs->Eof() && visited < 50; rs->MoveNext(), ++visited)
                (void)rs->field(schema::Name);
        } catch (const DbError&) {
        }
        if (bytesOf(path) != before)
            broken("a read-only open leaves the file as it was", path);

        auto db = Database::OpenDatabase(path);
        if (carried.running > 0)
            broken("a file holding a trigger, a view or a virtual table is refused", QString::number(carried.running));
        auto rs = db->OpenRecordset(QStringLiteral("Individual"));
        const qint64 count = rs->RecordCount();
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
        rs->Close();
        db->Close();
        // Nothing of the file's own ran with the edit: no record went or came.
        if (schemaObjectsOf(path).records != count)
            broken("an edit changes one record and no others", QString::number(count));
    } catch (const DbError&) {
        // A refused or damaged file is an answer, not a fault.
    }
}

} // namespace fuzzentry

namespace fuzzentry {

void GedcomFile(const std::uint8_t* data, std::size_t size)
{
    gedcom::MappedFamily family;
    try {
        family = gedcom::mapGedcom(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    } catch (const gedcom::GedcomError&) {
        return; // no GEDCOM file: the user is told so
    }
    // The records keep the family file's rules: one record per name (letter case ignored),
    // names without outer blanks, groups within their limits and without gaps.
    QSet<QString> folded;
    for (const gedcom::PersonRow& r : family.rows) {
        if (r.name.isEmpty() || r.name != r.name.trimmed())
            broken("an imported name is not empty and has no outer blanks", r.name);
        if (folded.contains(r.name.toCaseFolded()))
            broken("one record per name, letter case ignored", r.name);
        folded.insert(r.name.toCaseFolded());
        if (r.children.size() > size_t(schema::MaxChildren) || r.siblings.size() > size_t(schema::MaxSiblings))
            broken("relation groups stay within their limits", r.name);
        for (int k = 1; k < schema::MaxSpouses; ++k)
            if (r.spouses[size_t(k - 1)].isNull() && !r.spouses[size_t(k)].isNull())
                broken("the spouse group has no gaps", r.name);
        for (const gedcom::DateCell* d : {&r.birthDay, &r.deathDay})
            if (d->date.isValid() && gedcom::exactDate(gedcom::formatDate(d->date)) != d->date)
                broken("an imported date reads back from the form the export writes", r.name);
    }
}

} // namespace fuzzentry
