// GEDCOM families both ways: every relation the import stores is stored on both sides (also
// past the slot limits and for adoptive and foster families), the export writes the families
// those relations make and no others, and export then import gives the family file back
// row for row and column for column.
#include "check/Checker.h"
#include "db/Database.h"
#include "db/Schema.h"
#include "gedcom/GedcomExport.h"
#include "gedcom/GedcomImport.h"
#include "tests/gedcom/GedcomChecker.h"
#include "tests/gedcom/GedcomTestFiles.h"
#include "tests/support/TestSupport.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>

using namespace gedcomtest;
using gedcom::GedcomVersion;

Q_DECLARE_METATYPE(gedcom::GedcomVersion)

namespace {

// Every record of a family file in the file's order, each column shown as text or <null>.
QList<QStringList> allRows(const QString& mdb)
{
    QList<QStringList> rows;
    sqlite3* h = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(mdb).constData(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(h);
        return rows;
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, "SELECT * FROM Individual ORDER BY rowid", -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            QStringList row;
            for (int c = 0; c < sqlite3_column_count(st); ++c)
                row << (sqlite3_column_type(st, c) == SQLITE_NULL
                            ? QStringLiteral("<null>")
                            : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c)));
            rows << row;
        }
    }
    sqlite3_finalize(st);
    sqlite3_close(h);
    return rows;
}

// The first difference between two family files, or an empty string.
QString firstDifference(const QString& before, const QString& after)
{
    const QList<QStringList> a = allRows(before), b = allRows(after);
    if (a.size() != b.size())
        return QStringLiteral("%1 records became %2").arg(a.size()).arg(b.size());
    for (qsizetype r = 0; r < a.size(); ++r)
        for (qsizetype c = 0; c < a[r].size(); ++c)
            if (a[r][c] != b[r].value(c))
                return QStringLiteral("record %1 (%2), %3: '%4' became '%5'")
                    .arg(r + 1)
                    .arg(a[r].value(0), schema::columnName(static_cast<int>(c)), a[r][c], b[r].value(c));
    return {};
}

// What the family check finds held on one side only.
QStringList oneSidedFindings(const QString& mdb)
{
    auto db = Database::OpenDatabase(mdb);
    QStringList found;
    for (const familycheck::Finding& f : familycheck::Check(db->store()).findings)
        if (f.kind.startsWith(QLatin1String("one-sided")))
            found << f.problem;
    db->Close();
    return found;
}

void importTo(const QString& ged, const QString& mdb)
{
    QFile::remove(mdb);
    gedcom::importGedcomFile(ged, mdb);
}

int countRecords(const QByteArray& ged, const char* tag)
{
    const QRegularExpression re(QStringLiteral("(^|\\n)0 @[^@]+@ %1\\r?\\n").arg(QLatin1String(tag)));
    return static_cast<int>(QString::fromUtf8(ged).count(re));
}

// Per person (by NAME line) of an export, how many FAMC lines the record has.
QHash<QString, int> famcPerName(const QByteArray& ged)
{
    QHash<QString, int> out;
    QString current;
    for (const QString& line : QString::fromUtf8(ged).split(QLatin1Char('\n'))) {
        const QString l = line.trimmed();
        if (l.startsWith(QLatin1String("0 ")))
            current.clear();
        else if (l.startsWith(QLatin1String("1 NAME ")))
            current = l.mid(7).remove(QLatin1Char('/'));
        else if (l.startsWith(QLatin1String("1 FAMC ")) && !current.isEmpty())
            ++out[current];
    }
    return out;
}

// Each FAM of an export as its events read: "MARR 1 JAN 1900, EVEN End of marriage 2 FEB 1930".
QStringList familyEvents(const QByteArray& ged)
{
    QStringList out;
    QString current;
    bool inFamily = false;
    for (const QString& line : QString::fromUtf8(ged).split(QStringLiteral("\r\n"))) {
        if (line.startsWith(QLatin1String("0 "))) {
            if (inFamily)
                out << current;
            inFamily = line.endsWith(QLatin1String(" FAM"));
            current.clear();
        } else if (inFamily && (line.startsWith(QLatin1String("1 MARR")) || line.startsWith(QLatin1String("1 EVEN")))) {
            current += (current.isEmpty() ? QString() : QStringLiteral(", ")) + line.mid(2);
        } else if (inFamily && (line.startsWith(QLatin1String("2 DATE ")) || line.startsWith(QLatin1String("2 TYPE ")))) {
            current += QLatin1Char(' ') + line.mid(7);
        }
    }
    return out;
}

const char* const overflowFile = "v5/overflow.ged";

} // namespace

class TestGedcomFamilies : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QString file(const QString& n) const { return dir_.filePath(n); }

private slots:
    void linksAgreeOnBothSides_data()
    {
        QTest::addColumn<QString>("source");
        addGedRows({QStringLiteral("samples"), QStringLiteral("v5"), QStringLiteral("v7")});
    }

    // What the import stores in one record, the other record stores too: the family check
    // finds no relation held on one side only.
    void linksAgreeOnBothSides()
    {
        QFETCH(QString, source);
        GEDCOM_SKIP_MISSING_SHARED(source);
        const QString mdb = file(QStringLiteral("sides.mdb"));
        importTo(source, mdb);
        const QStringList oneSided = oneSidedFindings(mdb);
        QVERIFY2(oneSided.isEmpty(), qPrintable(oneSided.mid(0, 5).join(QLatin1Char('\n'))));
    }

    void smallFilesComeBackTheSame_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<int>("families"); // written by the export
        QTest::newRow("two families of one father")
            << file551(QStringLiteral("0 @I1@ INDI\n1 NAME Al /Roe/\n1 SEX M\n0 @A@ INDI\n1 NAME Ann /Roe/\n0 @B@ INDI\n1 NAME Bob /Roe/\n"
                                      "0 @F1@ FAM\n1 HUSB @I1@\n1 CHIL @A@\n0 @F2@ FAM\n1 HUSB @I1@\n1 CHIL @B@"))
            << 2;
        QTest::newRow("a parent of no known sex, father of one and mother of another")
            << file551(QStringLiteral("0 @I1@ INDI\n1 NAME Kai /Roe/\n0 @A@ INDI\n1 NAME Ann /Roe/\n0 @B@ INDI\n1 NAME Bob /Roe/\n"
                                      "0 @F1@ FAM\n1 HUSB @I1@\n1 CHIL @A@\n0 @F2@ FAM\n1 WIFE @I1@\n1 CHIL @B@"))
            << 2;
        QTest::newRow("married twice, each lists the families otherwise")
            << file551(QStringLiteral("0 @I1@ INDI\n1 NAME Al /Roe/\n1 SEX M\n1 FAMS @F2@\n1 FAMS @F1@\n0 @I2@ INDI\n1 NAME Eve /Roe/\n1 SEX F\n"
                                      "1 FAMS @F1@\n1 FAMS @F2@\n0 @C@ INDI\n1 NAME Cy /Roe/\n1 FAMC @F2@\n"
                                      "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 MARR\n2 DATE 1 JAN 1900\n1 DIV\n2 DATE 2 FEB 1905\n"
                                      "0 @F2@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @C@\n1 MARR\n2 DATE 3 MAR 1910"))
            << 2; // one couple, and its second marriage told in the remarks
        QTest::newRow("a family of one partner without children")
            << file551(QStringLiteral("0 @I1@ INDI\n1 NAME Al /Roe/\n1 FAMS @F1@\n0 @F1@ FAM\n1 HUSB @I1@\n1 MARR")) << 1;
        QTest::newRow("two families of one partner without children")
            << file551(QStringLiteral("0 @I1@ INDI\n1 NAME Al /Roe/\n1 NOTE x\n0 @F1@ FAM\n1 HUSB @I1@\n0 @F2@ FAM\n1 HUSB @I1@")) << 2;
        // The line of such a family in the remarks is that line alone, at the start of a line.
        QTest::newRow("a note that only looks like such a family")
            << file551(QStringLiteral("0 @I1@ INDI\n1 NAME Al /Roe/\n1 NOTE Family without spouse or children: yes, said Ann\n"
                                      "2 CONT Al: Family without spouse or children: yes"))
            << 0;
    }

    // Small cases the samples do not show: stored on both sides, and the same after a cycle.
    void smallFilesComeBackTheSame()
    {
        QFETCH(QByteArray, source);
        QFETCH(int, families);
        const QString ged = file(QStringLiteral("small.ged")), first = file(QStringLiteral("small1.mdb")), second = file(QStringLiteral("small2.mdb"));
        writeAll(ged, source);
        importTo(ged, first);
        const QStringList oneSided = oneSidedFindings(first);
        QVERIFY2(oneSided.isEmpty(), qPrintable(oneSided.join(QLatin1Char('\n'))));
        const QByteArray out = exportFile(first, file(QStringLiteral("small-out.ged")), GedcomVersion::V551);
        QCOMPARE(countRecords(out, "FAM"), families);
        importTo(file(QStringLiteral("small-out.ged")), second);
        const QString diff = firstDifference(first, second);
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    void furtherMarriagesComeBack_data()
    {
        QTest::addColumn<QString>("records");
        QTest::addColumn<QStringList>("families"); // of Al and Eve as the 5.5.1 export writes them, in order
        const QString couple = QStringLiteral("0 @I1@ INDI\n1 NAME Al /Roe/\n1 SEX M\n0 @I2@ INDI\n1 NAME Eve /Lee/\n1 SEX F\n");
        auto fam = [](const char* id, const char* events) {
            return QStringLiteral("0 @%1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n%2").arg(QLatin1String(id), QLatin1String(events));
        };
        QTest::newRow("married twice") << couple + fam("F1", "1 MARR\n2 DATE 1 APR 1911\n1 DIV\n2 DATE 2 MAY 1912\n") + fam("F2", "1 MARR\n2 DATE 4 JUL 1914")
                                       << QStringList{QStringLiteral("MARR 1 APR 1911, EVEN End of marriage 2 MAY 1912"), QStringLiteral("MARR 4 JUL 1914")};
        QTest::newRow("married three times")
            << couple + fam("F1", "1 MARR\n2 DATE 1 JAN 1900\n") + fam("F2", "1 MARR\n2 DATE 1 JAN 1910\n1 DIV\n2 DATE 1 JAN 1915\n") + fam("F3", "1 MARR\n2 DATE 1 JAN 1920")
            << QStringList{QStringLiteral("MARR 1 JAN 1900"), QStringLiteral("MARR 1 JAN 1910, EVEN End of marriage 1 JAN 1915"), QStringLiteral("MARR 1 JAN 1920")};
        QTest::newRow("again without a date, then divorced")
            << couple + fam("F1", "1 MARR\n2 DATE 1 JAN 1900\n") + fam("F2", "1 MARR Y\n1 DIV\n2 DATE 2 FEB 1930")
            << QStringList{QStringLiteral("MARR 1 JAN 1900"), QStringLiteral("MARR Y, EVEN End of marriage 2 FEB 1930")};
        QTest::newRow("the same day twice") << couple + fam("F1", "1 MARR\n2 DATE 1 JAN 1900\n") + fam("F2", "1 MARR Y\n") + fam("F3", "1 MARR Y")
                                            << QStringList{QStringLiteral("MARR 1 JAN 1900"), QStringLiteral("MARR Y"), QStringLiteral("MARR Y")};
        QTest::newRow("a further family without a marriage") << couple + fam("F1", "1 MARR\n2 DATE 1 JAN 1900\n") + fam("F2", "")
                                                             << QStringList{QStringLiteral("MARR 1 JAN 1900")};
    }

    // A couple married more than once has one slot on each side; each further marriage, told
    // in the remarks of both, comes back as a family of its own, once, in every cycle.
    void furtherMarriagesComeBack()
    {
        QFETCH(QString, records);
        QFETCH(QStringList, families);
        const QString ged = file(QStringLiteral("again.ged")), first = file(QStringLiteral("again1.mdb")), second = file(QStringLiteral("again2.mdb"));
        writeAll(ged, file551(records));
        importTo(ged, first);
        for (GedcomVersion v : {GedcomVersion::V551, GedcomVersion::V70}) {
            const QByteArray out = exportFile(first, file(QStringLiteral("again-out.ged")), v);
            const QStringList problems = checker::checkGedcom(out, v == GedcomVersion::V70);
            QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
            if (v == GedcomVersion::V551)
                QCOMPARE(familyEvents(out), families);
            importTo(file(QStringLiteral("again-out.ged")), second);
            const QString diff = firstDifference(first, second);
            QVERIFY2(diff.isEmpty(), qPrintable(diff));
        }
    }

    void furtherMarriageLines_data()
    {
        QTest::addColumn<QString>("alsRemark");
        QTest::addColumn<QString>("evesRemark");
        QTest::addColumn<int>("families");
        const QString line = QStringLiteral("Married again with Eve Lee: 4 JUL 1914");
        QTest::newRow("told on both sides") << line << QStringLiteral("Married again with Al Roe: 4 JUL 1914") << 2;
        QTest::newRow("told on one side") << QStringLiteral("Born in Leeds\n") + line << QString() << 2;
        QTest::newRow("told twice on one side, once on the other")
            << line + QStringLiteral("\n") + line << QStringLiteral("Married again with Al Roe: 4 JUL 1914") << 3;
        QTest::newRow("ended, without a start") << QStringLiteral("Married again with Eve Lee: ended 1 JAN 1920") << QString() << 2;
        QTest::newRow("with someone not a spouse") << QStringLiteral("Married again with Bo Ray: 4 JUL 1914") << QString() << 1;
        QTest::newRow("in another form") << QStringLiteral("Married again with Eve Lee: 07/04/1914") << QString() << 1;
        QTest::newRow("inside a line") << QStringLiteral("Note: Married again with Eve Lee: 4 JUL 1914") << QString() << 1;
    }

    // The line the import writes is what the export reads; a line edited into another form,
    // or naming someone who is no spouse any more, is remark text and makes no family.
    void furtherMarriageLines()
    {
        QFETCH(QString, alsRemark);
        QFETCH(QString, evesRemark);
        QFETCH(int, families);
        const QString mdb = file(QStringLiteral("lines.mdb"));
        auto person = [](const QString& name, const QString& sex, const QString& spouse, const QString& remark) {
            FixtureRecord r{{QStringLiteral("Name"), name}, {QStringLiteral("Sex"), sex}, {QStringLiteral("Spouse1"), spouse}, {QStringLiteral("MarriageStart1"), QStringLiteral("1911-04-01")}};
            if (!remark.isEmpty())
                r.insert(QStringLiteral("Remark"), remark);
            return r;
        };
        WriteFamilyFile(mdb, {person(QStringLiteral("Al Roe"), QStringLiteral("Male"), QStringLiteral("Eve Lee"), alsRemark),
                              person(QStringLiteral("Eve Lee"), QStringLiteral("Female"), QStringLiteral("Al Roe"), evesRemark),
                              {{QStringLiteral("Name"), QStringLiteral("Bo Ray")}}});
        const QByteArray out = exportFile(mdb, file(QStringLiteral("lines.ged")), GedcomVersion::V551);
        QCOMPARE(countRecords(out, "FAM"), families);
        QVERIFY(checker::checkGedcom(out, false).isEmpty());
    }

    void overflowAndOtherFamilies_data()
    {
        QTest::addColumn<QString>("person");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("expected"); // for Remark: one of its lines
        auto row = [](const char* tag, const char* person, const char* column, const QString& expected) {
            QTest::newRow(tag) << QString::fromUtf8(person) << QString::fromUtf8(column) << expected;
        };
        // Six wives: Henry keeps his first five in the order of his own families, though the
        // sixth wife's record comes first in the file and the first wife's last.
        row("first spouse in the own order", "Henry Tudor", "Spouse1", QStringLiteral("Catherine Aragon"));
        row("fifth spouse", "Henry Tudor", "Spouse5", QStringLiteral("Catherine Howard"));
        row("sixth spouse in his remarks", "Henry Tudor", "Remark", QStringLiteral("Spouse: Catherine Parr, married 12 JUL 1543"));
        row("sixth spouse does not name him", "Catherine Parr", "Spouse1", QStringLiteral("<null>"));
        row("sixth spouse says it in her remarks", "Catherine Parr", "Remark", QStringLiteral("Spouse: Henry Tudor, married 12 JUL 1543"));
        row("first wife names him", "Catherine Aragon", "Spouse1", QStringLiteral("Henry Tudor"));
        row("children of the kept wives", "Henry Tudor", "Child3", QStringLiteral("Edward Tudor"));
        // Seventeen children: the parents keep the first fifteen; the others name them in the
        // remarks only, as the parents name them.
        row("fifteenth child", "Pa Big", "Child15", QStringLiteral("K15 Big"));
        row("sixteenth child in the remarks", "Ma Big", "Remark", QStringLiteral("Child: K16 Big"));
        row("fifteenth child names the father", "K15 Big", "Father", QStringLiteral("Pa Big"));
        row("sixteenth child does not", "K16 Big", "Father", QStringLiteral("<null>"));
        row("sixteenth child says it", "K16 Big", "Remark", QStringLiteral("Father: Pa Big"));
        row("sixteenth child, mother", "K16 Big", "Remark", QStringLiteral("Mother: Ma Big"));
        row("sixteen brothers and sisters name each other", "K1 Big", "Sibling15", QStringLiteral("K16 Big"));
        row("the sixteenth names the first", "K16 Big", "Sibling1", QStringLiteral("K1 Big"));
        row("the seventeenth has no room on the other side", "K17 Big", "Sibling1", QStringLiteral("<null>"));
        row("the seventeenth says where they are", "K17 Big", "Remark",
            QStringLiteral("Further brothers and sisters: see the children of Pa Big and Ma Big"));
        row("the others say it too", "K1 Big", "Remark", QStringLiteral("Further brothers and sisters: see the children of Pa Big and Ma Big"));
        // Foster, adoptive and second families: in the remarks on both sides, in no slot.
        row("foster child keeps the birth parents", "Oliver Twist", "Father", QStringLiteral("Edwin Leeford"));
        row("foster child", "Oliver Twist", "Remark", QStringLiteral("Foster child of: Mr Brownlow"));
        row("foster parent lists no child", "Mr Brownlow", "Child1", QStringLiteral("<null>"));
        row("foster parent says it", "Mr Brownlow", "Remark", QStringLiteral("Foster parent of: Oliver Twist"));
        row("adopted child", "Moses Levi", "Remark", QStringLiteral("Adopted child of: Bithiah Pharaoh"));
        row("adoptive parent keeps her own child", "Bithiah Pharaoh", "Child1", QStringLiteral("Prince Pharaoh"));
        row("adoptive parent, no second child", "Bithiah Pharaoh", "Child2", QStringLiteral("<null>"));
        row("adoptive parent says it", "Bithiah Pharaoh", "Remark", QStringLiteral("Adoptive parent of: Moses Levi"));
        row("no brother by adoption", "Prince Pharaoh", "Sibling1", QStringLiteral("<null>"));
        row("the birth sister", "Moses Levi", "Sibling1", QStringLiteral("Miriam Levi"));
        row("second family without a pedigree", "Tom Second", "Remark", QStringLiteral("Also child of: Bert Second"));
        row("its father lists his own child only", "Bert Second", "Child2", QStringLiteral("<null>"));
        row("its father says it", "Bert Second", "Remark", QStringLiteral("Also parent of: Tom Second"));
        row("its daughter names no brother", "Sis Second", "Sibling1", QStringLiteral("<null>"));
    }

    void overflowAndOtherFamilies()
    {
        QFETCH(QString, person);
        QFETCH(QString, column);
        QFETCH(QString, expected);
        const QString mdb = file(QStringLiteral("overflow.mdb"));
        if (!QFileInfo::exists(mdb))
            importTo(fixture(QLatin1String(overflowFile)), mdb);
        const QList<QVariant> rec = ReadRecord(mdb, person);
        QVERIFY2(!rec.isEmpty(), qPrintable(person));
        const QString got = shown(rec.value(schema::columnPosition(column)));
        if (column == QLatin1String("Remark"))
            QVERIFY2(got.split(QLatin1Char('\n')).contains(expected), qPrintable(got));
        else
            QCOMPARE(got, expected);
    }

    void exportWritesTheSourcesFamilies_data()
    {
        QTest::addColumn<QString>("source");
        addGedRows({QStringLiteral("samples")});
    }

    // Real files come back with as many families as they had, within 1 %, and nobody is the
    // child of more families than before.
    void exportWritesTheSourcesFamilies()
    {
        QFETCH(QString, source);
        GEDCOM_SKIP_MISSING_SHARED(source);
        const QString mdb = file(QStringLiteral("fams.mdb"));
        importTo(source, mdb);
        const QByteArray in = readAll(source), out = exportFile(mdb, file(QStringLiteral("fams.ged")), GedcomVersion::V551);
        const int before = countRecords(in, "FAM"), after = countRecords(out, "FAM");
        QVERIFY2(qAbs(after - before) * 100 <= before, qPrintable(QStringLiteral("%1 families became %2").arg(before).arg(after)));
        QVERIFY(out.count("\r\n1 FAMC ") <= in.count("\n1 FAMC "));
    }

    void familiesOfTheStoredRelations_data()
    {
        QTest::addColumn<QString>("person");
        QTest::addColumn<int>("famc");
        QTest::newRow("a child of the kept parents") << QStringLiteral("K1 Big") << 2; // and the group with K16, who names no parent
        QTest::newRow("a child without parents in the slots") << QStringLiteral("K16 Big") << 1;
        QTest::newRow("a child with nothing in the slots") << QStringLiteral("K17 Big") << 0;
        QTest::newRow("a foster child") << QStringLiteral("Oliver Twist") << 1;
        QTest::newRow("an adopted child") << QStringLiteral("Moses Levi") << 1;
        QTest::newRow("a child of two families") << QStringLiteral("Tom Second") << 1;
    }

    // One family per couple and per single parent with children, and one of brothers and
    // sisters only where they name each other without shared parents: never a family for
    // every pair of them.
    void familiesOfTheStoredRelations()
    {
        QFETCH(QString, person);
        QFETCH(int, famc);
        const QString mdb = file(QStringLiteral("stored.mdb"));
        if (!QFileInfo::exists(mdb))
            importTo(fixture(QLatin1String(overflowFile)), mdb);
        const QByteArray out = exportFile(mdb, file(QStringLiteral("stored.ged")), GedcomVersion::V551);
        // Henry with five wives, the Big couple with the group of sixteen, Leeford, Levi,
        // Pharaoh, Al and Bert Second: Parr and Brownlow are in remarks only.
        QCOMPARE(countRecords(out, "FAM"), 12);
        QCOMPARE(famcPerName(out).value(person), famc);
    }

    // Someone in twenty families as a partner and twenty as a child, some pointers given
    // twice: each family counts once, whichever side names it and however long the
    // person's list of families has grown.
    void personInManyFamilies()
    {
        QString records = QStringLiteral("0 @P@ INDI\n1 NAME Max /Many/\n1 SEX M\n");
        for (int k = 1; k <= 20; ++k)
            records += QStringLiteral("1 FAMS @F%1@\n1 FAMC @G%1@\n").arg(k);
        records += QStringLiteral("1 FAMS @F20@\n1 FAMS @F3@\n1 FAMC @G20@\n1 FAMC @G2@\n");
        for (int k = 1; k <= 20; ++k)
            records += QStringLiteral("0 @W%1@ INDI\n1 NAME Wife%1 /Many/\n1 SEX F\n1 FAMS @F%1@\n"
                                      "0 @D%1@ INDI\n1 NAME Dad%1 /Many/\n1 SEX M\n1 FAMS @G%1@\n"
                                      "0 @F%1@ FAM\n1 HUSB @P@\n1 WIFE @W%1@\n"
                                      "0 @G%1@ FAM\n1 HUSB @D%1@\n1 CHIL @P@\n")
                           .arg(k);
        const QString ged = file(QStringLiteral("many.ged")), mdb = file(QStringLiteral("many.mdb"));
        writeAll(ged, file551(records));
        importTo(ged, mdb);
        const QList<QVariant> max = ReadRecord(mdb, QStringLiteral("Max Many"));
        QVERIFY(!max.isEmpty());
        QCOMPARE(shown(max.value(schema::columnPosition(QStringLiteral("Spouse5")))), QStringLiteral("Wife5 Many"));
        QCOMPARE(shown(max.value(schema::columnPosition(QStringLiteral("Father")))), QStringLiteral("Dad1 Many"));
        const QStringList remark = shown(max.value(schema::columnPosition(QStringLiteral("Remark")))).split(QLatin1Char('\n'));
        QCOMPARE(remark.filter(QRegularExpression(QStringLiteral("^Spouse: Wife\\d+ Many$"))).size(), 15);
        QCOMPARE(remark.filter(QRegularExpression(QStringLiteral("^Also child of: Dad\\d+ Many$"))).size(), 19);
        QCOMPARE(remark.filter(QStringLiteral("again")).size(), 0);
        QStringList unique = remark;
        QCOMPARE(unique.removeDuplicates(), 0);
        const QStringList oneSided = oneSidedFindings(mdb);
        QVERIFY2(oneSided.isEmpty(), qPrintable(oneSided.join(QLatin1Char('\n'))));
    }

    // A child both partners list without naming them comes out in the couple's family, not
    // in one family of each partner.
    void childListedByACouple()
    {
        const QString n = QStringLiteral("Name");
        const QString mdb = file(QStringLiteral("listed.mdb"));
        WriteFamilyFile(mdb, {{{n, QStringLiteral("Pat Lee")}, {QStringLiteral("Sex"), QStringLiteral("Male")}, {QStringLiteral("Spouse1"), QStringLiteral("Sue Lee")}, {QStringLiteral("Child1"), QStringLiteral("Kit Lee")}},
                              {{n, QStringLiteral("Sue Lee")}, {QStringLiteral("Sex"), QStringLiteral("Female")}, {QStringLiteral("Spouse1"), QStringLiteral("Pat Lee")}, {QStringLiteral("Child1"), QStringLiteral("Kit Lee")}},
                              {{n, QStringLiteral("Kit Lee")}, {QStringLiteral("Father"), QStringLiteral("Bo Ray")}},
                              {{n, QStringLiteral("Bo Ray")}, {QStringLiteral("Child1"), QStringLiteral("Kit Lee")}}});
        const QByteArray out = exportFile(mdb, file(QStringLiteral("listed.ged")), GedcomVersion::V551);
        QCOMPARE(countRecords(out, "FAM"), 2);
        QCOMPARE(famcPerName(out).value(QStringLiteral("Kit Lee")), 2);
    }

    void roundTripIsStable_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<GedcomVersion>("version");
        const QStringList subs{QStringLiteral("samples"), QStringLiteral("v5"), QStringLiteral("v7")};
        auto add = [&](const QString& label, const QString& root) {
            for (const QString& sub : subs)
                for (const QString& f : gedFiles(root + QLatin1Char('/') + sub))
                    for (GedcomVersion v : {GedcomVersion::V551, GedcomVersion::V70})
                        QTest::newRow(qPrintable(QStringLiteral("%1%2/%3 as %4").arg(label, sub, QFileInfo(f).fileName(), gedcom::versionName(v)))) << f << v;
        };
        add(QString(), fixtureDir());
        if (haveShared())
            add(QStringLiteral("shared/"), sharedDir());
        else
            QTest::newRow("shared corpus") << QString() << GedcomVersion::V551;
    }

    // After the first import, export and import give the same family file, row for row and
    // column for column, and again on the next cycle: no remark grows, no order changes.
    void roundTripIsStable()
    {
        QFETCH(QString, source);
        QFETCH(GedcomVersion, version);
        GEDCOM_SKIP_MISSING_SHARED(source);
        const QString first = file(QStringLiteral("cycle1.mdb")), second = file(QStringLiteral("cycle2.mdb")), third = file(QStringLiteral("cycle3.mdb"));
        importTo(source, first);
        exportFile(first, file(QStringLiteral("cycle1.ged")), version);
        importTo(file(QStringLiteral("cycle1.ged")), second);
        const QString diff = firstDifference(first, second);
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
        exportFile(second, file(QStringLiteral("cycle2.ged")), version);
        importTo(file(QStringLiteral("cycle2.ged")), third);
        const QString again = firstDifference(second, third);
        QVERIFY2(again.isEmpty(), qPrintable(again));
    }
};

QTEST_MAIN(TestGedcomFamilies)
#include "tst_gedcomfamilies.moc"
