// A large file's records read on several threads, the file cut into pieces of whole
// records: the family and the report must be those of one thread reading it all, wherever
// the cuts fall. The pieces are made a few bytes long, so that a small file is cut
// between every two records.
#include "gedcom/GedcomError.h"
#include "gedcom/GedcomImport.h"
#include "gedcom/GedcomReader.h"
#include "gedcom/RecordPieces.h"
#include "tests/gedcom/GedcomTestFiles.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <limits>

using namespace gedcomtest;

namespace {

// For the time of a test: how the pieces are cut, and from what size the threads read.
class Pieces {
public:
    Pieces(qsizetype pieceBytes, unsigned threads, qint64 fromFileBytes = 0) : saved_(gedcom::pieceReading())
    {
        gedcom::pieceReading() = gedcom::PieceReading{pieceBytes, fromFileBytes, threads};
    }
    ~Pieces() { gedcom::pieceReading() = saved_; }
    static Pieces oneThread() { return Pieces(1, 1, std::numeric_limits<qint64>::max()); }

private:
    gedcom::PieceReading saved_;
};

QString cell(const QString& s) { return s.isNull() ? QStringLiteral("<null>") : s; }
QString cell(const gedcom::DateCell& d) { return d.isNull() ? QStringLiteral("<null>") : d.date.toString(Qt::ISODate) + d.text; }

// Every column of every row, and the report, as text to compare.
QStringList family(const gedcom::MappedFamily& m)
{
    QStringList out{m.report.toText()};
    for (const gedcom::PersonRow& r : m.rows) {
        QStringList row{cell(r.name), cell(r.sex), cell(r.bornPlace), cell(r.deadPlace), cell(r.remark),
                        cell(r.father), cell(r.mother), cell(r.birthDay), cell(r.deathDay)};
        for (size_t k = 0; k < r.spouses.size(); ++k)
            row << cell(r.spouses[k]) << cell(r.marriageStart[k]) << cell(r.marriageEnd[k]);
        for (const QString& c : r.children)
            row << QStringLiteral("child ") + c;
        for (const QString& s : r.siblings)
            row << QStringLiteral("sibling ") + s;
        out << row.join(QLatin1Char('|'));
    }
    return out;
}

QString mapped(const QByteArray& bytes)
{
    try {
        return family(gedcom::mapGedcom(bytes)).join(QLatin1Char('\n'));
    } catch (const gedcom::GedcomError& e) {
        return QStringLiteral("error: ") + e.text();
    }
}

// The family file imported from `bytes`, every record and the report, as text to compare.
QString imported(const QByteArray& bytes, const gedcom::ImportOptions& options = {})
{
    QTemporaryDir d;
    const QString ged = d.filePath(QStringLiteral("in.ged"));
    const QString mdb = d.filePath(QStringLiteral("out.mdb"));
    writeAll(ged, bytes);
    try {
        const gedcom::ImportReport report = gedcom::importGedcomFile(ged, mdb, options);
        QStringList out{report.toText().replace(d.path(), QStringLiteral("DIR"))};
        for (const QList<QVariant>& record : ReadAllRecords(mdb)) {
            QStringList values;
            for (const QVariant& v : record)
                values << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            out << values.join(QLatin1Char('|'));
        }
        return out.join(QLatin1Char('\n'));
    } catch (const gedcom::GedcomError& e) {
        return QStringLiteral("error: ") + QString(e.text()).replace(d.path(), QStringLiteral("DIR"));
    }
}

// People and families whose records hold what the reader counts across lines: pointers
// both ways, notes by reference, further names, events with dates that are no day.
QString people(int count)
{
    QString records;
    for (int i = 1; i <= count; ++i) {
        records += QStringLiteral("0 @I%1@ INDI\n1 NAME Person%1 /Line/\n1 SEX %2\n1 BIRT\n2 DATE ABT %3\n2 PLAC Town %1\n")
                       .arg(i)
                       .arg(i % 2 ? QLatin1Char('M') : QLatin1Char('F'))
                       .arg(1800 + i);
        records += QStringLiteral("1 FAMS @F%1@\n1 FAMC @F%2@\n2 PEDI %3\n1 NOTE @N1@\n").arg(i).arg(i / 2).arg(i % 3 ? QStringLiteral("birth") : QStringLiteral("adopted"));
        records += QStringLiteral("0 @F%1@ FAM\n1 HUSB @I%1@\n1 WIFE @I%2@\n1 HUSB @I%2@\n1 CHIL @I%3@\n1 MARR\n2 DATE BEF 1900\n")
                       .arg(i)
                       .arg(i + 1)
                       .arg(2 * i);
    }
    return records;
}

} // namespace

class TstGedcomPieces : public QObject {
    Q_OBJECT

private slots:
    void sameAsOneThread_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QString family = people(12);
        QTest::newRow("5.5.1") << file551(family + QStringLiteral("0 @N1@ NOTE a note @@ home\n1 CONT on two lines\n0 @S1@ SOUR\n1 TITL A source"));
        // The version read from the header tells how every later piece unescapes "@@".
        QTest::newRow("7.0, @@ unescaped only in front") << file70(family + QStringLiteral("0 @N1@ SNOTE @@a @@ note\n0 @U1@ SUBM"));
        QTest::newRow("CR LF line ends") << file551(family + QStringLiteral("0 @N1@ NOTE n")).replace("\n", "\r\n");
        QTest::newRow("CR line ends") << file551(family + QStringLiteral("0 @N1@ NOTE n")).replace("\n", "\r");
        QTest::newRow("LF CR line ends and blank lines") << file551(family + QStringLiteral("0 @N1@ NOTE n")).replace("\n", "\n\r\n\r");
        // Lines that begin records in other ways: blanks or a byte order mark in front, a
        // level of two zeros; a line "0x" is none, but the continuation of the one before.
        QTest::newRow("record lines of other shapes")
            << file551(QStringLiteral("  0 @I1@ INDI\n1 NAME A /B/\n00 @I2@ INDI\n1 NAME C /D/\n0x more of C\n\t0 @I3@ INDI\n1 NAME E /F/\n")
                       + QStringLiteral("\xFEFF") + QStringLiteral("0 @I4@ INDI\n1 NAME G /H/\n0\n0 @N1@ NOTE n"));
        // Counted across pieces: the first level jump is named by its line in the file.
        QTest::newRow("lines without a level, level jumps")
            << file551(family + QStringLiteral("0 @N1@ NOTE n\nwithout a level\n0 @I99@ INDI\n1 NAME J /K/\n3 DATE 1900\nmore text\n0 @I98@ INDI\n2 NOTE x"));
        QTest::newRow("records behind the trailer") << file551(family + QStringLiteral("0 @N1@ NOTE n\n0 TRLR\n0 @I99@ INDI\n1 NAME Not /Read/\n0 @X1@ SUBM"));
        QTest::newRow("no trailer") << file551(family + QStringLiteral("0 @N1@ NOTE n")).replace("0 TRLR\n", "");
        QTest::newRow("trailer with lines of its own") << file551(family + QStringLiteral("0 @N1@ NOTE n")).replace("0 TRLR\n", "0 TRLR\n2 X\nstray\n");
        QTest::newRow("no header") << file551(family).replace("0 HEAD\n", "0 @Q@ SUBM\n");
        QTest::newRow("stray lines before the header") << QByteArray("stray\n\n") + file551(family + QStringLiteral("0 @N1@ NOTE n"));
        QTest::newRow("line too long, after the first pieces")
            << file551(family + QStringLiteral("0 @N1@ NOTE ") + QString(gedcom::MaxGedcomLineLength + 1, QLatin1Char('x')));
    }

    void sameAsOneThread()
    {
        QFETCH(QByteArray, bytes);
        QString one;
        {
            const Pieces single = Pieces::oneThread();
            one = mapped(bytes);
        }
        for (const qsizetype pieceBytes : {qsizetype(1), qsizetype(50), qsizetype(300), qsizetype(100000)}) {
            for (const unsigned threads : {1u, 4u}) {
                const Pieces pieces(pieceBytes, threads);
                QCOMPARE(mapped(bytes), one);
            }
        }
    }

    // A file read as UTF-8 that turns out to be none is read again whole, by one thread; a
    // line too long to read before the bytes that are no UTF-8 is the error, as one thread
    // reading the lines in turn would have met it first.
    void notUtf8AfterAll_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray latin1 = "0 @I500@ INDI\n1 NAME Fr\xE9mont /X/\n";
        // More than the first block of the file, so that pieces are read before the rest.
        QByteArray padding = "0 @N2@ NOTE padding\n";
        while (padding.size() < (5 << 20))
            padding += "1 CONT " + QByteArray(120, 'p') + "\n";
        const QByteArray tooLong = "0 @N1@ NOTE " + QByteArray(gedcom::MaxGedcomLineLength + 1, 'x') + "\n";
        QTest::newRow("Latin-1 far into the file") << file551(people(300)).replace("0 TRLR\n", padding + latin1 + "0 TRLR\n");
        QTest::newRow("line too long before it") << file551(people(300)).replace("0 TRLR\n", tooLong + padding + latin1 + "0 TRLR\n");
        QTest::newRow("line too long in the record it is in")
            << file551(people(300)).replace("0 TRLR\n", padding + "0 @N3@ NOTE " + QByteArray(gedcom::MaxGedcomLineLength + 1, 'x') + "\xE9\n0 TRLR\n");
    }

    void notUtf8AfterAll()
    {
        QFETCH(QByteArray, bytes);
        QString one;
        {
            const Pieces single = Pieces::oneThread();
            one = imported(bytes);
        }
        const Pieces pieces(200, 3);
        QCOMPARE(imported(bytes), one);
    }

    // The details of the people beyond those held while the family is linked (here all but
    // a few, or none) come from a second reading, also in pieces, ahead of the records.
    void secondReadingSameAsOneThread_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("heldDetailBytes");
        const QByteArray family = file551(people(40) + QStringLiteral("0 @N1@ NOTE a @@ note\nwithout a level\n0 @I99@ INDI\n1 NAME J /K/\n3 DATE 1900"));
        QTest::newRow("none held") << family << 0;
        QTest::newRow("the first few held") << family << 3000;
        QTest::newRow("CR LF, none held") << QByteArray(family).replace("\n", "\r\n") << 0;
        QTest::newRow("people behind the trailer") << QByteArray(family).replace("0 TRLR\n", "0 TRLR\n0 @I77@ INDI\n1 NAME Not /Read/\n1 BIRT\n2 PLAC P\n") << 0;
    }

    void secondReadingSameAsOneThread()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, heldDetailBytes);
        gedcom::ImportOptions options;
        options.heldDetailBytes = static_cast<size_t>(heldDetailBytes);
        QString one;
        {
            const Pieces single = Pieces::oneThread();
            one = imported(bytes, options);
        }
        for (const qsizetype pieceBytes : {qsizetype(1), qsizetype(400)}) {
            const Pieces pieces(pieceBytes, 3);
            QCOMPARE(imported(bytes, options), one);
        }
    }

    // A cancel while threads read pieces stops them and leaves no file behind.
    void cancelLeavesNothing_data()
    {
        QTest::addColumn<QString>("phase");
        QTest::newRow("first reading") << QStringLiteral("Reading the GEDCOM file");
        QTest::newRow("second reading, beside the records") << QStringLiteral("Writing the family file");
    }

    void cancelLeavesNothing()
    {
        QFETCH(QString, phase);
        QTemporaryDir d;
        const QString ged = d.filePath(QStringLiteral("in.ged"));
        const QString mdb = d.filePath(QStringLiteral("out.mdb"));
        writeAll(ged, file551(people(300)));
        const Pieces pieces(200, 3);
        gedcom::ImportOptions options;
        options.heldDetailBytes = 0; // every person's details from the second reading
        int calls = 0;
        bool cancelled = false;
        try {
            gedcom::importGedcomFile(ged, mdb, options, [&](int, const QString& now) { return !(now == phase && ++calls > 2); });
        } catch (const gedcom::GedcomError& e) {
            cancelled = e.cancelled();
        }
        QVERIFY(cancelled);
        QCOMPARE(QDir(d.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("in.ged")});
    }
};

QTEST_MAIN(TstGedcomPieces)
#include "tst_gedcompieces.moc"
