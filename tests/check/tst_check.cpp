// The family check and its repair on small families written by each case.
#include "check/Checker.h"
#include "check/Repair.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/RecordStore.h"
#include "db/Recordset.h"
#include "db/Schema.h"
#include "tests/support/DiskFullAt.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>

using namespace familycheck;

namespace {

using Pairs = std::initializer_list<std::pair<const char*, const char*>>;

// The name goes in as UTF-8, so names such as "Jo Müller" survive. `more` holds column and value
// pairs, all passed as text.
FixtureRecord P(const char* name, const char* sex = "", Pairs more = {})
{
    FixtureRecord r{{QStringLiteral("Name"), QString::fromUtf8(name)}};
    // An empty `sex` leaves the column out of the record altogether; the case with a parent of no
    // sex relies on this.
    if (*sex)
        r.insert(QStringLiteral("Sex"), QString::fromUtf8(sex));
    for (const auto& [col, value] : more)
        r.insert(QString::fromUtf8(col), QString::fromUtf8(value));
    return r;
}

// What a foreign tool may leave in a file that our writers refuse: run as plain SQL.
void RunSql(const QString& path, const QStringList& statements)
{
    sqlite3* h = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &h), SQLITE_OK);
    // Each statement runs on its own, so one that fails is reported at its own comparison.
    for (const QString& s : statements)
        QCOMPARE(sqlite3_exec(h, s.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    // Closing ends this connection before the check and the repair open the same file.
    sqlite3_close(h);
}

Report CheckFile(const QString& path)
{
    auto store = recordstore::open(path, recordstore::Access::Read);
    return Check(*store);
}

// "kind: person, person" for each finding, faults only unless `withInformation`.
QStringList Summary(const std::vector<Finding>& findings, bool withInformation = true)
{
    // One line per finding, with repeats kept: a person with two bad dates gives the same line
    // twice. Only the lines are sorted; the names inside a line stay in the order the checker gave
    // them, so expected texts must follow that order.
    QStringList out;
    for (const Finding& f : findings)
        if (withInformation || !f.information)
            out << f.kind + QStringLiteral(": ") + f.people.join(QStringLiteral(", "));
    out.sort();
    return out;
}

// "Name.Column=value" of one stored value; <null> for Null.
QString Stored(const QString& path, const QString& cell)
{
    // "Bea Lee.MarriageStart2=1970-05-01" splits into the name "Bea Lee" and the column
    // "MarriageStart2". The text after the equals sign is dropped here and the stored value takes
    // its place in the result, so the caller can compare the result with the cell it passed in. A
    // name must not contain a dot.
    const QString who = cell.section(QLatin1Char('.'), 0, 0);
    const QString column = cell.section(QLatin1Char('.'), 1).section(QLatin1Char('='), 0, 0);
    const QList<QVariant> r = ReadRecord(path, who);
    // A missing person gives a text of its own, so it can't be mistaken for a Null column.
    if (r.isEmpty())
        return cell.section(QLatin1Char('='), 0, 0) + QStringLiteral("=<no record>");
    const QVariant v = r[schema::columnPosition(column)];
    // Null and an empty text stay distinct: the first gives "<null>", the second nothing after the
    // equals sign.
    return who + QLatin1Char('.') + column + QLatin1Char('=') + (v.isNull() ? QStringLiteral("<null>") : v.toString());
}

QByteArray Bytes(const QString& path)
{
    // A file that can't be opened gives an empty array, the same as an empty file does.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A list of texts written as UTF-8 literals.
QStringList L(std::initializer_list<const char*> texts)
{
    QStringList out;
    for (const char* t : texts)
        out << QString::fromUtf8(t);
    return out;
}

} // namespace

// The cases share one temporary directory and one path. Each case calls write() first, which
// clears the directory and sets the path that repair(), CheckFile() and Bytes() then work on.
class tst_check : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Set by write(); empty until the first case has called it.
    QString path_;

    // Builds the family afresh for one case. The SQL runs last, because its UPDATE statements need
    // the records to be there already.
    void write(const QList<FixtureRecord>& records, const QStringList& sql = {})
    {
        path_ = dir_.filePath(QStringLiteral("family.mdb"));
        // Removes the previous case's family and any copies its repair made. A leftover copy would
        // hold a number and change the name the next copy gets.
        for (const QString& f : QDir(dir_.path()).entryList(QDir::Files))
            QFile::remove(dir_.filePath(f));
        WriteFamilyFile(path_, records);
        if (!sql.isEmpty())
            RunSql(path_, sql);
    }

    // Checks and repairs the family at path_; returns the findings as mended.
    std::vector<Finding> repair(RepairResult* result = nullptr)
    {
        // The check runs on the store of the database that is about to be repaired, so the
        // findings match what the repair sees.
        auto db = Database::OpenDatabase(path_);
        auto rs = db->OpenRecordset(QStringLiteral("Individual"));
        std::vector<Finding> findings = Check(db->store()).findings;
        // The findings are passed to be changed in place: the repair records in each one's state
        // what became of it, and the callers read those states.
        const RepairResult r = RepairFamily(*db, *rs, findings);
        if (result)
            *result = r;
        // The recordset closes before its database, and both before returning, since the callers
        // go on to read the file from disk.
        rs->Close();
        db->Close();
        return findings;
    }

private slots:
    // Each case: a family, what the check finds, what a repair writes, and what a second
    // check still finds afterwards (faults only: a name without a record is no fault).
    void findsAndMends_data()
    {
        // Every row below must supply its values in this order, and findsAndMends() fetches them
        // by these names.
        QTest::addColumn<QList<FixtureRecord>>("records");
        QTest::addColumn<QStringList>("sql");
        QTest::addColumn<QStringList>("found");
        QTest::addColumn<QStringList>("written");
        QTest::addColumn<QStringList>("remaining");
        const QStringList none;

        QTest::newRow("sound family")
            << QList<FixtureRecord>{P("Al Lee", "Male", {{"Spouse1", "Bea Lee"}, {"MarriageStart1", "1970-05-01"}, {"Child1", "Cy Lee"}}),
                                    P("Bea Lee", "Female", {{"Spouse1", "Al Lee"}, {"MarriageStart1", "1970-05-01"}, {"Child1", "Cy Lee"}}),
                                    P("Cy Lee", "Male", {{"Father", "Al Lee"}, {"Mother", "Bea Lee"}, {"BirthDay", "1972-01-01"}})}
            << none << none << none << none;

        // 1: one-sided links, every kind.
        QTest::newRow("child named by a mother only")
            << QList<FixtureRecord>{P("Ann Lee", "Female", {{"Child1", "Bob Lee"}}), P("Bob Lee", "Male")} << none
            << L({"one-sided: Ann Lee, Bob Lee"}) << L({"Bob Lee.Mother=Ann Lee", "Bob Lee.Father=<null>"}) << none;
        // Without a sex there is no telling whether Pat Lee belongs in Father or Mother. Both stay
        // Null and the fault is still found afterwards.
        QTest::newRow("child named by a parent of no sex")
            << QList<FixtureRecord>{P("Pat Lee", "", {{"Child1", "Bob Lee"}}), P("Bob Lee", "Male")} << none
            << L({"one-sided: Pat Lee, Bob Lee"}) << L({"Bob Lee.Father=<null>", "Bob Lee.Mother=<null>"})
            << L({"one-sided: Pat Lee, Bob Lee"});
        // Al Lee is male, so only the Father slot would do, and it holds Cy Lee. An occupied slot
        // is not overwritten, so the fault remains.
        QTest::newRow("child whose father slot names another")
            << QList<FixtureRecord>{P("Al Lee", "Male", {{"Child1", "Bob Lee"}}), P("Cy Lee", "Male", {{"Child1", "Bob Lee"}}),
                                    P("Bob Lee", "Male", {{"Father", "Cy Lee"}})}
            << none << L({"one-sided: Al Lee, Bob Lee"}) << L({"Bob Lee.Father=Cy Lee"})
            << L({"one-sided: Al Lee, Bob Lee"});
        // The missing link goes into the first free slot: Child1 holds Di Lee, so Bob Lee lands in
        // Child2.
        QTest::newRow("parent who lists no such child")
            << QList<FixtureRecord>{P("Al Lee", "Male", {{"Child1", "Di Lee"}}), P("Di Lee", "Female", {{"Father", "Al Lee"}}),
                                    P("Bob Lee", "Male", {{"Father", "Al Lee"}})}
            << none << L({"one-sided: Bob Lee, Al Lee"}) << L({"Al Lee.Child1=Di Lee", "Al Lee.Child2=Bob Lee"}) << none;
        // The two sides of a marriage need not use the same slot number. Bea Lee's first slot
        // holds Cy Lee, so Al Lee goes into her second, and his dates from number 1 must arrive in
        // her columns with number 2.
        QTest::newRow("spouse on one side, with the dates")
            << QList<FixtureRecord>{P("Al Lee", "Male", {{"Spouse1", "Bea Lee"}, {"MarriageStart1", "1970-05-01"}, {"MarriageEnd1", "1980-02-03"}}),
                                    P("Bea Lee", "Female", {{"Spouse1", "Cy Lee"}}), P("Cy Lee", "Male", {{"Spouse1", "Bea Lee"}})}
            << none << L({"one-sided: Al Lee, Bea Lee"})
            << L({"Bea Lee.Spouse1=Cy Lee", "Bea Lee.Spouse2=Al Lee", "Bea Lee.MarriageStart2=1970-05-01", "Bea Lee.MarriageEnd2=1980-02-03"})
            << none;
        // Siblings point at each other through the same group of columns, so the missing side is a
        // Sibling slot whatever the sex.
        QTest::newRow("brother on one side")
            << QList<FixtureRecord>{P("Al Lee", "Male", {{"Sibling1", "Bo Lee"}}), P("Bo Lee", "Male")} << none
            << L({"one-sided: Al Lee, Bo Lee"}) << L({"Bo Lee.Sibling1=Al Lee"}) << none;
        // All five spouse slots are taken, so there is no room for Al Lee and S5 must stay. S1 to
        // S5 have no records, which is information only, so the second check lists just the
        // one-sided link.
        QTest::newRow("full group is left")
            << QList<FixtureRecord>{P("Al Lee", "Male", {{"Spouse1", "Bea Lee"}}),
                                    P("Bea Lee", "Female", {{"Spouse1", "S1"}, {"Spouse2", "S2"}, {"Spouse3", "S3"}, {"Spouse4", "S4"}, {"Spouse5", "S5"}})}
            << none << L({"no-record: Bea Lee, S1", "no-record: Bea Lee, S2", "no-record: Bea Lee, S3", "no-record: Bea Lee, S4", "no-record: Bea Lee, S5", "one-sided: Al Lee, Bea Lee"})
            << L({"Bea Lee.Spouse5=S5"}) << L({"one-sided: Al Lee, Bea Lee"});
        // Each side has a date the other lacks, giving two findings. The repair fills both blanks
        // and leaves the dates already there; two differing values for the same date are the
        // separate case "marriage dates disagree".
        QTest::newRow("marriage date on one side")
            << QList<FixtureRecord>{P("Al Lee", "Male", {{"Spouse1", "Bea Lee"}, {"MarriageEnd1", "1980-02-03"}}),
                                    P("Bea Lee", "Female", {{"Spouse1", "Al Lee"}, {"MarriageStart1", "1970-05-01"}})}
            << none << L({"one-sided-date: Al Lee, Bea Lee", "one-sided-date: Bea Lee, Al Lee"})
            << L({"Al Lee.MarriageStart1=1970-05-01", "Bea Lee.MarriageEnd1=1980-02-03", "Al Lee.MarriageEnd1=1980-02-03"}) << none;

        // 2: variants of a record's name.
        QTest::newRow("letter case variant")
            << QList<FixtureRecord>{P("Al Tam", "Male", {{"Child1", "hal tam"}}), P("Hal Tam", "Male", {{"Father", "Al Tam"}})} << none
            << L({"variant: Al Tam, Hal Tam"}) << L({"Al Tam.Child1=Hal Tam"}) << none;
        // One cell gives two findings: its spelling differs from the record's name by a leading
        // and a doubled blank, and Hal Tam doesn't name Al Tam in return. The repair must settle
        // both in one run.
        QTest::newRow("blank variant, then its missing side")
            << QList<FixtureRecord>{P("Al Tam", "Male", {{"Sibling1", " Hal  Tam"}}), P("Hal Tam", "Male")} << none
            << L({"one-sided: Al Tam, Hal Tam", "variant: Al Tam, Hal Tam"})
            << L({"Al Tam.Sibling1=Hal Tam", "Hal Tam.Sibling1=Al Tam"}) << none;
        // "hal tam" fits both records equally well, so no correction can be chosen. The finding
        // therefore shows the spelling in the cell, where a variant with a single match shows the
        // record's own name.
        QTest::newRow("variant of two records is left")
            << QList<FixtureRecord>{P("Al Tam", "Male", {{"Sibling1", "hal tam"}}), P("Hal Tam"), P("HAL TAM")} << none
            << L({"case-twins: Hal Tam, HAL TAM", "variant: Al Tam, hal tam"}) << L({"Al Tam.Sibling1=hal tam"})
            << L({"case-twins: Hal Tam, HAL TAM", "variant: Al Tam, hal tam"});

        // 3: a relative without a record is information, kept.
        QTest::newRow("name without a record")
            << QList<FixtureRecord>{P("Al Lee", "Male", {{"Child1", "Zed Lee"}})} << none << L({"no-record: Al Lee, Zed Lee"})
            << L({"Al Lee.Child1=Zed Lee"}) << none;

        // 4: own names, repeats, cycles: reported, never mended.
        QTest::newRow("own father")
            << QList<FixtureRecord>{P("Al Lee", "Male", {{"Father", "Al Lee"}})} << none << L({"own-name: Al Lee"})
            << L({"Al Lee.Father=Al Lee"}) << L({"own-name: Al Lee"});
        // Bo Lee names his father, so the link itself is sound and only the repetition is
        // reported.
        QTest::newRow("same child twice")
            << QList<FixtureRecord>{P("Al Lee", "Male", {{"Child1", "Bo Lee"}, {"Child2", "Bo Lee"}}), P("Bo Lee", "Male", {{"Father", "Al Lee"}})}
            << none << L({"repeated: Al Lee, Bo Lee"}) << L({"Al Lee.Child2=Bo Lee"}) << L({"repeated: Al Lee, Bo Lee"});
        // Every father also lists his child, so no one-sided link clouds the result. The three
        // links form one circle and must give one finding, not one for each person.
        QTest::newRow("parent cycle")
            << QList<FixtureRecord>{P("Al Lee", "Male", {{"Father", "Cy Lee"}, {"Child1", "Bo Lee"}}),
                                    P("Bo Lee", "Male", {{"Father", "Al Lee"}, {"Child1", "Cy Lee"}}),
                                    P("Cy Lee", "Male", {{"Father", "Bo Lee"}, {"Child1", "Al Lee"}})}
            << none << L({"parent-cycle: Al Lee, Bo Lee, Cy Lee"}) << none << L({"parent-cycle: Al Lee, Bo Lee, Cy Lee"});

        // 5: gaps close, marriage dates moving with their spouse.
        QTest::newRow("gap among children")
            << QList<FixtureRecord>{P("Al Lee", "Male", {{"Child1", "Bo Lee"}, {"Child3", "Cy Lee"}}), P("Bo Lee", "", {{"Father", "Al Lee"}}),
                                    P("Cy Lee", "", {{"Father", "Al Lee"}})}
            << none << L({"gap: Al Lee"}) << L({"Al Lee.Child2=Cy Lee", "Al Lee.Child3=<null>"}) << none;
        // Both values move from number 2 to number 1 and the old columns become Null. A date left
        // behind would no longer belong to any spouse.
        QTest::newRow("gap among spouses")
            << QList<FixtureRecord>{P("Al Lee", "Male", {{"Spouse2", "Bea Lee"}, {"MarriageStart2", "1970-05-01"}}),
                                    P("Bea Lee", "Female", {{"Spouse1", "Al Lee"}, {"MarriageStart1", "1970-05-01"}})}
            << none << L({"gap: Al Lee"})
            << L({"Al Lee.Spouse1=Bea Lee", "Al Lee.MarriageStart1=1970-05-01", "Al Lee.Spouse2=<null>", "Al Lee.MarriageStart2=<null>"}) << none;
        // Slot 1 has no spouse but does have a date. Moving Bea Lee there would join her to the
        // 1960 date or lose it, so nothing moves.
        QTest::newRow("gap holding marriage dates is left")
            << QList<FixtureRecord>{P("Al Lee", "Male", {{"MarriageStart1", "1960-01-01"}, {"Spouse2", "Bea Lee"}}), P("Bea Lee", "Female", {{"Spouse1", "Al Lee"}})}
            << none << L({"gap: Al Lee"}) << L({"Al Lee.Spouse2=Bea Lee", "Al Lee.MarriageStart1=1960-01-01"})
            << L({"gap: Al Lee"});

        // 6: dates that contradict each other, or are none.
        QTest::newRow("marriage dates disagree")
            << QList<FixtureRecord>{P("Al Lee", "Male", {{"Spouse1", "Bea Lee"}, {"MarriageStart1", "1970-05-01"}}),
                                    P("Bea Lee", "Female", {{"Spouse1", "Al Lee"}, {"MarriageStart1", "1971-05-01"}})}
            << none << L({"marriage-dates: Al Lee, Bea Lee"}) << L({"Al Lee.MarriageStart1=1970-05-01", "Bea Lee.MarriageStart1=1971-05-01"})
            << L({"marriage-dates: Al Lee, Bea Lee"});
        // The death in 1949 precedes the birth in 1950. Neither date can be shown to be the wrong
        // one, so the repair leaves both.
        QTest::newRow("dead before born")
            << QList<FixtureRecord>{P("Al Lee", "Male", {{"BirthDay", "1950-01-01"}, {"DeathDay", "1949-01-01"}})} << none
            << L({"death-before-birth: Al Lee"}) << none << L({"death-before-birth: Al Lee"});
        // Cy Lee's birth in 1946 is tested against each parent separately: it comes before the
        // father's in 1950 and after the mother's death in 1945, so two findings result.
        QTest::newRow("child before parent, child after mother's death")
            << QList<FixtureRecord>{P("Al Lee", "Male", {{"BirthDay", "1950-01-01"}, {"Child1", "Cy Lee"}}),
                                    P("Bea Lee", "Female", {{"BirthDay", "1920-01-01"}, {"DeathDay", "1945-01-01"}, {"Child1", "Cy Lee"}}),
                                    P("Cy Lee", "Male", {{"Father", "Al Lee"}, {"Mother", "Bea Lee"}, {"BirthDay", "1946-01-01"}})}
            << none << L({"child-after-mother: Cy Lee, Bea Lee", "child-before-parent: Cy Lee, Al Lee"}) << none
            << L({"child-after-mother: Cy Lee, Bea Lee", "child-before-parent: Cy Lee, Al Lee"});
        // Three kinds of bad value: text in another format, a number, and a text of the right form
        // for a day that doesn't exist. Reading Bea Lee's record gives Null for hers, yet the
        // second check still finds it, so the repair has not cleared the column. Nor does it count
        // as a marriage date that Al Lee lacks.
        QTest::newRow("no dates in date columns")
            << QList<FixtureRecord>{P("Al Lee", "Male", {{"Spouse1", "Bea Lee"}}), P("Bea Lee", "Female", {{"Spouse1", "Al Lee"}})}
            << L({"UPDATE Individual SET BirthDay = '15.06.1950', DeathDay = 2450000 WHERE Name = 'Al Lee'",
                  "UPDATE Individual SET MarriageEnd1 = '1970-02-30' WHERE Name = 'Bea Lee'"})
            << L({"not-a-date: Al Lee", "not-a-date: Al Lee", "not-a-date: Bea Lee"}) << L({"Al Lee.MarriageEnd1=<null>"})
            << L({"not-a-date: Al Lee", "not-a-date: Al Lee", "not-a-date: Bea Lee"});

        // 7: names of a bad form.
        QTest::newRow("outer blanks, line break, control character")
            << QList<FixtureRecord>{P(" Al Lee"), P("Bo\nLee"), P("Cy\x1b[2JLee")} << none
            << L({"name-form:  Al Lee", "name-form: Bo\nLee", "name-form: Cy\x1b[2JLee"}) << none
            << L({"name-form:  Al Lee", "name-form: Bo\nLee", "name-form: Cy\x1b[2JLee"});
        // The pair with Ü and ü shows that letter case is matched beyond ASCII.
        QTest::newRow("names differing only in letter case, any alphabet")
            << QList<FixtureRecord>{P("Jo Müller"), P("JO MÜLLER"), P("Jo Lee"), P("jo lee")} << none
            << L({"case-twins: Jo Lee, jo lee", "case-twins: Jo Müller, JO MÜLLER"}) << none
            << L({"case-twins: Jo Lee, jo lee", "case-twins: Jo Müller, JO MÜLLER"});
    }

    // Runs one row through the whole path: write, check, repair, check again. The file's bytes are
    // taken before the first check and serve twice, to show that the check changed nothing and
    // that the copy equals the unrepaired file.
    void findsAndMends()
    {
        QFETCH(QList<FixtureRecord>, records);
        QFETCH(QStringList, sql);
        QFETCH(QStringList, found);
        QFETCH(QStringList, written);
        QFETCH(QStringList, remaining);
        write(records, sql);
        // Summary() returns sorted lines, so the expected ones are sorted too and rows may list
        // them in any order.
        found.sort();
        remaining.sort();

        const QByteArray before = Bytes(path_);
        const Report r = CheckFile(path_);
        // Every record counts as a person, including those with no findings.
        QCOMPARE(r.people, records.size());
        QVERIFY(!r.cancelled);
        QCOMPARE(Summary(r.findings), found);
        QCOMPARE(Bytes(path_), before); // the check only reads

        RepairResult result;
        const std::vector<Finding> mended = repair(&result);
        // Stored() rebuilds the cell with the value now in the file, so a mismatch prints both the
        // expected and the actual value.
        for (const QString& w : written)
            QCOMPARE(Stored(path_, w), w);
        // Opens the file anew, so this tests what reached the disk rather than what the repair
        // reported. Information is left out: a relative without a record stays as it was.
        QCOMPARE(Summary(CheckFile(path_).findings, false), remaining);
        // The verdict drawn from the repaired findings must agree with the second check of the
        // file.
        QCOMPARE(FaultsRemain(mended), !remaining.isEmpty());
        // The repair must reach a decision on every fault, mended or not; only information may
        // keep the state it had when found.
        for (const Finding& f : mended)
            QVERIFY2(f.state != Finding::State::Found || f.information, qPrintable(f.problem));
        // A copy of the file as it was is made exactly when something was written.
        const bool wrote = std::any_of(mended.begin(), mended.end(), [](const Finding& f) { return f.state == Finding::State::Mended; });
        // With nothing to mend, as in the sound family, no copy may be made and its path stays
        // empty.
        QCOMPARE(!result.copy.isEmpty(), wrote);
        if (wrote)
            QCOMPARE(Bytes(result.copy), before);
    }

    // The copy before a repair takes the first free number and never replaces a file.
    void copyNamesAFreeNumber()
    {
        // A fault that can be mended is needed here, since a repair that writes nothing makes no
        // copy.
        const QList<FixtureRecord> oneSided{P("Al Lee", "Male", {{"Sibling1", "Bo Lee"}}), P("Bo Lee", "Male")};
        write(oneSided);
        const QString first = dir_.filePath(QStringLiteral("family.before-repair-1.mdb"));
        // Planted after write(), which would have removed it. It takes number 1, so the copy has
        // to move on to number 2.
        QFile planted(first);
        QVERIFY(planted.open(QIODevice::WriteOnly));
        planted.write("not ours");
        // Closing flushes the text to disk before the repair looks for a free name.
        planted.close();
        RepairResult r;
        repair(&r);
        QCOMPARE(r.copy, dir_.filePath(QStringLiteral("family.before-repair-2.mdb")));
        QCOMPARE(Bytes(first), QByteArray("not ours"));
        QVERIFY(QFile::exists(r.copy));
    }

    // A copy that cannot be made stops the repair before anything is written.
    void copyFailureWritesNothing()
    {
        // The long remark makes the file large, so that half its size is a limit reached partway
        // through the copy. The temporary array lives until the whole declaration is done, by
        // which time P() has copied the text.
        QList<FixtureRecord> family{P("Al Lee", "Male", {{"Sibling1", "Bo Lee"}}), P("Bo Lee", "Male", {{"Remark", QByteArray(200000, 'x').constData()}})};
        write(family);
        const QByteArray before = Bytes(path_);
        auto db = Database::OpenDatabase(path_);
        auto rs = db->OpenRecordset(QStringLiteral("Individual"));
        std::vector<Finding> findings = Check(db->store()).findings;
        QString error;
        {
            // Set up after the database is open and the check is done, in a block of its own, so
            // that it's gone before the closing and the reading below.
            DiskFullAt full(before.size() / 2);
            QVERIFY(full.ok());
            // Catching here lets the recordset and database be closed before the results are
            // compared. If nothing is thrown, `error` stays empty and the comparison of its
            // beginning fails.
            try {
                RepairFamily(*db, *rs, findings);
            } catch (const DbError& e) {
                error = e.text();
            }
        }
        rs->Close();
        db->Close();
        QVERIFY2(error.startsWith(QStringLiteral("The family was not repaired: the copy ")), qPrintable(error));
        QCOMPARE(Bytes(path_), before);
        // The partly written copy must not stay behind either, where it could pass for a full one.
        QCOMPARE(QDir(dir_.path()).entryList({QStringLiteral("*.before-repair-*")}, QDir::Files), QStringList());
        // The one fault of this family keeps its first state, so a failed repair doesn't claim to
        // have mended it.
        QCOMPARE(findings.front().state, Finding::State::Found);
    }

    void cancelStopsTheCheck()
    {
        write({P("Al Lee", "Male", {{"Sibling1", "Bo Lee"}}), P("Bo Lee", "Male")});
        auto store = recordstore::open(path_, recordstore::Access::Read);
        int calls = 0;
        // The callback returns true on the first call and false from the second on (1 < 2, then 2
        // < 2). The check must therefore call it at least twice, even for two records, and stop on
        // false.
        const Report r = Check(*store, [&](int) { return ++calls < 2; });
        QVERIFY(r.cancelled);
    }
};

// The class is declared in a .cpp file, so the moc output for its Q_OBJECT has to be included
// here, after the class.
QTEST_MAIN(tst_check)
#include "tst_check.moc"
