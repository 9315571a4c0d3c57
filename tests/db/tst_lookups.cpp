// Name lookups and the date test.
#include "db/DateTest.h"
#include "db/Database.h"
#include "db/NameLookups.h"
#include "db/Recordset.h"
#include "db/Schema.h"
#include "db/sqlite/NameFold.h"
#include "tests/support/PgTestServer.h"
#include "tests/support/TestSupport.h"

#include <QTemporaryDir>
#include <QTest>

// Tests name search, case folding, surname splitting and date conversion, mostly with tables of
// rows. One family file is written and opened before the first test; the search rows share its
// recordset and only move its current record, so each row sets its own starting position. The
// folding, surname and date tests work on plain values and use no family. Each function ending in
// _data fills the table for the test of the same name, which then runs once per row.
class TestLookups : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    // Members are destroyed in reverse order, so the recordset goes before the database, and both
    // before the temporary directory.
    std::unique_ptr<Database> db_;
    std::unique_ptr<Recordset> rs_;
    QString family_;

    // Serves both as the records written and as the expected result, so a name added here also
    // gets its own search row. The order counts, because tableStillIntactAfterHostileNames
    // compares the whole list.
    static QStringList storedNames()
    {
        return {QStringLiteral("Hans Müller"), QStringLiteral("Émile Zola"), QStringLiteral("Łukasz Nowak"),
                QStringLiteral("Sean O'Neil"), QStringLiteral("Robert'); DROP TABLE Individual;--"),
                QStringLiteral("Say \"Hi\" Smith"), QStringLiteral("SELECT FROM WHERE"), QStringLiteral("Ἀλέξανδρος Παππάς"),
                QStringLiteral("Иван Петров"), QStringLiteral("山田 太郎"), QStringLiteral("Emoji 👨‍👩‍👧 Family"),
                QString(10000, QLatin1Char('x')), QStringLiteral("100% _wild_ [card]")};
    }

private slots:
    void initTestCase()
    {
        QList<FixtureRecord> recs;
        for (const QString& n : storedNames())
            recs << FixtureRecord{{QStringLiteral("Name"), n}};
        family_ = TestFamilyLocation(dir_, QStringLiteral("names.mdb"));
        WriteFamilyFile(family_, recs);
        db_ = Database::OpenDatabase(family_);
        rs_ = db_->OpenRecordset(QStringLiteral("Individual"), 2);
    }

    void findIndividual_data()
    {
        // An empty "found" means that the search must miss.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("found");
        // Every stored name must find itself. The row label is cut to 24 characters, which keeps
        // the 10000-letter name out of the test output.
        for (const QString& n : storedNames())
            QTest::newRow(qPrintable(n.left(24))) << n << n;
        QTest::newRow("umlaut in other case") << QStringLiteral("HANS MÜLLER") << QStringLiteral("Hans Müller");
        QTest::newRow("accent in other case") << QStringLiteral("émile zola") << QStringLiteral("Émile Zola");
        QTest::newRow("Polish in other case") << QStringLiteral("łukasz nowak") << QStringLiteral("Łukasz Nowak");
        // Mixes both directions of case. The typed name ends in Σ and the stored one in ς; case
        // folding turns both into σ, while plain lowercasing need not make them equal.
        QTest::newRow("Greek in other case") << QStringLiteral("ἀλέξανδρος ΠΑΠΠΆΣ") << QStringLiteral("Ἀλέξανδρος Παππάς");
        QTest::newRow("Cyrillic in other case") << QStringLiteral("иван петров") << QStringLiteral("Иван Петров");
        QTest::newRow("apostrophe in other case") << QStringLiteral("sean o'neil") << QStringLiteral("Sean O'Neil");
        QTest::newRow("wildcards are no wildcards") << QStringLiteral("100% _wild_ [card]") << QStringLiteral("100% _wild_ [card]");
        // As a LIKE pattern this would match the stored "100% _wild_ [card]"; the search must take
        // the percent sign literally.
        QTest::newRow("like-pattern misses") << QStringLiteral("100%") << QString();
        QTest::newRow("part of a name misses") << QStringLiteral("Hans") << QString();
        QTest::newRow("outer blank misses") << QStringLiteral("Hans Müller ") << QString();
        QTest::newRow("empty name misses") << QString() << QString();
    }

    void findIndividual()
    {
        QFETCH(QString, typed);
        QFETCH(QString, found);
        rs_->MoveFirst();
        // Start on the second record, so that a miss which rewinds to the first one is noticed.
        rs_->MoveNext();
        const QVariant before = rs_->Bookmark();
        QCOMPARE(FindIndividual(*rs_, typed), !found.isEmpty());
        if (found.isEmpty())
            QCOMPARE(rs_->Bookmark(), before); // a miss leaves the current record where it was
        else
            QCOMPARE(rs_->field(schema::Name).toString(), found);
    }

    // Test functions run in the order they are declared, so by now every name, quotes and SQL text
    // included, has been written and searched for.
    void tableStillIntactAfterHostileNames()
    {
        QCOMPARE(ReadNames(family_), storedNames());
    }

    // The name index's keys: ASCII names take a short way, and must come out as every other
    // name does, or a name stored by one way is not found by the other.
    void foldedAsUnicodeFolds_data()
    {
        QTest::addColumn<QByteArray>("utf8");
        QByteArray everyAscii;
        // Covers 0 to 127, so NUL is in the string as well.
        for (int c = 0; c < 0x80; ++c)
            everyAscii += static_cast<char>(c);
        QTest::newRow("every ASCII character") << everyAscii;
        QTest::newRow("mixed case") << QByteArray("McDONALD o'Neil-SMITH");
        QTest::newRow("empty") << QByteArray("");
        // The explicit length keeps the bytes after the NUL; without it the array would end at
        // "Ab".
        QTest::newRow("NUL inside") << QByteArray("Ab\0Cd", 5);
        QTest::newRow("non-ASCII last") << QByteArray("HANS M\xc3\x9c");
        QTest::newRow("non-ASCII first") << QByteArray("\xc3\x89MILE ZOLA");
        // The E is written as \x45 because a hex escape takes in every hex digit that follows. The
        // split literal in the "not UTF-8" row keeps its D, E and F out of the escape for the same
        // reason.
        QTest::newRow("sharp s and Greek") << QByteArray("STRA\xc3\x9f\x45 \xce\xa3\xce\x9f\xce\xa6");
        QTest::newRow("not UTF-8") << QByteArray("ABC\xff\xfe"
                                                 "DEF");
    }

    void foldedAsUnicodeFolds()
    {
        QFETCH(QByteArray, utf8);
        // Qt's own decode, fold and encode is the reference, also for malformed bytes, which
        // decoding replaces.
        QCOMPARE(FoldNameUtf8(utf8), QString::fromUtf8(utf8).toCaseFolded().toUtf8());
    }

    void surnameOf_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("surname");
        QTest::newRow("one word") << QStringLiteral("Anna") << QStringLiteral("Anna");
        // The surname keeps the blank before it; a name without a blank comes back whole.
        QTest::newRow("two words") << QStringLiteral("John Smith") << QStringLiteral(" Smith");
        QTest::newRow("three words") << QStringLiteral("Anna Maria Berg") << QStringLiteral(" Berg");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("one letter") << QStringLiteral("A") << QStringLiteral("A");
        QTest::newRow("non-ASCII") << QStringLiteral("Hans Müller") << QStringLiteral(" Müller");
    }

    void surnameOf()
    {
        QFETCH(QString, name);
        QFETCH(QString, surname);
        QCOMPARE(SurnameOf(name), surname);
    }

    // An invalid QDate marks text that must be refused.
    void dateTest_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        QTest::newRow("mm/dd/yyyy") << QStringLiteral("06/15/1950") << QDate(1950, 6, 15);
        QTest::newRow("m/d/yyyy") << QStringLiteral("6/5/1950") << QDate(1950, 6, 5);
        QTest::newRow("blanks around") << QStringLiteral(" 6/5/1950 ") << QDate(1950, 6, 5);
        QTest::newRow("two-digit year, 1900s") << QStringLiteral("1/2/50") << QDate(1950, 1, 2);
        QTest::newRow("two-digit year, 2000s") << QStringLiteral("1/2/05") << QDate(2005, 1, 2);
        QTest::newRow("leap day 2000") << QStringLiteral("02/29/2000") << QDate(2000, 2, 29);
        QTest::newRow("first day") << QStringLiteral("01/01/0001") << QDate(1, 1, 1);
        QTest::newRow("last day") << QStringLiteral("12/31/9999") << QDate(9999, 12, 31);
        QTest::newRow("month 13") << QStringLiteral("13/45/2000") << QDate();
        QTest::newRow("Feb 30") << QStringLiteral("02/30/2000") << QDate();
        // 1900 is divisible by 100 but not by 400, so it has no leap day, unlike 2000 above.
        QTest::newRow("leap day 1900") << QStringLiteral("02/29/1900") << QDate();
        // 15 cannot be a month, and the parser must not swap day and month to make it fit.
        QTest::newRow("day first is refused") << QStringLiteral("15/06/1950") << QDate();
        QTest::newRow("ISO is not month first") << QStringLiteral("1950-06-15") << QDate();
        QTest::newRow("year zero") << QStringLiteral("01/01/0000") << QDate();
        QTest::newRow("word") << QStringLiteral("yesterday") << QDate();
        QTest::newRow("empty") << QString() << QDate();
        QTest::newRow("three-digit year") << QStringLiteral("1/1/950") << QDate();
    }

    void dateTest()
    {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        const auto d = datetest::parse(text);
        QCOMPARE(d.has_value(), date.isValid());
        if (d) {
            QCOMPARE(*d, date);
            // For example, "1/2/50" is read as 1950-01-02, and its shown form must give that same
            // date again.
            QCOMPARE(datetest::parse(datetest::display(*d)), d); // the shown form reads back
        }
    }

    void shownAndStoredForms()
    {
        QCOMPARE(datetest::display(QDate(1950, 6, 5)), QStringLiteral("06/05/1950"));
        QCOMPARE(datetest::display(QDate(1, 1, 1)), QStringLiteral("01/01/0001"));
        QCOMPARE(datetest::storage(QDate(1950, 6, 5)), QStringLiteral("1950-06-05"));
        // Takes the stored text, year first, and returns it month first; a null value gives an
        // empty string.
        QCOMPARE(datetest::displayValue(QVariant(QStringLiteral("1950-06-05"))), QStringLiteral("06/05/1950"));
        QCOMPARE(datetest::displayValue(QVariant()), QString());
    }
};

QTEST_GUILESS_MAIN(TestLookups)
#include "tst_lookups.moc"
