// GEDCOM export: the structure of what we write (checked by an independent checker, on
// the shared samples too), the mapping of records to INDI and FAM, long notes, and the
// round trip of generated families.
#include "db/Database.h"
#include "gedcom/GedcomError.h"
#include "gedcom/GedcomExport.h"
#include "gedcom/GedcomImport.h"
#include "tests/gedcom/FamilyGenerator.h"
#include "tests/gedcom/GedcomChecker.h"
#include "tests/gedcom/GedcomTestFiles.h"
#include "tests/support/TestSupport.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace gedcomtest;
using gedcom::GedcomVersion;

// Runs family files through exportFile and judges the bytes that come back: by the checker, by
// exact lines looked for in order, and by importing them again and comparing the records. The
// checker is tried first, on small files written by hand, because later tests take an empty list
// of problems from it as proof. Families come from imported samples, from records spelled out in
// the data tables, or from the generator, and they all lie in one temporary directory. The last
// test calls the export directly, to see what becomes of a file already at the target. Declaring
// the metatype lets a version be a column of the data tables.
Q_DECLARE_METATYPE(gedcom::GedcomVersion)

namespace {

// Compares two family files through their texts: first the list of names, order included, then the
// records column by column. A null and an empty text count as different, because shown gives
// "<null>" for the null. The check macros return from this function only and not from the test
// that called it, so a caller should do nothing after it that relies on a match; both callers make
// it their last step.
void compareFamilies(const QString& before, const QString& after)
{
    // The names must agree before the loop, since each name of the first file is then used to read
    // a record from both.
    const QStringList names = ReadNames(before);
    QCOMPARE(ReadNames(after), names);
    for (const QString& n : names) {
        const QList<QVariant> a = ReadRecord(before, n), b = ReadRecord(after, n);
        // Stops at the first difference and names the person, the column and both values. A column
        // beyond the end of a record reads as an invalid value, which shown gives as "<null>".
        for (int c = 0; c < schema::ColumnCount; ++c)
            if (shown(a.value(c)) != shown(b.value(c)))
                QFAIL(qPrintable(QStringLiteral("%1, %2: '%3' became '%4'").arg(n, schema::columnName(c), shown(a.value(c)), shown(b.value(c)))));
    }
}

} // namespace

// Qt Test calls a slot ending in _data once to fill the table, then the slot of the same name once
// for each row. One object serves the whole run, so files in dir_ outlive a row and a test: some
// tests reuse them on purpose, others must remove or replace them first.
class TestGedcomExport : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    // Gives a path in the shared directory and creates nothing. Two tests that pick the same name
    // would meet each other's file.
    QString file(const QString& n) const { return dir_.filePath(n); }

private slots:
    // Small files with the fault each should raise, and one valid file for which the checker must
    // stay silent. The problem column holds a piece of the expected message, so rewording a
    // message in the checker can break a row here.
    void checkerFindsFaults_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("v7");
        QTest::addColumn<QString>("problem");
        // A complete 5.5.1 header with its submitter record, so that a row built on it fails for
        // the records added after it and not for the header.
        const QByteArray head = "0 HEAD\n1 SOUR X\n1 SUBM @U@\n1 GEDC\n2 VERS 5.5.1\n2 FORM LINEAGE-LINKED\n1 CHAR UTF-8\n0 @U@ SUBM\n1 NAME n\n";
        QTest::newRow("valid") << head + "0 @I1@ INDI\n1 NAME A /B/\n0 TRLR\n"
                               << false << QString();
        QTest::newRow("level jump") << head + "0 @I1@ INDI\n2 NAME A\n0 TRLR\n"
                                    << false << QStringLiteral("skips a level");
        QTest::newRow("dangling pointer") << head + "0 @I1@ INDI\n1 FAMS @F1@\n0 TRLR\n"
                                          << false << QStringLiteral("does not exist");
        QTest::newRow("one-sided link") << head + "0 @I1@ INDI\n0 @F1@ FAM\n1 CHIL @I1@\n0 TRLR\n"
                                        << false << QStringLiteral("CHIL without FAMC");
        // The line is 7 bytes of "1 NOTE " and 260 of text, 267 in all, which is over the limit of
        // 255.
        QTest::newRow("long line") << head + "0 @I1@ INDI\n1 NOTE " + QByteArray(260, 'x') + "\n0 TRLR\n"
                                   << false << QStringLiteral("bytes long");
        QTest::newRow("lone @") << head + "0 @I1@ INDI\n1 NOTE a@b\n0 TRLR\n"
                                << false << QStringLiteral("unescaped @");
        // Written out without head, because head holds the very SUBM lines that this row must
        // lack.
        QTest::newRow("no SUBM") << QByteArray("0 HEAD\n1 SOUR X\n1 GEDC\n2 VERS 5.5.1\n2 FORM LINEAGE-LINKED\n1 CHAR UTF-8\n0 TRLR\n") << false
                                 << QStringLiteral("SUBM");
        QTest::newRow("7.0 without BOM") << QByteArray("0 HEAD\n1 GEDC\n2 VERS 7.0\n0 TRLR\n") << true << QStringLiteral("byte order mark");
        // The literal is split after the byte order mark because a hex escape takes in every hex
        // digit that follows: joined, the 0 of "0 HEAD" would become part of \xBF.
        QTest::newRow("7.0 undeclared extension") << QByteArray("\xEF\xBB\xBF"
                                                                "0 HEAD\n1 GEDC\n2 VERS 7.0\n0 @I1@ INDI\n1 _X y\n0 TRLR\n")
                                                  << true
                                                  << QStringLiteral("SCHMA");
        QTest::newRow("7.0 CONC") << QByteArray("\xEF\xBB\xBF"
                                                "0 HEAD\n1 GEDC\n2 VERS 7.0\n0 @I1@ INDI\n1 NOTE a\n2 CONC b\n0 TRLR\n")
                                  << true
                                  << QStringLiteral("CONC");
    }

    void checkerFindsFaults()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, v7);
        QFETCH(QString, problem);
        const QStringList found = checker::checkGedcom(bytes, v7);
        // An empty problem demands a silent checker. Otherwise one match anywhere in the joined
        // messages is enough, so a file may raise further problems and still pass.
        if (problem.isEmpty())
            QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
        else
            QVERIFY2(found.join(QLatin1Char('\n')).contains(problem), qPrintable(found.join(QLatin1Char('\n'))));
    }

    // Six fixtures give twelve rows, one for each version, and the shared corpus adds three
    // sources and so six rows. The base names of the sources must differ, because the test names
    // the imported family file after them: a second dates.ged from another directory would be
    // checked against the family of the first.
    void exportsAreValid_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<GedcomVersion>("version");
        QStringList sources;
        for (const char* s : {"samples/pres2020.ged", "samples/kennedy.ged", "samples/shakespeare.ged", "v7/structures.ged",
                              "v5/dates.ged", "v7/remarriage.ged"})
            sources << fixture(QLatin1String(s));
        // Without the shared corpus a single row with an empty path stands in for it, so that the
        // run reports a skip instead of silently testing less. The version in that row is there
        // only to fill the column.
        if (haveShared())
            for (const char* s : {"v7/fs-maximal70.ged", "v5/date-all.ged", "v7/fs-remarriage2.ged"})
                sources << sharedDir() + QLatin1Char('/') + QLatin1String(s);
        else
            QTest::newRow("shared corpus") << QString() << GedcomVersion::V70;
        for (const QString& s : sources) {
            const QString n = QFileInfo(s).fileName();
            QTest::newRow(qPrintable(n + QStringLiteral(" as 5.5.1"))) << s << GedcomVersion::V551;
            QTest::newRow(qPrintable(n + QStringLiteral(" as 7.0"))) << s << GedcomVersion::V70;
        }
    }

    // A sample imported and exported again is valid GEDCOM of the version asked for.
    void exportsAreValid()
    {
        QFETCH(QString, source);
        QFETCH(GedcomVersion, version);
        // Has to come before the path is used, since the placeholder row has no file to import.
        GEDCOM_SKIP_MISSING_SHARED(source);
        const QString mdb = file(QFileInfo(source).completeBaseName() + QStringLiteral(".mdb"));
        // The sample is imported by whichever of its two rows runs first, and the other row
        // exports the same family file in the other version.
        if (!QFileInfo::exists(mdb))
            gedcom::importGedcomFile(source, mdb);
        const QByteArray out = exportFile(mdb, file(QStringLiteral("out.ged")), version);
        const QStringList problems = checker::checkGedcom(out, version == GedcomVersion::V70);
        // Shows ten problems at most, as one mistake in the export can repeat for every record of
        // a large sample.
        QVERIFY2(problems.isEmpty(), qPrintable(problems.mid(0, 10).join(QLatin1Char('\n'))));
        // A person without a name keeps its reference, so the records are counted by their tag.
        static const QRegularExpression indi(QStringLiteral("\r\n0 @[^@]+@ INDI\r\n"));
        // The export also writes an INDI for a relative who has no record, so equal counts mean
        // both that nobody was lost and that the imported samples name no such relative.
        QCOMPARE(QString::fromUtf8(out).count(indi), ReadNames(mdb).size());
    }

    // The expected lines are picked lines, not the whole file: other lines may stand between them,
    // but their order counts. They also fix how references are given out, such as @I1@ for the
    // first record.
    void mapping_data()
    {
        QTest::addColumn<QList<FixtureRecord>>("records");
        QTest::addColumn<GedcomVersion>("version");
        QTest::addColumn<QStringList>("lines"); // lines the export must hold, in this order
        // John and Mary both record the marriage and the child, and Kim names both parents. All of
        // this must come together in one family, @F1@, and not in one for each person who mentions
        // it.
        const FixtureRecord john{{QStringLiteral("Name"), QStringLiteral("John Smith")}, {QStringLiteral("Sex"), QStringLiteral("Male")}, {QStringLiteral("BirthDay"), QDate(1950, 6, 15)}, {QStringLiteral("BornPlace"), QStringLiteral("Leeds")}, {QStringLiteral("Spouse1"), QStringLiteral("Mary Ann Jones")}, {QStringLiteral("MarriageStart1"), QDate(1975, 5, 3)}, {QStringLiteral("MarriageEnd1"), QDate(1990, 1, 2)}, {QStringLiteral("Child1"), QStringLiteral("Kim Smith")}};
        const FixtureRecord mary{{QStringLiteral("Name"), QStringLiteral("Mary Ann Jones")}, {QStringLiteral("Sex"), QStringLiteral("Female")}, {QStringLiteral("Spouse1"), QStringLiteral("John Smith")}, {QStringLiteral("MarriageStart1"), QDate(1975, 5, 3)}, {QStringLiteral("MarriageEnd1"), QDate(1990, 1, 2)}, {QStringLiteral("Child1"), QStringLiteral("Kim Smith")}, {QStringLiteral("Remark"), QStringLiteral("Line one\nLine two")}};
        const FixtureRecord kim{{QStringLiteral("Name"), QStringLiteral("Kim Smith")}, {QStringLiteral("Father"), QStringLiteral("John Smith")}, {QStringLiteral("Mother"), QStringLiteral("Mary Ann Jones")}};
        // Shared by both versions, whose rows differ only in the header lines put in front. The
        // last word of a name becomes the surname, so "Mary Ann Jones" goes out as Mary Ann
        // /Jones/. The end of the marriage is an EVEN with a TYPE, after the MARR that holds its
        // start.
        const QStringList family = {QStringLiteral("0 @I1@ INDI"), QStringLiteral("1 NAME John /Smith/"), QStringLiteral("1 SEX M"),
                                    QStringLiteral("1 BIRT"), QStringLiteral("2 DATE 15 JUN 1950"), QStringLiteral("2 PLAC Leeds"),
                                    QStringLiteral("1 FAMS @F1@"), QStringLiteral("0 @I2@ INDI"), QStringLiteral("1 NAME Mary Ann /Jones/"),
                                    QStringLiteral("1 SEX F"), QStringLiteral("1 NOTE Line one"), QStringLiteral("2 CONT Line two"),
                                    QStringLiteral("1 FAMS @F1@"), QStringLiteral("0 @I3@ INDI"), QStringLiteral("1 FAMC @F1@"),
                                    QStringLiteral("0 @F1@ FAM"), QStringLiteral("1 HUSB @I1@"), QStringLiteral("1 WIFE @I2@"),
                                    QStringLiteral("1 CHIL @I3@"), QStringLiteral("1 MARR"), QStringLiteral("2 DATE 3 MAY 1975"),
                                    QStringLiteral("1 EVEN"), QStringLiteral("2 TYPE End of marriage"), QStringLiteral("2 DATE 2 JAN 1990"),
                                    QStringLiteral("0 TRLR")};
        QTest::newRow("5.5.1 couple and child") << QList<FixtureRecord>{john, mary, kim} << GedcomVersion::V551
                                                << (QStringList{QStringLiteral("0 HEAD"), QStringLiteral("1 SUBM @U1@"), QStringLiteral("2 VERS 5.5.1"),
                                                                QStringLiteral("2 FORM LINEAGE-LINKED"), QStringLiteral("1 CHAR UTF-8"),
                                                                QStringLiteral("0 @U1@ SUBM")}
                                                    + family);
        QTest::newRow("7.0 couple and child") << QList<FixtureRecord>{john, mary, kim} << GedcomVersion::V70
                                              << (QStringList{QStringLiteral("0 HEAD"), QStringLiteral("1 GEDC"), QStringLiteral("2 VERS 7.0")} + family);
        // Nobody here has a sex or a parent. Bo comes before Cy, so Bo is written as HUSB and Cy
        // as WIFE. Ann and Bo still need a family to be siblings in, and it gets @F2@, after the
        // couple's @F1@, with CHIL lines and no parent.
        const FixtureRecord a{{QStringLiteral("Name"), QStringLiteral("Ann")}, {QStringLiteral("Sibling1"), QStringLiteral("Bo Lund")}};
        const FixtureRecord b{{QStringLiteral("Name"), QStringLiteral("Bo Lund")}, {QStringLiteral("Sibling1"), QStringLiteral("Ann")}, {QStringLiteral("Spouse1"), QStringLiteral("Cy Lund")}};
        const FixtureRecord c{{QStringLiteral("Name"), QStringLiteral("Cy Lund")}, {QStringLiteral("Spouse1"), QStringLiteral("Bo Lund")}};
        QTest::newRow("siblings without parents, couple without dates")
            << QList<FixtureRecord>{a, b, c} << GedcomVersion::V551
            << QStringList{QStringLiteral("1 NAME /Ann/"), QStringLiteral("1 FAMC @F2@"), QStringLiteral("1 FAMC @F2@"), QStringLiteral("1 FAMS @F1@"),
                           QStringLiteral("0 @F1@ FAM"), QStringLiteral("1 HUSB @I2@"), QStringLiteral("1 WIFE @I3@"), QStringLiteral("1 MARR Y"),
                           QStringLiteral("0 @F2@ FAM"), QStringLiteral("1 CHIL @I1@"), QStringLiteral("1 CHIL @I2@"), QStringLiteral("0 TRLR")};
        // Old Ek exists only as Dan's father. He still gets a record, numbered after the real
        // ones: Dan is @I1@ and Old Ek @I2@, so that HUSB has something to point at.
        const FixtureRecord orphanRef{{QStringLiteral("Name"), QStringLiteral("Dan Ek")}, {QStringLiteral("Father"), QStringLiteral("Old Ek")}, {QStringLiteral("Remark"), QStringLiteral("me@home")}};
        QTest::newRow("relative without a record, @ doubled")
            << QList<FixtureRecord>{orphanRef} << GedcomVersion::V551
            << QStringList{QStringLiteral("1 NOTE me@@home"), QStringLiteral("1 FAMC @F1@"), QStringLiteral("0 @I2@ INDI"),
                           QStringLiteral("1 NAME Old /Ek/"), QStringLiteral("1 FAMS @F1@"), QStringLiteral("1 HUSB @I2@"), QStringLiteral("1 CHIL @I1@")};
    }

    void mapping()
    {
        QFETCH(QList<FixtureRecord>, records);
        QFETCH(GedcomVersion, version);
        QFETCH(QStringList, lines);
        // The same two file names serve each row, so a row relies on WriteFamilyFile to put its
        // own family in place of the one before; exportFile removes the old GEDCOM file itself.
        const QString mdb = file(QStringLiteral("map.mdb"));
        WriteFamilyFile(mdb, records);
        const QByteArray out = exportFile(mdb, file(QStringLiteral("map.ged")), version);
        const QStringList got = QString::fromUtf8(out).split(QStringLiteral("\r\n"));
        // Each wanted line is searched for from just after the last one found, and must match a
        // whole line. If a line is found at index 4, the next search starts at 5, which is what
        // enforces the order and lets repeated lines be counted apart.
        qsizetype at = 0;
        for (const QString& want : lines) {
            const qsizetype found = got.indexOf(want, at);
            QVERIFY2(found >= 0, qPrintable(QStringLiteral("missing after line %1: %2\n%3").arg(at).arg(want, got.join(QLatin1Char('\n')))));
            at = found + 1;
        }
        QVERIFY(checker::checkGedcom(out, version == GedcomVersion::V70).isEmpty());
    }

    // Each remark needs more than 255 bytes on some line, because the test demands a CONC in the
    // 5.5.1 export of every row. A short remark would fail here even if exported correctly.
    void longRemarks_data()
    {
        QTest::addColumn<QString>("remark");
        QString wide;
        // Measured in UTF-8, since the limit is in bytes. One piece is 18 bytes but 9 UTF-16
        // units, so 67 pieces make 1206 bytes. Its characters take one to four bytes, and the last
        // one is a surrogate pair, so a careless cut can fall inside a character in either
        // encoding.
        while (wide.toUtf8().size() < 1200)
            wide += QStringLiteral("Łódź 東京\U0001F333");
        QTest::newRow("multi-byte characters") << wide;
        // Each @ is doubled in 5.5.1, so 600 of them become 1200 bytes. A cut between the two
        // halves of a pair would leave a lone @ on both sides.
        QTest::newRow("escaped @ at every split") << QString(600, QLatin1Char('@'));
        // Blanks lie near any place where the line could be cut, and three more end the text. None
        // may be dropped on the way out or back.
        QTest::newRow("blanks") << QStringLiteral("word ").repeated(120) + QStringLiteral("   end   ");
        QTest::newRow("no blanks at all") << QString(1000, QLatin1Char('x'));
        // The 300 é are 600 bytes, so this line is too long by bytes though not by much when
        // counted in characters. The empty line in the middle and the line break at the very end
        // must come back too.
        QTest::newRow("several long lines") << QString(300, QLatin1Char('a')) + QStringLiteral("\n\n") + QString(300, QChar(0x00E9)) + QLatin1Char('\n');
    }

    // CONC splits keep every line within 255 bytes without cutting a character, and the
    // text comes back exactly; 7.0 has no CONC and keeps long lines whole.
    void longRemarks()
    {
        QFETCH(QString, remark);
        const QString mdb = file(QStringLiteral("long.mdb"));
        WriteFamilyFile(mdb, {FixtureRecord{{QStringLiteral("Name"), QStringLiteral("Long Note")}, {QStringLiteral("Remark"), remark}}});
        for (GedcomVersion v : {GedcomVersion::V551, GedcomVersion::V70}) {
            const QByteArray out = exportFile(mdb, file(QStringLiteral("long.ged")), v);
            const QStringList problems = checker::checkGedcom(out, v == GedcomVersion::V70);
            QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
            // Tests both directions at once: 5.5.1 must have split the text, and 7.0 must not
            // contain the tag at all.
            QCOMPARE(out.contains("CONC"), v == GedcomVersion::V551);
            // Maps the bytes straight to rows, without writing a family file, so the remark is
            // compared as the import reads it. The one person exported is row 0.
            const gedcom::MappedFamily back = gedcom::mapGedcom(out);
            QCOMPARE(back.rows.at(0).remark, remark);
        }
    }

    void roundTrip_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<GedcomVersion>("version");
        // The seed is in the row name, so a failing family can be generated again. Three seeds in
        // two versions make six rows.
        for (quint32 seed : {1u, 2u, 3u}) {
            QTest::newRow(qPrintable(QStringLiteral("seed %1, 5.5.1").arg(seed))) << seed << GedcomVersion::V551;
            QTest::newRow(qPrintable(QStringLiteral("seed %1, 7.0").arg(seed))) << seed << GedcomVersion::V70;
        }
    }

    // Exported and imported again, a family gives the same records, column for column.
    void roundTrip()
    {
        QFETCH(quint32, seed);
        QFETCH(GedcomVersion, version);
        const QString before = file(QStringLiteral("gen%1.mdb").arg(seed));
        // Generated once for each seed; the row for the second version exports the same family.
        if (!QFileInfo::exists(before))
            WriteFamilyFile(before, familygen::Generator(seed).family(12, 3));
        // Guards the test itself: with a tiny or empty family the comparison below would pass and
        // show little.
        QVERIFY(ReadNames(before).size() > 40);
        exportFile(before, file(QStringLiteral("gen.ged")), version);
        const QString after = file(QStringLiteral("gen-back.mdb"));
        QFile::remove(after);
        const gedcom::ImportReport report = gedcom::importGedcomFile(file(QStringLiteral("gen.ged")), after);
        // A renamed person or a value set aside by the import would mean that the export wrote
        // something the import could not take back as it was. The report is checked first because
        // it says more than a differing column does.
        QVERIFY(report.renames.empty());
        QCOMPARE(report.keptTotal(), 0);
        compareFamilies(before, after);
    }

    // Each row follows one column of one person and gives the text expected after the trip; other
    // columns may change unnoticed. Sex, for instance, goes out as the code M and comes back as
    // "Male", whatever letter case was stored.
    void roundTripChanges_data()
    {
        QTest::addColumn<QList<FixtureRecord>>("records");
        QTest::addColumn<QString>("person");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("after");
        const QString n = QStringLiteral("Name");
        QTest::newRow("sex spelled otherwise") << QList<FixtureRecord>{{{n, QStringLiteral("A B")}, {QStringLiteral("Sex"), QStringLiteral("male")}}}
                                               << QStringLiteral("A B") << QStringLiteral("Sex") << QStringLiteral("Male");
        QTest::newRow("empty place") << QList<FixtureRecord>{{{n, QStringLiteral("A B")}, {QStringLiteral("BornPlace"), QString(QLatin1String(""))}}}
                                     << QStringLiteral("A B") << QStringLiteral("BornPlace") << QStringLiteral("<null>");
        // Only P Q lists the child. The export writes the family with links from both sides, so K
        // Q comes back with a father.
        QTest::newRow("one-sided child gets its parent")
            << QList<FixtureRecord>{{{n, QStringLiteral("P Q")}, {QStringLiteral("Child1"), QStringLiteral("K Q")}}, {{n, QStringLiteral("K Q")}}}
            << QStringLiteral("K Q") << QStringLiteral("Father") << QStringLiteral("P Q");
        // Neither parent names the other, but being HUSB and WIFE of the child's family makes them
        // spouses on the way back.
        QTest::newRow("parents become spouses")
            << QList<FixtureRecord>{{{n, QStringLiteral("P Q")}, {QStringLiteral("Sex"), QStringLiteral("Male")}},
                                    {{n, QStringLiteral("R Q")}, {QStringLiteral("Sex"), QStringLiteral("Female")}},
                                    {{n, QStringLiteral("K Q")}, {QStringLiteral("Father"), QStringLiteral("P Q")}, {QStringLiteral("Mother"), QStringLiteral("R Q")}}}
            << QStringLiteral("P Q") << QStringLiteral("Spouse1") << QStringLiteral("R Q");
        // H X has only the father, so H X belongs to another family than A X and B X, who have
        // both parents. A X starts with H X as Sibling1 and B X as Sibling2; after the trip the
        // full brother B X comes first and H X moves to Sibling2.
        QTest::newRow("half brother after the full ones")
            << QList<FixtureRecord>{{{n, QStringLiteral("F X")}, {QStringLiteral("Child1"), QStringLiteral("H X")}, {QStringLiteral("Child2"), QStringLiteral("A X")}, {QStringLiteral("Child3"), QStringLiteral("B X")}},
                                    {{n, QStringLiteral("H X")}, {QStringLiteral("Father"), QStringLiteral("F X")}, {QStringLiteral("Sibling1"), QStringLiteral("A X")}, {QStringLiteral("Sibling2"), QStringLiteral("B X")}},
                                    {{n, QStringLiteral("M X")}},
                                    {{n, QStringLiteral("A X")}, {QStringLiteral("Father"), QStringLiteral("F X")}, {QStringLiteral("Mother"), QStringLiteral("M X")}, {QStringLiteral("Sibling1"), QStringLiteral("H X")}, {QStringLiteral("Sibling2"), QStringLiteral("B X")}},
                                    {{n, QStringLiteral("B X")}, {QStringLiteral("Father"), QStringLiteral("F X")}, {QStringLiteral("Mother"), QStringLiteral("M X")}, {QStringLiteral("Sibling1"), QStringLiteral("H X")}, {QStringLiteral("Sibling2"), QStringLiteral("A X")}}}
            << QStringLiteral("A X") << QStringLiteral("Sibling2") << QStringLiteral("H X");
    }

    // What a round trip changes, as the help says.
    void roundTripChanges()
    {
        QFETCH(QList<FixtureRecord>, records);
        QFETCH(QString, person);
        QFETCH(QString, column);
        QFETCH(QString, after);
        const QString before = file(QStringLiteral("chg.mdb")), back = file(QStringLiteral("chg-back.mdb"));
        WriteFamilyFile(before, records);
        exportFile(before, file(QStringLiteral("chg.ged")), GedcomVersion::V551);
        QFile::remove(back);
        gedcom::importGedcomFile(file(QStringLiteral("chg.ged")), back);
        // The column is looked up by name, so the rows do not depend on its position in the
        // schema.
        QCOMPARE(shown(ReadRecord(back, person).value(schema::columnPosition(column))), after);
    }

    void keptThroughRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<GedcomVersion>("version");
        QTest::addColumn<QStringList>("lines");   // lines the export must hold, in this order
        QTest::addColumn<QStringList>("missing"); // parts of lines it must not hold
        // I2 and I3 have no name; the import calls them "Unnamed I2" and "Unnamed I3".
        const QByteArray source = file70(QStringLiteral("0 @I1@ INDI\n1 NAME Alex /Berg/\n1 SEX X\n1 FAMS @F1@\n"
                                                        "0 @I3@ INDI\n1 SEX F\n1 FAMS @F1@\n0 @I2@ INDI\n1 FAMC @F1@\n"
                                                        "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I3@\n1 CHIL @I2@"));
        // 5.5.1 gets U as the sex, with the real value in a _SEX line below it. Neither @I4@ nor
        // @F2@ may appear: they would mean that a nameless person had been given a new number or
        // that the family had been written twice.
        QTest::newRow("5.5.1") << source << GedcomVersion::V551
                               << QStringList{QStringLiteral("1 NAME Alex /Berg/"), QStringLiteral("1 SEX U"), QStringLiteral("2 _SEX X"),
                                              QStringLiteral("0 @I3@ INDI"), QStringLiteral("1 SEX F"), QStringLiteral("0 @I2@ INDI")}
                               << QStringList{QStringLiteral("Unnamed"), QStringLiteral("@I4@"), QStringLiteral("@F2@")};
        // 7.0 can say X directly, so the extra _SEX line must be absent.
        QTest::newRow("7.0") << source << GedcomVersion::V70
                             << QStringList{QStringLiteral("1 NAME Alex /Berg/"), QStringLiteral("1 SEX X"), QStringLiteral("0 @I3@ INDI"),
                                            QStringLiteral("1 SEX F"), QStringLiteral("0 @I2@ INDI")}
                             << QStringList{QStringLiteral("Unnamed"), QStringLiteral("_SEX")};
    }

    // A sex of X and a person without a name go out as what they are, and come back the same.
    void keptThroughRoundTrip()
    {
        QFETCH(QByteArray, source);
        QFETCH(GedcomVersion, version);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, missing);
        const QString ged = file(QStringLiteral("kept.ged")), first = file(QStringLiteral("kept.mdb")), second = file(QStringLiteral("kept-back.mdb"));
        writeAll(ged, source);
        // Both rows use the same file names, so the family imported by the row before is removed
        // first.
        QFile::remove(first);
        gedcom::importGedcomFile(ged, first);
        // The names stand in the order of the records in the source, I3 before I2, and not in the
        // order of their numbers.
        QCOMPARE(ReadNames(first), (QStringList{QStringLiteral("Alex Berg"), QStringLiteral("Unnamed I3"), QStringLiteral("Unnamed I2")}));
        const QByteArray out = exportFile(first, file(QStringLiteral("kept-out.ged")), version);
        const QStringList got = QString::fromUtf8(out).split(QStringLiteral("\r\n"));
        qsizetype at = 0;
        for (const QString& want : lines) {
            const qsizetype found = got.indexOf(want, at);
            QVERIFY2(found >= 0, qPrintable(QStringLiteral("missing after line %1: %2\n%3").arg(at).arg(want, got.join(QLatin1Char('\n')))));
            at = found + 1;
        }
        // Searches the whole text and not whole lines, so a placeholder name is caught wherever it
        // turns up.
        for (const QString& part : missing)
            QVERIFY2(!QString::fromUtf8(out).contains(part), qPrintable(part));
        const QStringList problems = checker::checkGedcom(out, version == GedcomVersion::V70);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
        QFile::remove(second);
        const gedcom::ImportReport report = gedcom::importGedcomFile(file(QStringLiteral("kept-out.ged")), second);
        // The import reports a placeholder given to a nameless person as a rename, so two are
        // expected here, where roundTrip expects none.
        QVERIFY(report.renames.size() == 2); // the two placeholders, named as before
        compareFamilies(first, second);
    }

    // Tries three exports onto one existing file, and their order matters: the refused one and the
    // cancelled one must each leave the old bytes, and the last one replaces them.
    void existingTargetKept()
    {
        const QString mdb = file(QStringLiteral("keep.mdb")), ged = file(QStringLiteral("keep.ged"));
        WriteFamilyFile(mdb, {FixtureRecord{{QStringLiteral("Name"), QStringLiteral("A B")}}});
        writeAll(ged, "precious");
        auto db = Database::OpenDatabase(mdb);
        QVERIFY_THROWS_EXCEPTION(gedcom::GedcomError, gedcom::exportGedcomFile(*db, ged, GedcomVersion::V551, false));
        QCOMPARE(readAll(ged), QByteArray("precious"));
        // Overwriting is allowed this time, but the progress callback returns false, which cancels
        // the export. The cancel arrives as a GedcomError, and the old file must still be whole.
        QVERIFY_THROWS_EXCEPTION(gedcom::GedcomError,
                                 gedcom::exportGedcomFile(*db, ged, GedcomVersion::V551, true, [](int, const QString&) { return false; }));
        QCOMPARE(readAll(ged), QByteArray("precious"));
        gedcom::exportGedcomFile(*db, ged, GedcomVersion::V551, true);
        QVERIFY(readAll(ged).startsWith("0 HEAD"));
    }
};

QTEST_MAIN(TestGedcomExport)
#include "tst_gedcomexport.moc"
