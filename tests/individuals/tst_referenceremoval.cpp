// Taking a deleted person's name out of the other records, on real family files.
#include "db/Database.h"
#include "db/Recordset.h"
#include "db/Schema.h"
#include "family/ReferenceRemoval.h"
#include "tests/support/PgTestServer.h"
#include "tests/support/TestSupport.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

using Changes = QHash<QString, QVariant>; // column name -> value after the removal (Null = QVariant())

QString n(const char* s) { return QString::fromLatin1(s); }

// Numbers the values like their slots: prefix "Child" with count 3 gives Child1=P1, Child2=P2 and
// Child3=P3. After a removal each value therefore still tells which slot it came from.
FixtureRecord withSlots(FixtureRecord r, const char* prefix, int count, const char* stem = "P")
{
    for (int k = 1; k <= count; ++k)
        r.insert(QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(k), QStringLiteral("%1%2").arg(QLatin1String(stem)).arg(k));
    return r;
}

// Every slot gets dates of its own, so a spouse moved without them would be noticed: slot 3 holds
// S3, 1993-03-01 and 2003-03-02. The slot number also serves as the month, so count must not
// exceed 12.
FixtureRecord withSpouses(FixtureRecord r, int count)
{
    for (int k = 1; k <= count; ++k) {
        r.insert(QStringLiteral("Spouse%1").arg(k), QStringLiteral("S%1").arg(k));
        r.insert(QStringLiteral("MarriageStart%1").arg(k), QDate(1990 + k, k, 1));
        r.insert(QStringLiteral("MarriageEnd%1").arg(k), QDate(2000 + k, k, 2));
    }
    return r;
}

// The same name in other letter case.
QString otherCase(const QString& s) { return s.toLower() != s ? s.toLower() : s.toUpper(); }

// Dates are written to the file as QDate but read back as ISO text, so expected values have to be
// text too.
QString iso(int y, int m, int d) { return QDate(y, m, d).toString(Qt::ISODate); }

} // namespace

// The first test compares single removals with changes written out by hand; the second compares
// the search through the indexes with a plain walk over a mixed family. Both read the results back
// from files in tmp_, which go away with the test object.
class tst_referenceremoval : public QObject {
    Q_OBJECT
private slots:
    void removesOneReference_data();
    void removesOneReference();
    void sameResultAsAWalkOverEveryRecord();

private:
    QTemporaryDir tmp_;
};

// A row lists only the columns that must differ afterwards; all others are expected to keep their
// old value. An empty Changes therefore demands that the record stay as it was.
void tst_referenceremoval::removesOneReference_data()
{
    QTest::addColumn<FixtureRecord>("record");
    QTest::addColumn<QString>("removed");
    QTest::addColumn<Changes>("changes");

    const FixtureRecord base{{n("Name"), n("Holder")}, {n("Remark"), n("X")}, {n("Father"), n("F")}, {n("Mother"), n("M")}};
    const QVariant null;

    QTest::newRow("father to Null, mother stays") << base << n("F") << Changes{{n("Father"), null}};
    QTest::newRow("mother to Null, father stays") << base << n("M") << Changes{{n("Mother"), null}};
    QTest::newRow("remark equal to the name is no reference") << base << n("X") << Changes{};
    QTest::newRow("other letter case is not recognised") << base << n("f") << Changes{};

    FixtureRecord abc = base;
    abc.insert(n("Child1"), n("A"));
    abc.insert(n("Child2"), n("B"));
    abc.insert(n("Child3"), n("C"));
    QTest::newRow("first child: the others move up")
        << abc << n("A") << Changes{{n("Child1"), n("B")}, {n("Child2"), n("C")}, {n("Child3"), null}};
    QTest::newRow("last child of three") << abc << n("C") << Changes{{n("Child3"), null}};

    FixtureRecord fifteenChildren = withSlots(base, "Child", 15);
    QTest::newRow("child in slot 15") << fifteenChildren << n("P15") << Changes{{n("Child15"), null}};
    Changes siblingsUp;
    // Builds Sibling1=P2 up to Sibling14=P15; the last slot has no successor and becomes Null.
    for (int k = 1; k <= 14; ++k)
        siblingsUp.insert(QStringLiteral("Sibling%1").arg(k), QStringLiteral("P%1").arg(k + 1));
    siblingsUp.insert(n("Sibling15"), null);
    QTest::newRow("first of fifteen brothers and sisters") << withSlots(base, "Sibling", 15) << n("P1") << siblingsUp;
    QTest::newRow("sibling in slot 15") << withSlots(base, "Sibling", 15) << n("P15") << Changes{{n("Sibling15"), null}};

    QTest::newRow("spouse 2 of 3: spouse 3 moves with its dates")
        << withSpouses(base, 3) << n("S2")
        << Changes{{n("Spouse2"), n("S3")}, {n("MarriageStart2"), iso(1993, 3, 1)}, {n("MarriageEnd2"), iso(2003, 3, 2)}, {n("Spouse3"), null}, {n("MarriageStart3"), null}, {n("MarriageEnd3"), null}};
    QTest::newRow("spouse 3 of 5")
        << withSpouses(base, 5) << n("S3")
        << Changes{{n("Spouse3"), n("S4")}, {n("MarriageStart3"), iso(1994, 4, 1)}, {n("MarriageEnd3"), iso(2004, 4, 2)}, {n("Spouse4"), n("S5")}, {n("MarriageStart4"), iso(1995, 5, 1)}, {n("MarriageEnd4"), iso(2005, 5, 2)}, {n("Spouse5"), null}, {n("MarriageStart5"), null}, {n("MarriageEnd5"), null}};
    QTest::newRow("spouse in slot 5 frees its dates")
        << withSpouses(base, 5) << n("S5")
        << Changes{{n("Spouse5"), null}, {n("MarriageStart5"), null}, {n("MarriageEnd5"), null}};

    FixtureRecord twice = base;
    // F now stands in both Father and Sibling1. One call clears Father and must leave Sibling1
    // alone.
    twice.insert(n("Sibling1"), n("F"));
    QTest::newRow("only the first reference column naming it changes") << twice << n("F") << Changes{{n("Father"), null}};
}

void tst_referenceremoval::removesOneReference()
{
    QFETCH(FixtureRecord, record);
    QFETCH(QString, removed);
    QFETCH(Changes, changes);

    // The row's name, with blanks turned into underscores, gives each row a family file of its own
    // in the shared directory.
    const QString path = TestFamilyLocation(tmp_, QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')) + n(".mdb"));
    // Holds the name only where it is no reference: as Father in the other letter case ("f" for
    // "F") and exactly in Remark. This record must come through unchanged.
    const FixtureRecord bystander{{n("Name"), n("Bystander")}, {n("Father"), otherCase(removed)}, {n("Remark"), removed}};
    WriteFamilyFile(path, {record, bystander});
    QList<QVariant> expected = ReadRecord(path, n("Holder"));
    for (auto it = changes.begin(); it != changes.end(); ++it)
        expected[schema::columnPosition(it.key())] = it.value();
    const QList<QVariant> bystanderBefore = ReadRecord(path, n("Bystander"));

    {
        // The inner block closes the recordset and the database before the file is read back
        // below.
        auto db = Database::OpenDatabase(path);
        auto rs = db->OpenRecordset(n("Individual"));
        rs->MoveNext(); // the bystander is current and must be again
        RemoveNameReferences(*rs, removed);
        QCOMPARE(rs->field(schema::Name).toString(), n("Bystander"));
    }
    QCOMPARE(ReadRecord(path, n("Holder")), expected);
    QCOMPARE(ReadRecord(path, n("Bystander")), bystanderBefore);
}

// The indexes must find every record the plain walk over the whole table would change.
void tst_referenceremoval::sameResultAsAWalkOverEveryRecord()
{
    const QString gone = n("Ann Lee");
    QList<FixtureRecord> family;
    for (int i = 0; i < 40; ++i) {
        FixtureRecord r{{n("Name"), QStringLiteral("Person %1").arg(i)}};
        const int slot = i % 15 + 1;
        switch (i % 6) {
        case 0: r.insert(n("Father"), gone); break;
        case 1:
            r.insert(n("Mother"), gone);
            r.insert(n("Father"), n("Bob Lee"));
            break;
        case 2:
            r = withSpouses(r, 1 + i % 5);
            // Overwrites the last spouse just filled in but keeps its dates: i = 8 fills four
            // slots and puts the name into Spouse4. Over the 40 records each of the five spouse
            // slots gets its turn.
            r.insert(QStringLiteral("Spouse%1").arg(1 + i % 5), gone);
            break;
        case 3:
            r = withSlots(r, "Child", slot);
            r.insert(QStringLiteral("Child%1").arg(slot), gone);
            break;
        case 4:
            r = withSlots(r, "Sibling", slot);
            r.insert(QStringLiteral("Sibling%1").arg(slot), gone);
            break;
        default:
            // These records are near misses, a sibling in small letters and a remark, and neither
            // way of removing may touch them.
            r.insert(n("Sibling1"), n("ann lee"));
            r.insert(n("Remark"), gone);
            break;
        }
        family << r;
    }
    const QString indexed = tmp_.filePath(n("indexed.mdb"));
    const QString walked = tmp_.filePath(n("walked.mdb"));
    WriteFamilyFile(indexed, family);
    WriteFamilyFile(walked, family);
    {
        auto db = Database::OpenDatabase(indexed);
        auto rs = db->OpenRecordset(n("Individual"));
        RemoveNameReferences(*rs, gone);
    }
    {
        auto db = Database::OpenDatabase(walked);
        auto rs = db->OpenRecordset(n("Individual"));
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
            RemoveNameFromCurrent(*rs, gone);
    }
    const QStringList names = ReadNames(indexed);
    QCOMPARE(names, ReadNames(walked));
    int changed = 0;
    for (const QString& name : names) {
        QCOMPARE(ReadRecord(indexed, name), ReadRecord(walked, name));
        // Counts the records that no longer hold the name. The near misses keep it in Remark and
        // add 0, so the check below fails if both ways did nothing and merely agreed on that.
        changed += ReadRecord(indexed, name).contains(QVariant(gone)) ? 0 : 1;
    }
    QVERIFY(changed > 0);
}

QTEST_MAIN(tst_referenceremoval)
#include "tst_referenceremoval.moc"
