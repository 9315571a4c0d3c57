// The export streams the family from the store (the names, the relations, then each
// record as it writes it) and must write exactly what the whole family in memory gives:
// names met only as relatives, in another letter case or as placeholders, dates that are
// text, and more records than one read of the store holds.
#include "db/Database.h"
#include "gedcom/GedcomExport.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>

using namespace Qt::StringLiterals;
using gedcom::GedcomVersion;

Q_DECLARE_METATYPE(GedcomVersion)
Q_DECLARE_METATYPE(QList<FixtureRecord>)

namespace {

FixtureRecord person(const QString& name, const QString& sex, std::initializer_list<std::pair<QString, QVariant>> more = {})
{
    FixtureRecord r{{u"Name"_s, name}, {u"Sex"_s, sex}};
    for (const auto& [column, value] : more)
        r.insert(column, value);
    return r;
}

// Parents with children, as many couples as asked, each child listed both ways.
QList<FixtureRecord> couples(int count)
{
    QList<FixtureRecord> out;
    for (int i = 0; i < count; ++i) {
        const QString father = u"Father%1 Lund"_s.arg(i), mother = u"Mother%1 Berg"_s.arg(i), child = u"Child%1 Lund"_s.arg(i);
        out << person(father, u"Male"_s, {{u"Spouse1"_s, mother}, {u"MarriageStart1"_s, QDate(1900, 1, 1).addDays(i)}, {u"Child1"_s, child}})
            << person(mother, u"Female"_s, {{u"Spouse1"_s, father}, {u"Child1"_s, child}})
            << person(child, i % 2 ? u"Female"_s : u"Male"_s, {{u"Father"_s, father}, {u"Mother"_s, mother}, {u"Remark"_s, u"Line one\nline two"_s}});
    }
    return out;
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestExportStream : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private slots:
    void streamedAsInMemory_data()
    {
        QTest::addColumn<QList<FixtureRecord>>("records");
        QTest::addColumn<GedcomVersion>("version");
        QTest::addColumn<int>("people");
        QTest::addColumn<int>("families");
        const QList<FixtureRecord> strangers{
            // Relatives named in another letter case, relatives without a record (in the order
            // met), a duplicate name, and marriage dates that are text.
            person(u"Ann Lee"_s, u"FEMALE"_s, {{u"Spouse1"_s, u"BO LEE"_s}, {u"Child1"_s, u"Nobody Here"_s}}),
            person(u"Bo Lee"_s, u"male"_s, {{u"Spouse1"_s, u"ann lee"_s}, {u"Sibling1"_s, u"Zed Unknown"_s}, {u"Sibling2"_s, u"Nobody Here"_s}}),
            person(u"Ann Lee"_s, QString(), {{u"Father"_s, u"Old Lee"_s}, {u"Spouse1"_s, u"Old Lee"_s}}),
            // Placeholder names keep their references; the numbers go round them.
            person(u"Unnamed I2"_s, QString(), {{u"Father"_s, u"Bo Lee"_s}}),
            person(u"Unnamed F1"_s, QString(), {{u"Spouse1"_s, u"Unnamed I9"_s}}),
        };
        QTest::newRow("strangers, 5.5.1") << strangers << GedcomVersion::V551 << 9 << 8;
        QTest::newRow("strangers, 7.0") << strangers << GedcomVersion::V70 << 9 << 8;
        QTest::newRow("more records than one read") << couples(350) << GedcomVersion::V551 << 1050 << 350;
    }

    void streamedAsInMemory()
    {
        QFETCH(QList<FixtureRecord>, records);
        QFETCH(GedcomVersion, version);
        QFETCH(int, people);
        QFETCH(int, families);
        const QString mdb = dir_.filePath(u"family.mdb"_s), ged = dir_.filePath(u"family.ged"_s);
        WriteFamilyFile(mdb, records, true);
        // Dates other programs left as text, which the program itself never stores.
        sqlite3* raw = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(mdb).constData(), &raw), SQLITE_OK);
        QCOMPARE(sqlite3_exec(raw, "UPDATE Individual SET MarriageStart1 = 'about 1850' WHERE rowid = 1;"
                                   "UPDATE Individual SET MarriageEnd1 = '1799-02-30' WHERE rowid = 3",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(raw);
        auto db = Database::OpenReadOnly(mdb);
        const gedcom::ExportReport streamed = gedcom::exportGedcomFile(*db, ged, version, true);
        QCOMPARE(streamed.people, people);
        QCOMPARE(streamed.families, families);
        gedcom::ExportReport whole;
        const QByteArray inMemory = gedcom::exportRows(gedcom::readFamilyRows(*db), version, u"family.ged"_s, whole);
        QCOMPARE(whole.people, people);
        QCOMPARE(whole.namesWithoutRecord, streamed.namesWithoutRecord);
        QCOMPARE(fileBytes(ged), inMemory);
    }
};

QTEST_MAIN(TestExportStream)
#include "tst_exportstream.moc"
