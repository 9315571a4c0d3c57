// GEDCOM import: the fixture files (and the shared corpus when present), character sets and
// line forms, dates, the mapping of persons and families, limits and large families, unique
// names, the report, files and values too large to take, and the safe writing of the file.
#include "db/Database.h"
#include "gedcom/GedcomError.h"
#include "gedcom/GedcomExport.h"
#include "gedcom/GedcomImport.h"
#include "gedcom/GedcomReader.h"
#include "gedcom/GedcomText.h"
#include "tests/gedcom/GedcomTestFiles.h"
#include "tests/support/TestSupport.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>
#include <sys/stat.h>

using namespace gedcomtest;

namespace {

// The value of `column` in the record `person` after importing `bytes`.
QString importedValue(const QTemporaryDir& dir, const QByteArray& bytes, const QString& person, const QString& column)
{
    // Both names are the same for each call, so one folder holds a single input and a single
    // result at a time, each replaced by the next row.
    const QString ged = dir.filePath(QStringLiteral("in.ged"));
    const QString mdb = dir.filePath(QStringLiteral("out.mdb"));
    // The import refuses a target that exists unless replacing is asked for. Without this removal
    // the second row to come here would end in an error.
    QFile::remove(mdb);
    writeAll(ged, bytes);
    gedcom::importGedcomFile(ged, mdb);
    const QList<QVariant> rec = ReadRecord(mdb, person);
    // QVERIFY returns without a value and cannot stand in a function that returns a QString. The
    // failure is therefore handed back as text, which differs from any expected value and shows
    // the names that are there when the caller compares.
    if (rec.isEmpty())
        return QStringLiteral("<no record %1 among %2>").arg(person, ReadNames(mdb).join(QStringLiteral(", ")));
    return shown(rec.value(schema::columnPosition(column)));
}

// In bytes. SQLite applies this limit to a single text or blob and also to a whole table row. One
// test goes over it with a single value of 20001 characters, another with two values of 12000
// each, which pass alone and fail together.
constexpr int LowLengthLimit = 20000;

// Run by SQLite for every connection opened while it is registered.
int lowerLengthLimit(sqlite3* db, char**, const sqlite3_api_routines*)
{
    // Changes the limit of this one connection only. The return value has to be SQLITE_OK, because
    // an error from an automatic extension makes the opening of the connection fail.
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, LowLengthLimit);
    return SQLITE_OK;
}

// Lists the unfinished files an import may leave beside its target. Their names start with a dot,
// which makes them hidden on Unix. Without QDir::Hidden the list would come back empty whatever
// lay in the folder, and the checks for leftovers would pass for no reason.
QStringList partFiles(const QString& dir)
{
    return QDir(dir).entryList({QStringLiteral(".*.part*")}, QDir::Files | QDir::Hidden);
}

} // namespace

// Tests the import on two levels. mapGedcom() takes bytes and gives back rows and a report without
// a family file, which suits questions of names, links and counts. importGedcomFile() goes from
// file to file and throws GedcomError, which is what the tests of storing, refusing, cancelling
// and cleaning up need. Slots that work in dir_ remove their target first or use a name of their
// own; the others make a temporary folder, so that a search for leftovers sees their own import
// only.
class TestGedcomImport : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private slots:
    void everyFileImports_data()
    {
        QTest::addColumn<QString>("path");
        addGedRows({QStringLiteral("v5"), QStringLiteral("v7"), QStringLiteral("samples")});
    }

    // Every file imports, with one record per INDI record of the file.
    void everyFileImports()
    {
        QFETCH(QString, path);
        GEDCOM_SKIP_MISSING_SHARED(path);
        QVERIFY2(QFileInfo::exists(path), qPrintable(path));
        const QString mdb = dir_.filePath(QFileInfo(path).completeBaseName() + QStringLiteral("-all.mdb"));
        // The name keeps neither folder nor version, so v5/notes.ged and v7/notes.ged both give
        // notes-all.mdb. The file of the earlier row has to go, or the import would refuse the
        // existing target.
        QFile::remove(mdb);
        gedcom::ImportReport report;
        try {
            report = gedcom::importGedcomFile(path, mdb);
        } catch (const gedcom::GedcomError& e) {
            // Turns the exception into a failure that carries the importer's own message, so the
            // row tells which file was refused and why.
            QFAIL(qPrintable(e.text()));
        }
        const QString text = gedcom::decodeGedcomBytes(readAll(path)).text;
        // Counts the records without the reader under test. A match needs level 0 at the start of
        // the text or after a line end of either kind, then an optional cross-reference, then INDI
        // as a whole word. "0 @I1@ INDI" and "0 INDI" count, "1 NOTE INDI" does not. The blanks
        // allowed before the level cover indented files and the second half of CR LF.
        static const QRegularExpression indi(QStringLiteral("(?:^|[\\r\\n])\\s*0 (?:@[^@]+@ )?INDI\\b"));
        const int expected = static_cast<int>(text.count(indi));
        QCOMPARE(report.people, expected);
        const QStringList names = ReadNames(mdb);
        // The report says how many people the importer believes it stored; this asks the family
        // file itself. Two people stored under one name, or one lost on the way, would show here
        // even if the report were right.
        QCOMPARE(names.size(), expected);
        auto db = Database::OpenDatabase(mdb); // a usable family file, indexes and all
        QVERIFY(db->isOpen());
    }

    void charFilesReadAlike_data()
    {
        QTest::addColumn<QString>("path");
        addGedRows({QStringLiteral("v5"), QStringLiteral("v7")}, [](const QString& name) { return name.startsWith(QLatin1String("char")); });
    }

    // The character-set files say the same things in different bytes: the same submitter
    // name, and where they carry a note, the same special characters at its end.
    void charFilesReadAlike()
    {
        QFETCH(QString, path);
        GEDCOM_SKIP_MISSING_SHARED(path);
        const gedcom::DecodedText d = gedcom::decodeGedcomBytes(readAll(path));
        gedcom::GedcomReader reader(d.text);
        gedcom::GedcomNode r;
        QString submitter, note;
        // The same node is filled again for each record, so what is wanted from a record has to be
        // copied out before the next turn of the loop.
        while (reader.readRecord(r)) {
            if (r.tag == QLatin1String("HEAD"))
                note = r.childValue(QLatin1StringView("NOTE"));
            if (r.tag == QLatin1String("SUBM"))
                submitter = r.childValue(QLatin1StringView("NAME"));
        }
        // The repository's fixtures and the shared corpus name different submitters. The folder at
        // the start of the path decides which one is expected.
        QCOMPARE(submitter, path.startsWith(fixtureDir()) ? QStringLiteral("Ingrid Falkenrath") : QStringLiteral("Luther Tychonievich"));
        if (!note.isEmpty())
            QVERIFY2(note.endsWith(QString::fromUtf8("\xC2\xB6 \xE2\x98\xBA \xF0\x92\x8D\x85")), qPrintable(note));
    }

    void encodingsGiveTheSameNames_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("names");
        // The first placeholder is the CHAR label, the second the name of the second person. Label
        // and bytes are chosen separately, because some rows make them disagree: UTF-8 bytes
        // labelled ANSEL must still be read as UTF-8.
        const QString body = QStringLiteral("0 HEAD\n1 GEDC\n2 VERS 5.5.1\n1 CHAR %1\n0 @I1@ INDI\n1 NAME Zo\u00EB /M\u00FCller/\n"
                                            "0 @I2@ INDI\n1 NAME %2\n0 TRLR\n");
        const QString polish = QStringLiteral("\u0141ukasz /\u017B\u00F3\u0142\u0107/");
        const QStringList both = {QStringLiteral("Zo\u00EB M\u00FCller"), QStringLiteral("\u0141ukasz \u017B\u00F3\u0142\u0107")};
        // Writes the code units byte by byte, so the result does not depend on the byte order of
        // the machine, and half a surrogate pair goes through unchanged where an encoder would
        // replace it. U+0141 becomes 41 01 with le set and 01 41 without.
        auto utf16 = [](const QString& s, bool le, bool bom) {
            QByteArray out;
            if (bom)
                out += le ? QByteArray("\xFF\xFE", 2) : QByteArray("\xFE\xFF", 2);
            for (QChar c : s) {
                const char lo = static_cast<char>(c.unicode() & 0xFF), hi = static_cast<char>(c.unicode() >> 8);
                out.append(le ? lo : hi);
                out.append(le ? hi : lo);
            }
            return out;
        };
        QTest::newRow("UTF-8") << body.arg(QStringLiteral("UTF-8"), polish).toUtf8() << both;
        // The mark stands in front of the level of the first line. If it stayed in the text, that
        // line would no longer begin with 0 and the header would not be found.
        QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF") + body.arg(QStringLiteral("UTF-8"), polish).toUtf8() << both;
        QTest::newRow("UTF-8 labelled ANSEL") << body.arg(QStringLiteral("ANSEL"), polish).toUtf8() << both;
        QTest::newRow("UTF-16LE with BOM") << utf16(body.arg(QStringLiteral("UNICODE"), polish), true, true) << both;
        // Nothing but the bytes can tell the encoding here: the CHAR line is itself UTF-16 and can
        // be read only once the byte order is known. The text begins with 00 30, the digit 0 with
        // its high byte first.
        QTest::newRow("UTF-16BE without BOM") << utf16(body.arg(QStringLiteral("UNICODE"), polish), false, false) << both;
        // Half of a surrogate pair is no character; the text keeps it as the file has it.
        const QString lone = QStringLiteral("Ann") + QChar(0xD800);
        QTest::newRow("UTF-16LE, a lone surrogate") << utf16(body.arg(QStringLiteral("UNICODE"), lone + QStringLiteral(" /Berg/")), true, true)
                                                    << QStringList{both.front(), lone + QStringLiteral(" Berg")};
        // ANSEL puts the accent in front of its letter: E8 = diaeresis, E7 = dot above, E2 = acute.
        QTest::newRow("ANSEL") << QByteArray("0 HEAD\n1 CHAR ANSEL\n0 @I1@ INDI\n1 NAME Zo\xE8"
                                             "e /M\xE8u"
                                             "ller/\n"
                                             "0 @I2@ INDI\n1 NAME \xA1ukasz /\xE7Z\xE2o\xB1\xE2"
                                             "c/\n0 TRLR\n")
                               << both;
        // 8A and 9E are letters in Windows-1252 but control characters in Latin-1, so the second
        // name shows which of the two ANSI means. The literals are broken after these escapes
        // because the following "a" is a hexadecimal digit and C++ would read it as part of the
        // escape.
        QTest::newRow("ANSI") << QByteArray("0 HEAD\n1 CHAR ANSI\n0 @I1@ INDI\n1 NAME Zo\xEB /M\xFCller/\n0 @I2@ INDI\n1 NAME \x8A"
                                            "arl /\x9E"
                                            "ak/\n0 TRLR\n")
                              << QStringList{QStringLiteral("Zo\u00EB M\u00FCller"), QStringLiteral("\u0160arl \u017Eak")};
        // Code page 437: 89 = e with diaeresis, 81 = u with diaeresis, 82 = e acute (a low quote in 1252).
        QTest::newRow("IBMPC") << QByteArray("0 HEAD\n1 CHAR IBMPC\n0 @I1@ INDI\n1 NAME Zo\x89 /M\x81ller/\n0 @I2@ INDI\n1 NAME John /Fr\x82mont/\n0 TRLR\n")
                               << QStringList{QStringLiteral("Zo\u00EB M\u00FCller"), QStringLiteral("John Fr\u00E9mont")};
        // The bytes EB and FC mean the same letters in Latin-1 and Windows-1252, so this row is
        // about the label being known, not about a difference between the sets.
        QTest::newRow("Latin-1 label") << QByteArray("0 HEAD\n1 CHAR LATIN1\n0 @I1@ INDI\n1 NAME Zo\xEB /M\xFCller/\n0 TRLR\n")
                                       << QStringList{QStringLiteral("Zo\u00EB M\u00FCller")};
        QTest::newRow("ASCII") << QByteArray("0 HEAD\n1 CHAR ASCII\n0 @I1@ INDI\n1 NAME Zoe /Muller/\n0 TRLR\n")
                               << QStringList{QStringLiteral("Zoe Muller")};
        // One line that is no valid UTF-8 must not spoil the others. C3 AB in the first name still
        // gives one letter, while the lone FC in the second is read as ANSI. Reading the whole
        // file as ANSI would turn the first name's letter into two characters.
        QTest::newRow("UTF-8 with an ANSI line") << QByteArray("0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME Zo\xC3\xAB /Berg/\n0 @I2@ INDI\n1 NAME /M\xFCller/\n0 TRLR\n")
                                                 << QStringList{QStringLiteral("Zo\u00EB Berg"), QStringLiteral("M\u00FCller")};
        // A reader that splits at LF only would see this whole file as a single line and find no
        // person in it.
        QTest::newRow("CR line ends") << QByteArray("0 HEAD\r1 CHAR UTF-8\r0 @I1@ INDI\r1 NAME Ann /Berg/\r0 TRLR\r")
                                      << QStringList{QStringLiteral("Ann Berg")};
        // Blanks and a tab before the level and an empty line between records are passed over.
        // None of them may end up in a name or count as a record.
        QTest::newRow("CRLF and leading blanks") << QByteArray("0 HEAD\r\n  1 CHAR UTF-8\r\n0 @I1@ INDI\r\n\t1 NAME Ann /Berg/\r\n\r\n0 TRLR\r\n")
                                                 << QStringList{QStringLiteral("Ann Berg")};
    }

    void encodingsGiveTheSameNames()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, names);
        const gedcom::MappedFamily m = gedcom::mapGedcom(bytes);
        QStringList got;
        for (const gedcom::PersonRow& r : m.rows)
            got << r.name;
        // The lists are compared in order, so the rows also have to come out in the order of the
        // INDI records in the file.
        QCOMPARE(got, names);
    }

    // Only a character set the file names and this program does not know is worth a warning.
    void charsetWarnings_data()
    {
        QTest::addColumn<QByteArray>("charLine");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<bool>("warned");
        QTest::newRow("IBMPC") << QByteArray("1 CHAR IBMPC\n") << QStringLiteral("IBMPC") << false;
        // The blank is dropped before the name is looked up: both spellings have to give the
        // encoding IBMPC.
        QTest::newRow("IBM PC with a blank") << QByteArray("1 CHAR IBM PC\n") << QStringLiteral("IBMPC") << false;
        QTest::newRow("ANSI") << QByteArray("1 CHAR ANSI\n") << QStringLiteral("ANSI") << false;
        QTest::newRow("unknown set") << QByteArray("1 CHAR MACINTOSH\n") << QStringLiteral("ANSI") << true;
        // A file without a CHAR line is warned about as well. Its byte 82 fits neither ASCII nor
        // UTF-8, so ANSI is only assumed.
        QTest::newRow("no CHAR line") << QByteArray() << QStringLiteral("ANSI") << true;
    }

    void charsetWarnings()
    {
        QFETCH(QByteArray, charLine);
        QFETCH(QString, encoding);
        QFETCH(bool, warned);
        // The byte 82 is what makes the character set matter: with plain ASCII letters each set
        // would give the same name. The trailer is there because its absence is reported too,
        // which would disturb the rows that expect no warning.
        const gedcom::MappedFamily m = gedcom::mapGedcom(QByteArray("0 HEAD\n") + charLine + QByteArray("0 @I1@ INDI\n1 NAME Fr\x82mont\n0 TRLR\n"));
        QCOMPARE(m.report.encoding, encoding);
        // Holds when exactly one of the two is true: no warnings at all for a row with false, at
        // least one for a row with true. A warning about something else would therefore fail the
        // rows that expect silence.
        QVERIFY2(m.report.warnings.isEmpty() != warned, qPrintable(m.report.warnings.join(QLatin1Char('\n'))));
    }

    void dateAll_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("further");                                        // at least so many dates go to the remarks as further births
        QTest::newRow("5.5.1") << fixture(QStringLiteral("v5/dates.ged")) << 18; // every birth after a person's first
        QTest::newRow("7.0") << fixture(QStringLiteral("v7/dates.ged")) << 17;
        if (haveShared()) {
            QTest::newRow("shared 5.5.1") << sharedDir() + QStringLiteral("/v5/date-all.ged") << 100;
            QTest::newRow("shared 7.0") << sharedDir() + QStringLiteral("/v7/date-all.ged") << 100;
        } else {
            QTest::newRow("shared corpus") << QString() << 0;
        }
    }

    // An exact Gregorian day goes into BirthDay; every other date of the file is in the remarks.
    void dateAll()
    {
        QFETCH(QString, path);
        QFETCH(int, further);
        GEDCOM_SKIP_MISSING_SHARED(path);
        const gedcom::MappedFamily m = gedcom::mapGedcom(readAll(path));
        // The file's own dates, per person, read here line by line.
        const QStringList lines = gedcom::decodeGedcomBytes(readAll(path)).text.split(QLatin1Char('\n'));
        // Decides independently of the importer what an exact day is: day, month in capitals and a
        // year of three or four digits, with nothing around them but the calendar word of 7.0. "3
        // MAR 1851" fits; "ABT 1850", "MAR 1851" and a range do not, because both ends of the
        // pattern are anchored.
        static const QRegularExpression exact(QStringLiteral("^(?:GREGORIAN )?(\\d{1,2}) (JAN|FEB|MAR|APR|MAY|JUN|JUL|AUG|SEP|OCT|NOV|DEC) (\\d{3,4})$"));
        QList<QStringList> datesOf;
        for (const QString& l : lines) {
            // Each INDI line opens a list, even if no date follows, so that datesOf[i] belongs to
            // row i. The dates after it go to that list until the next INDI line. Dates before the
            // first person, such as the one in the header, have no list and are left out.
            if (l.contains(QLatin1String(" INDI")) && l.startsWith(QLatin1Char('0')))
                datesOf.append(QStringList());
            else if (l.startsWith(QLatin1String("2 DATE ")) && !datesOf.isEmpty())
                datesOf.last() << l.mid(7).trimmed();
        }
        QCOMPARE(static_cast<qsizetype>(m.rows.size()), datesOf.size());
        int inColumns = 0;
        for (size_t i = 0; i < m.rows.size(); ++i) {
            const gedcom::PersonRow& r = m.rows[i];
            QDate first;
            qsizetype firstAt = -1;
            // Stops at the first exact date, as the importer does. For "ABT 1850" followed by "3
            // MAR 1851", firstAt becomes 1, and only the date at 0 is then looked for in the
            // remark.
            for (qsizetype k = 0; k < datesOf[i].size() && firstAt < 0; ++k) {
                const auto mm = exact.match(datesOf[i][k]);
                if (mm.hasMatch()) {
                    static const QStringList mon = {QStringLiteral("JAN"), QStringLiteral("FEB"), QStringLiteral("MAR"), QStringLiteral("APR"),
                                                    QStringLiteral("MAY"), QStringLiteral("JUN"), QStringLiteral("JUL"), QStringLiteral("AUG"),
                                                    QStringLiteral("SEP"), QStringLiteral("OCT"), QStringLiteral("NOV"), QStringLiteral("DEC")};
                    // QDate takes year, month, day, while the pattern captures them the other way
                    // round. The index counts from 0, hence the added 1: JUN is at 5 and gives
                    // month 6.
                    first = QDate(mm.captured(3).toInt(), static_cast<int>(mon.indexOf(mm.captured(2))) + 1, mm.captured(1).toInt());
                    firstAt = k;
                }
            }
            // Without an exact date, first is still a null QDate, so this also demands that the
            // importer left the column empty and did not make up a day from an approximate date.
            QCOMPARE(r.birthDay.date, first);
            if (first.isValid())
                ++inColumns;
            // The other dates have to be in the remark word for word. With firstAt at -1 none is
            // passed over, so a person without an exact day must have all of them there.
            for (qsizetype k = 0; k < datesOf[i].size(); ++k)
                if (k != firstAt)
                    QVERIFY2(r.remark.contains(datesOf[i][k]), qPrintable(r.name + QStringLiteral(": ") + datesOf[i][k]));
        }
        QVERIFY(inColumns >= 2); // the file does hold exact days
        // A lower bound only, because the count takes further deaths together with further births.
        QVERIFY2(m.report.keptInRemarks.value(QStringLiteral("further births and deaths")) >= further,
                 qPrintable(QString::number(m.report.keptInRemarks.value(QStringLiteral("further births and deaths")))));
    }

    void mapping_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("person");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("expected");
        // One family with three children, so that Bob in the middle has somebody before and after
        // him. The persons and the family point at each other; the rows about missing pointers
        // build their own files.
        const QString couple = QStringLiteral(
            "0 @I1@ INDI\n1 NAME John /Smith/\n1 SEX M\n1 FAMS @F1@\n"
            "0 @I2@ INDI\n1 NAME Mary /Jones/\n1 SEX F\n1 FAMS @F1@\n"
            "0 @I3@ INDI\n1 NAME Ann /Smith/\n1 FAMC @F1@\n"
            "0 @I4@ INDI\n1 NAME Bob /Smith/\n1 FAMC @F1@\n"
            "0 @I5@ INDI\n1 NAME Cid /Smith/\n1 FAMC @F1@\n"
            "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @I3@\n1 CHIL @I4@\n1 CHIL @I5@\n1 MARR\n2 DATE 2 JUN 1940\n2 PLAC Leeds\n");
        auto row = [](const char* name, const QByteArray& f, const char* person, const char* column, const QString& expected) {
            QTest::newRow(name) << f << QString::fromUtf8(person) << QString::fromUtf8(column) << expected;
        };
        // In the rows about names, the person looked up is the expected name itself. A wrong name
        // therefore shows as "<no record ...>" together with the names that were stored.
        row("slashes go", file551(QStringLiteral("0 @I1@ INDI\n1 NAME John /Smith/")), "John Smith", "Name", QStringLiteral("John Smith"));
        row("surname first", file551(QStringLiteral("0 @I1@ INDI\n1 NAME /Smith/ John")), "Smith John", "Name", QStringLiteral("Smith John"));
        row("suffix after the surname", file551(QStringLiteral("0 @I1@ INDI\n1 NAME John /Smith/Jr.")), "John Smith Jr.", "Name", QStringLiteral("John Smith Jr."));
        row("runs of blanks fold", file551(QStringLiteral("0 @I1@ INDI\n1 NAME James  /Buchanan/")), "James Buchanan", "Name", QStringLiteral("James Buchanan"));
        row("tabs and blanks fold", file551(QStringLiteral("0 @I1@ INDI\n1 NAME Anna \t Maria /Berg/   Jr.")), "Anna Maria Berg Jr.", "Name",
            QStringLiteral("Anna Maria Berg Jr."));
        row("blanks inside the slashes fold", file551(QStringLiteral("0 @I1@ INDI\n1 NAME Jan / van  Dijk /")), "Jan van Dijk", "Name", QStringLiteral("Jan van Dijk"));
        row("name from its parts", file70(QStringLiteral("0 @I1@ INDI\n1 NAME\n2 GIVN Anna\n2 SURN Berg")), "Anna Berg", "Name", QStringLiteral("Anna Berg"));
        row("sex M", file551(QStringLiteral("0 @I1@ INDI\n1 NAME A /B/\n1 SEX M")), "A B", "Sex", QStringLiteral("Male"));
        row("sex F", file551(QStringLiteral("0 @I1@ INDI\n1 NAME A /B/\n1 SEX F")), "A B", "Sex", QStringLiteral("Female"));
        // U says that the sex is not known, so the column stays null and does not hold the letter.
        // X, in the next row, is a statement and is stored as it stands.
        row("sex U is unknown", file551(QStringLiteral("0 @I1@ INDI\n1 NAME A /B/\n1 SEX U")), "A B", "Sex", QStringLiteral("<null>"));
        row("sex X kept", file70(QStringLiteral("0 @I1@ INDI\n1 NAME A /B/\n1 SEX X")), "A B", "Sex", QStringLiteral("X"));
        row("exact birth", file551(QStringLiteral("0 @I1@ INDI\n1 NAME A /B/\n1 BIRT\n2 DATE 15 JUN 1950\n2 PLAC York")), "A B", "BirthDay", QStringLiteral("1950-06-15"));
        row("birth place", file551(QStringLiteral("0 @I1@ INDI\n1 NAME A /B/\n1 BIRT\n2 DATE 15 JUN 1950\n2 PLAC York")), "A B", "BornPlace", QStringLiteral("York"));
        row("month in small letters", file551(QStringLiteral("0 @I1@ INDI\n1 NAME A /B/\n1 BIRT\n2 DATE 5 Jun 1950")), "A B", "BirthDay", QStringLiteral("1950-06-05"));
        // The escape only names the calendar that the column uses anyway, so the day is taken as
        // exact.
        row("Gregorian escape", file551(QStringLiteral("0 @I1@ INDI\n1 NAME A /B/\n1 DEAT\n2 DATE @#DGREGORIAN@ 1 JAN 1900")), "A B", "DeathDay", QStringLiteral("1900-01-01"));
        row("approximate birth: no date", file551(QStringLiteral("0 @I1@ INDI\n1 NAME A /B/\n1 BIRT\n2 DATE ABT 1850")), "A B", "BirthDay", QStringLiteral("<null>"));
        row("approximate birth: remark", file551(QStringLiteral("0 @I1@ INDI\n1 NAME A /B/\n1 BIRT\n2 DATE ABT 1850")), "A B", "Remark", QStringLiteral("Birth date: ABT 1850"));
        // The comparison takes the whole remark, so the row also shows that the place Hull adds
        // nothing to it.
        row("year only", file551(QStringLiteral("0 @I1@ INDI\n1 NAME A /B/\n1 DEAT\n2 DATE 1850\n2 PLAC Hull")), "A B", "Remark", QStringLiteral("Death date: 1850"));
        // A Julian day is not converted. It stays in the remark with its escape, since without it
        // the reader would take the day for a Gregorian one.
        row("Julian day: remark", file551(QStringLiteral("0 @I1@ INDI\n1 NAME A /B/\n1 BIRT\n2 DATE @#DJULIAN@ 1 JAN 1700")), "A B", "Remark", QStringLiteral("Birth date: @#DJULIAN@ 1 JAN 1700"));
        // The form is that of an exact day but the calendar has no such day. The text is kept as
        // written; neither the nearest day nor an empty value takes its place.
        row("impossible day: remark", file551(QStringLiteral("0 @I1@ INDI\n1 NAME A /B/\n1 BIRT\n2 DATE 30 FEB 1900")), "A B", "Remark", QStringLiteral("Birth date: 30 FEB 1900"));
        // The approximate birth comes first in the file, yet the second fills the column: what
        // counts is the first birth with an exact day, not the first birth.
        row("first exact birth wins", file551(QStringLiteral("0 @I1@ INDI\n1 NAME A /B/\n1 BIRT\n2 DATE ABT 1850\n1 BIRT\n2 DATE 3 MAR 1851")), "A B", "BirthDay", QStringLiteral("1851-03-03"));
        // The label differs on purpose from "Birth date:". That one keeps the date of the birth
        // that was chosen, while "Birth:" stands for another birth event kept beside it.
        row("other birth kept", file551(QStringLiteral("0 @I1@ INDI\n1 NAME A /B/\n1 BIRT\n2 DATE ABT 1850\n1 BIRT\n2 DATE 3 MAR 1851")), "A B", "Remark", QStringLiteral("Birth: ABT 1850"));
        row("death known, nothing more", file551(QStringLiteral("0 @I1@ INDI\n1 NAME A /B/\n1 DEAT Y")), "A B", "Remark", QStringLiteral("Death: yes"));
        // CONC joins without a blank, so "First li" and "ne" make one word. CONT begins a new
        // line. Of the two blanks after CONT the first is the separator and the second belongs to
        // the text, so it must survive.
        row("note with CONC and CONT", file551(QStringLiteral("0 @I1@ INDI\n1 NAME A /B/\n1 NOTE First li\n2 CONC ne\n2 CONT  Second line")), "A B", "Remark", QStringLiteral("First line\n Second line"));
        row("note record", file551(QStringLiteral("0 @I1@ INDI\n1 NAME A /B/\n1 NOTE @N1@\n0 @N1@ NOTE Shared\n1 CONT text")), "A B", "Remark", QStringLiteral("Shared\ntext"));
        row("5.5.1 @@", file551(QStringLiteral("0 @I1@ INDI\n1 NAME A /B/\n1 NOTE mail me@@example.com")), "A B", "Remark", QStringLiteral("mail me@example.com"));
        // Both cases in one line: the pair at the start of the value becomes one at sign, the pair
        // inside stays. Treating the value as 5.5.1 text would shorten both.
        row("7.0 leading @@ only", file70(QStringLiteral("0 @I1@ INDI\n1 NAME A /B/\n1 NOTE @@me and me@@x")), "A B", "Remark", QStringLiteral("@me and me@@x"));
        row("7.0 shared note", file70(QStringLiteral("0 @I1@ INDI\n1 NAME A /B/\n1 SNOTE @N1@\n0 @N1@ SNOTE Shared")), "A B", "Remark", QStringLiteral("Shared"));
        // Neither the private tag with its sub-line nor the source citation may leave a trace in
        // the remark, which is the note alone. How such tags are counted is tested with the
        // report.
        row("unknown tags skipped", file551(QStringLiteral("0 @I1@ INDI\n1 NAME A /B/\n1 _MILT Navy\n2 _X y\n1 SOUR @S1@\n1 NOTE n\n0 @S1@ SOUR\n1 TITL t")), "A B", "Remark", QStringLiteral("n"));
        row("occupation", file551(QStringLiteral("0 @I1@ INDI\n1 NAME A /B/\n1 OCCU Carpenter\n2 DATE 1850\n2 PLAC Boston")), "A B", "Remark", QStringLiteral("Occupation: Carpenter, 1850, Boston"));
        row("father", file551(couple), "Bob Smith", "Father", QStringLiteral("John Smith"));
        row("mother", file551(couple), "Bob Smith", "Mother", QStringLiteral("Mary Jones"));
        row("brothers and sisters", file551(couple), "Bob Smith", "Sibling1", QStringLiteral("Ann Smith"));
        // Bob is left out of his own list and the others close up: Ann takes the first slot and
        // Cid, the third CHIL of the family, the second.
        row("brothers and sisters in order", file551(couple), "Bob Smith", "Sibling2", QStringLiteral("Cid Smith"));
        row("spouse", file551(couple), "Mary Jones", "Spouse1", QStringLiteral("John Smith"));
        row("marriage date on both", file551(couple), "John Smith", "MarriageStart1", QStringLiteral("1940-06-02"));
        row("marriage date on both (wife)", file551(couple), "Mary Jones", "MarriageStart1", QStringLiteral("1940-06-02"));
        // The date has a column for each partner but the place has none, so it goes to the remark,
        // with the partner's name to tell several marriages apart.
        row("marriage place kept", file551(couple), "Mary Jones", "Remark", QStringLiteral("Marriage with John Smith: Leeds"));
        row("children in order", file551(couple), "John Smith", "Child3", QStringLiteral("Cid Smith"));
        // Neither person has a FAMC or FAMS line. The family record alone has to be enough to link
        // them.
        row("family found without pointers back",
            file551(QStringLiteral("0 @I1@ INDI\n1 NAME P /Q/\n0 @I2@ INDI\n1 NAME K /Q/\n0 @F1@ FAM\n1 HUSB @I1@\n1 CHIL @I2@")),
            "K Q", "Father", QStringLiteral("P Q"));
        // A general event counts as the end of the marriage through the words of its TYPE line;
        // the tag EVEN alone says nothing about what happened.
        row("end of marriage event",
            file551(QStringLiteral("0 @I1@ INDI\n1 NAME P /Q/\n1 FAMS @F1@\n0 @I2@ INDI\n1 NAME R /S/\n1 FAMS @F1@\n0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n"
                                   "1 MARR\n2 DATE 1 MAY 1960\n1 EVEN\n2 TYPE End of marriage\n2 DATE 2 JUN 1970")),
            "R S", "MarriageEnd1", QStringLiteral("1970-06-02"));
        row("divorce ends the marriage",
            file551(QStringLiteral("0 @I1@ INDI\n1 NAME P /Q/\n0 @I2@ INDI\n1 NAME R /S/\n0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 DIV\n2 DATE 2 JUN 1970")),
            "P Q", "MarriageEnd1", QStringLiteral("1970-06-02"));
        // The column holds a bare date and cannot say how the marriage ended, so the divorce is
        // written in the remark as well.
        row("divorce says so",
            file551(QStringLiteral("0 @I1@ INDI\n1 NAME P /Q/\n0 @I2@ INDI\n1 NAME R /S/\n0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 DIV\n2 DATE 2 JUN 1970")),
            "P Q", "Remark", QStringLiteral("Divorce with R S: 2 JUN 1970"));
        // The adoptive family comes first among the person's pointers, so taking the first FAMC
        // would give the wrong father. The PEDI line under the pointer decides, although both
        // families name the child in the same way.
        row("adoptive family is no birth family",
            file551(QStringLiteral("0 @I1@ INDI\n1 NAME P /Q/\n0 @I2@ INDI\n1 NAME R /Q/\n0 @I3@ INDI\n1 NAME K /Q/\n1 FAMC @F2@\n2 PEDI adopted\n1 FAMC @F1@\n"
                                   "0 @F1@ FAM\n1 HUSB @I1@\n1 CHIL @I3@\n0 @F2@ FAM\n1 HUSB @I2@\n1 CHIL @I3@")),
            "K Q", "Father", QStringLiteral("P Q"));
        row("adoptive parents kept",
            file551(QStringLiteral("0 @I1@ INDI\n1 NAME P /Q/\n0 @I2@ INDI\n1 NAME R /Q/\n0 @I3@ INDI\n1 NAME K /Q/\n1 FAMC @F2@\n2 PEDI adopted\n1 FAMC @F1@\n"
                                   "0 @F1@ FAM\n1 HUSB @I1@\n1 CHIL @I3@\n0 @F2@ FAM\n1 HUSB @I2@\n1 CHIL @I3@")),
            "K Q", "Remark", QStringLiteral("Adopted child of: R Q"));
        // The link between brothers and sisters comes from the shared family and must not depend
        // on a father or mother through whom they would be found.
        row("siblings without parents",
            file551(QStringLiteral("0 @I1@ INDI\n1 NAME A /Q/\n1 FAMC @F1@\n0 @I2@ INDI\n1 NAME B /Q/\n1 FAMC @F1@\n0 @F1@ FAM\n1 CHIL @I1@\n1 CHIL @I2@")),
            "B Q", "Sibling1", QStringLiteral("A Q"));
        row("7.0 void pointers", file70(QStringLiteral("0 @I1@ INDI\n1 NAME A /B/\n1 FAMC @VOID@\n1 FAMS @VOID@\n1 NOTE x")), "A B", "Remark", QStringLiteral("x"));
        // Ends with the DATE line of the marriage. An appended "2 PLAC Leeds" therefore still
        // belongs to that event, while an appended "1 EVEN" or "1 WIFE" starts a new part of the
        // family. With one partner there is no spouse to attach the date to, so the remark has to
        // keep it.
        const QString alone = QStringLiteral("0 @I1@ INDI\n1 NAME P /Q/\n1 FAMS @F1@\n0 @F1@ FAM\n1 HUSB @I1@\n1 MARR\n2 DATE 2 JUN 1940\n");
        row("one partner keeps the marriage date", file551(alone), "P Q", "Remark", QStringLiteral("Marriage date: 2 JUN 1940\nFamily without spouse or children: yes"));
        row("one partner keeps date and place", file551(alone + QStringLiteral("2 PLAC Leeds")), "P Q", "Remark",
            QStringLiteral("Marriage date: 2 JUN 1940\nMarriage: Leeds\nFamily without spouse or children: yes"));
        row("one partner keeps the end", file551(alone + QStringLiteral("1 EVEN\n2 TYPE End of marriage\n2 DATE 3 MAR 1950")), "P Q", "Remark",
            QStringLiteral("Marriage date: 2 JUN 1940\nEnd of marriage date: 3 MAR 1950\nFamily without spouse or children: yes"));
        // A pointer that leads to no record must give the same result as no WIFE line. Taking it
        // for a partner would lose the date, since no spouse slot would carry it.
        row("one partner, the other a pointer to nothing", file551(alone + QStringLiteral("1 WIFE @I9@")), "P Q", "Remark",
            QStringLiteral("Marriage date: 2 JUN 1940\nFamily without spouse or children: yes"));
        // The counterpart of the rows before: as soon as the second partner exists, the columns
        // hold the date, and the remark must not repeat it.
        row("two partners: the date in the columns only", file551(alone + QStringLiteral("1 WIFE @I2@\n0 @I2@ INDI\n1 NAME R /S/")), "P Q", "Remark",
            QStringLiteral("<null>"));
        // A line that does not begin with a level is taken as a further line of the value before
        // it, as if it had been written with CONT.
        row("line without a level", file551(QStringLiteral("0 @I1@ INDI\n1 NAME A /B/\n1 NOTE one\ntwo")), "A B", "Remark", QStringLiteral("one\ntwo"));
        // Each record is read on its own, however much the one before held.
        const QString larger = QStringLiteral("0 @I1@ INDI\n1 NAME A /B/\n1 BIRT\n2 DATE 1 JAN 1900\n2 PLAC York\n2 NOTE n\n1 NOTE long\n2 CONT er\n");
        row("nothing of the record before: place", file551(larger + QStringLiteral("0 @I2@ INDI\n1 NAME C /D/\n1 BIRT\n2 DATE 2 FEB 1901")), "C D",
            "BornPlace", QStringLiteral("<null>"));
        row("nothing of the record before: remark", file551(larger + QStringLiteral("0 @I2@ INDI\n1 NAME C /D/\n1 BIRT\n2 DATE 2 FEB 1901\n1 NOTE x")),
            "C D", "Remark", QStringLiteral("x"));
    }

    void mapping()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, person);
        QFETCH(QString, column);
        QFETCH(QString, expected);
        // Compares the whole value, so text too much in a remark fails a row just as missing text
        // does. Each row runs the complete way through a file on disk.
        QCOMPARE(importedValue(dir_, file, person, column), expected);
    }

    void limits_data()
    {
        QTest::addColumn<QString>("column"); // the last slot of the group
        QTest::addColumn<QString>("filled");
        QTest::addColumn<QString>("remark"); // what the one over the limit left in the remarks
        QTest::addColumn<QString>("kind");
        // The sixth wife has no slot, so her marriage date has no column either and is told on the
        // same line as her name.
        QTest::newRow("spouses") << QStringLiteral("Spouse5") << QStringLiteral("W5 X") << QStringLiteral("Spouse: W6 X, married 1 JAN 1906")
                                 << QStringLiteral("spouses beyond the fifth");
        QTest::newRow("children") << QStringLiteral("Child15") << QStringLiteral("C15 X") << QStringLiteral("Child: C16 X")
                                  << QStringLiteral("children beyond the fifteenth");
        // C1 does not count among its own brothers and sisters, so its fifteen slots run from C2
        // to C16 and C17 is the one left over. The parents' last slot, in the row before, holds
        // C15.
        QTest::newRow("brothers and sisters") << QStringLiteral("Sibling15") << QStringLiteral("C16 X")
                                              << QStringLiteral("Further brothers and sisters: see the children of H X and W1 X")
                                              << QStringLiteral("brothers and sisters beyond the fifteenth");
    }

    // Over a limit, the group keeps the file's first names and the rest goes to the remarks.
    void limits()
    {
        QFETCH(QString, column);
        QFETCH(QString, filled);
        QFETCH(QString, remark);
        QFETCH(QString, kind);
        QString f = QStringLiteral("0 @H@ INDI\n1 NAME H /X/\n1 SEX M\n");
        for (int k = 1; k <= 6; ++k)
            f += QStringLiteral("1 FAMS @F%1@\n").arg(k);
        // The second number is padded with a zero to two digits, so k = 6 gives the year 1906,
        // which the row about spouses expects in the remark.
        for (int k = 1; k <= 6; ++k)
            f += QStringLiteral("0 @W%1@ INDI\n1 NAME W%1 /X/\n0 @F%1@ FAM\n1 HUSB @H@\n1 WIFE @W%1@\n1 MARR\n2 DATE 1 JAN 19%2\n")
                     .arg(k)
                     .arg(k, 2, 10, QLatin1Char('0'));
        for (int k = 1; k <= 17; ++k)
            f += QStringLiteral("0 @C%1@ INDI\n1 NAME C%1 /X/\n1 FAMC @F1@\n").arg(k);
        f += QStringLiteral("0 @G@ FAM\n");
        QString fam1;
        for (int k = 1; k <= 17; ++k)
            fam1 += QStringLiteral("1 CHIL @C%1@\n").arg(k);
        // The families were written without children; these lines go into the first one, between
        // its partners and its MARR line. The text replaced occurs once, because it holds the
        // reference F1.
        f.replace(QStringLiteral("0 @F1@ FAM\n1 HUSB @H@\n1 WIFE @W1@\n"), QStringLiteral("0 @F1@ FAM\n1 HUSB @H@\n1 WIFE @W1@\n") + fam1);
        const gedcom::MappedFamily m = gedcom::mapGedcom(file551(f));
        const QString who = column.startsWith(QLatin1String("Sibling")) ? QStringLiteral("C1 X") : QStringLiteral("H X");
        const gedcom::PersonRow* p = nullptr;
        // Takes the row by name, not by position. Names are unique after the mapping, so at most
        // one fits, and the check after the loop keeps a missing person from being read through a
        // null pointer.
        for (const auto& r : m.rows)
            if (r.name == who)
                p = &r;
        QVERIFY(p);
        QString last;
        // The slots count from 1 and the indexes from 0, so Spouse5 is at 4 and Child15 at 14.
        // at() throws when the list is shorter than that, where an index in brackets would read
        // past its end.
        if (column == QLatin1String("Spouse5"))
            last = p->spouses[4];
        else if (column == QLatin1String("Child15"))
            last = p->children.at(14);
        else
            last = p->siblings.at(14);
        QCOMPARE(last, filled);
        // Splitting first makes this a match of a whole line: "Child: C16 X" must stand alone and
        // not as a part of a longer remark.
        QVERIFY2(p->remark.split(QLatin1Char('\n')).contains(remark), qPrintable(p->remark));
        QVERIFY(m.report.keptInRemarks.value(kind) >= 1);
    }

    // Names are unique without regard to letter case: the birth year, then a number.
    void duplicateNames()
    {
        // I2 equals I1 but for letter case and gets its birth year. I3 has the same year, so "John
        // (1850) Smith" is taken and it needs a number; I5 already uses (2) by itself, which
        // leaves (3). I4 has no birth and goes on to (4). I7 has only a surname, so its number
        // comes in front of it. I8 has no name and is called after its reference.
        const QByteArray f = file551(QStringLiteral(
            "0 @I1@ INDI\n1 NAME John /Smith/\n1 BIRT\n2 DATE 1850\n"
            "0 @I2@ INDI\n1 NAME john /smith/\n1 BIRT\n2 DATE ABT 1850\n"
            "0 @I3@ INDI\n1 NAME John /Smith/\n1 BIRT\n2 DATE 3 MAR 1850\n"
            "0 @I4@ INDI\n1 NAME John /Smith/\n1 FAMC @F1@\n"
            "0 @I5@ INDI\n1 NAME John (2) /Smith/\n"
            "0 @I6@ INDI\n1 NAME Smith\n0 @I7@ INDI\n1 NAME /Smith/\n"
            "0 @I8@ INDI\n"
            "0 @F1@ FAM\n1 HUSB @I2@\n1 CHIL @I4@"));
        const gedcom::MappedFamily m = gedcom::mapGedcom(f);
        QStringList names;
        for (const auto& r : m.rows)
            names << r.name;
        QCOMPARE(names, (QStringList{QStringLiteral("John Smith"), QStringLiteral("john (1850) smith"), QStringLiteral("John (3) Smith"),
                                     QStringLiteral("John (4) Smith"), QStringLiteral("John (2) Smith"), QStringLiteral("Smith"),
                                     QStringLiteral("(2) Smith"), QStringLiteral("Unnamed I8")}));
        // Relations name the person by the new name.
        QCOMPARE(m.rows[3].father, QStringLiteral("john (1850) smith"));
        QCOMPARE(m.rows[1].children, std::vector<QString>{QStringLiteral("John (4) Smith")});
        // I2, I3, I4, I7 and I8. I1 and I6 were the first of their names, and I5 keeps the name
        // the file gives it.
        QCOMPARE(static_cast<int>(m.report.renames.size()), 5);
        const QString text = m.report.toText();
        QVERIFY2(text.contains(QStringLiteral("@I3@ John Smith -> John (3) Smith")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("@I8@ (no name) -> Unnamed I8")), qPrintable(text));
    }

    void faultyLinksReported_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("links"); // per person: "name F:father M:mother S:spouses C:children"
        QTest::addColumn<QString>("warning");   // part of the report's warning, empty for none
        const QString couple = QStringLiteral("0 @I1@ INDI\n1 NAME John /Smith/\n1 FAMS @F1@\n0 @I2@ INDI\n1 NAME Mary /Jones/\n1 FAMS @F1@\n");
        const QString shared = QStringLiteral("name more than one INDI record (the first: @I59@, 2 times)");
        // The family names @I59@, which two records carry. Ann has a FAMC line to that family and
        // Bob has none, so Ann is the child. Bob stays without links, and neither the order of the
        // records nor their names may decide.
        QTest::newRow("shared child reference: the child that points back")
            << file551(couple + QStringLiteral("0 @I59@ INDI\n1 NAME Ann /Smith/\n1 FAMC @F1@\n0 @I59@ INDI\n1 NAME Bob /Brown/\n"
                                               "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @I59@"))
            << QStringList{QStringLiteral("John Smith F: M: S:Mary Jones C:Ann Smith"), QStringLiteral("Mary Jones F: M: S:John Smith C:Ann Smith"),
                           QStringLiteral("Ann Smith F:John Smith M:Mary Jones S: C:"), QStringLiteral("Bob Brown F: M: S: C:")}
            << shared;
        QTest::newRow("shared partner reference: the one that points back")
            << file551(QStringLiteral("0 @I59@ INDI\n1 NAME Tom /Hall/\n0 @I59@ INDI\n1 NAME Sam /Ford/\n1 FAMS @F1@\n"
                                      "0 @I2@ INDI\n1 NAME Mary /Jones/\n0 @F1@ FAM\n1 HUSB @I59@\n1 WIFE @I2@"))
            << QStringList{QStringLiteral("Tom Hall F: M: S: C:"), QStringLiteral("Sam Ford F: M: S:Mary Jones C:"), QStringLiteral("Mary Jones F: M: S:Sam Ford C:")}
            << shared;
        // With both records pointing back, nothing tells them apart, so the link is left out on
        // Mary's side too. Half a link, with Mary naming a husband who does not name her, would be
        // worse than none.
        QTest::newRow("shared partner reference: both point back, neither is taken")
            << file551(QStringLiteral("0 @I59@ INDI\n1 NAME Tom /Hall/\n1 FAMS @F1@\n0 @I59@ INDI\n1 NAME Sam /Ford/\n1 FAMS @F1@\n"
                                      "0 @I2@ INDI\n1 NAME Mary /Jones/\n0 @F1@ FAM\n1 HUSB @I59@\n1 WIFE @I2@"))
            << QStringList{QStringLiteral("Tom Hall F: M: S: C:"), QStringLiteral("Sam Ford F: M: S: C:"), QStringLiteral("Mary Jones F: M: S: C:")}
            << shared;
        // The same question for a family: two FAM records are called @F1@. The second lists Kim as
        // a child, so Al is the father, although the first one, with Bo, would be found first.
        QTest::newRow("shared family reference: the family that names the person")
            << file551(QStringLiteral("0 @I1@ INDI\n1 NAME Kim /Lee/\n1 FAMC @F1@\n0 @I2@ INDI\n1 NAME Al /Lee/\n0 @I3@ INDI\n1 NAME Bo /Hart/\n"
                                      "0 @F1@ FAM\n1 HUSB @I3@\n0 @F1@ FAM\n1 HUSB @I2@\n1 CHIL @I1@"))
            << QStringList{QStringLiteral("Kim Lee F:Al Lee M: S: C:"), QStringLiteral("Al Lee F: M: S: C:Kim Lee"), QStringLiteral("Bo Hart F: M: S: C:")}
            << QStringLiteral("name more than one FAM record (the first: @F1@, 2 times)");
        // The families as a child and as a partner are linked side by side; the first pointer
        // told is the first the links meet, person by person (FAMC before FAMS), then family by
        // family (partners before children), whichever side it is on.
        QTest::newRow("pointers to no record, a child's first")
            << file551(QStringLiteral("0 @I1@ INDI\n1 NAME Ann /Gap/\n1 FAMS @F9@\n1 FAMC @F8@\n0 @I2@ INDI\n1 NAME Bob /Gap/\n1 FAMS @F1@\n"
                                      "0 @F1@ FAM\n1 CHIL @I7@\n1 HUSB @I2@\n1 WIFE @I6@"))
            << QStringList{QStringLiteral("Ann Gap F: M: S: C:"), QStringLiteral("Bob Gap F: M: S: C:")}
            << QStringLiteral("4 pointer(s) lead to no record (the first: @F8@)");
        // Ann stands before Bob, so her FAMS pointer is told first even though his is a FAMC. In
        // the row above, one person has both and the FAMC comes first, although it is written
        // after the FAMS. The count of 4 takes in the two pointers of the persons and the two of
        // the family.
        QTest::newRow("pointers to no record, a partner's first")
            << file551(QStringLiteral("0 @I1@ INDI\n1 NAME Ann /Gap/\n1 FAMS @F9@\n0 @I2@ INDI\n1 NAME Bob /Gap/\n1 FAMC @F8@\n"
                                      "0 @F1@ FAM\n1 CHIL @I7@\n1 HUSB @I6@"))
            << QStringList{QStringLiteral("Ann Gap F: M: S: C:"), QStringLiteral("Bob Gap F: M: S: C:")}
            << QStringLiteral("4 pointer(s) lead to no record (the first: @F9@)");
        // Only the link from the person to himself is dropped. The marriage stays, and so does Eve
        // as his mother, odd as that is, because the file says both.
        QTest::newRow("own father")
            << file551(QStringLiteral("0 @I1@ INDI\n1 NAME Odd /One/\n1 FAMC @F1@\n1 FAMS @F1@\n0 @I2@ INDI\n1 NAME Eve /One/\n"
                                      "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @I1@"))
            << QStringList{QStringLiteral("Odd One F: M:Eve One S:Eve One C:"), QStringLiteral("Eve One F: M: S:Odd One C:Odd One")}
            << QStringLiteral("1 person(s) are their own father or mother in the file (the first: Odd One)");
        // Ann's father is Ben and Ben's mother is Ann. Both links are kept as the file has them;
        // the report counts the one that closes the circle and names the people in it, from child
        // to parent.
        QTest::newRow("parent cycle")
            << file551(QStringLiteral("0 @I1@ INDI\n1 NAME Ann /Loop/\n1 FAMC @F1@\n1 FAMS @F2@\n0 @I2@ INDI\n1 NAME Ben /Loop/\n1 FAMC @F2@\n1 FAMS @F1@\n"
                                      "0 @F1@ FAM\n1 HUSB @I2@\n1 CHIL @I1@\n0 @F2@ FAM\n1 WIFE @I1@\n1 CHIL @I2@"))
            << QStringList{QStringLiteral("Ann Loop F:Ben Loop M: S: C:Ben Loop"), QStringLiteral("Ben Loop F: M:Ann Loop S: C:Ann Loop")}
            << QStringLiteral("1 parent link(s) make people their own ancestors (the first: Ann Loop, Ben Loop,");
        // The circle has to be found over three steps as well: the father of A is B, his is C, and
        // his is A again. Looking only at a person's parents and grandparents would miss it.
        QTest::newRow("longer cycle")
            << file551(QStringLiteral("0 @I1@ INDI\n1 NAME A /Q/\n1 FAMC @F1@\n0 @I2@ INDI\n1 NAME B /Q/\n1 FAMC @F2@\n0 @I3@ INDI\n1 NAME C /Q/\n1 FAMC @F3@\n"
                                      "0 @F1@ FAM\n1 HUSB @I2@\n1 CHIL @I1@\n0 @F2@ FAM\n1 HUSB @I3@\n1 CHIL @I2@\n0 @F3@ FAM\n1 HUSB @I1@\n1 CHIL @I3@"))
            << QStringList{QStringLiteral("A Q F:B Q M: S: C:C Q"), QStringLiteral("B Q F:C Q M: S: C:A Q"), QStringLiteral("C Q F:A Q M: S: C:B Q")}
            << QStringLiteral("(the first: A Q, B Q, C Q,");
        // Three thousand generations, each father being the next person, ending at one without a
        // family as a child. A search that calls itself for each generation would go that deep,
        // and one with a fixed limit of steps could take the long line for a circle.
        QTest::newRow("a deep line is no cycle")
            << file551([] {
                   QString f;
                   // The first arg() fills both places of %1 and the second sets the father:
                   // person 1 is the child of person 2, person 2 of person 3, up to 3001.
                   for (int i = 1; i <= 3000; ++i)
                       f += QStringLiteral("0 @I%1@ INDI\n1 NAME P%1 /Q/\n0 @F%1@ FAM\n1 HUSB @I%2@\n1 CHIL @I%1@\n").arg(i).arg(i + 1);
                   return f + QStringLiteral("0 @I3001@ INDI\n1 NAME Top /Q/");
               }())
            << QStringList() << QString();
    }

    // Faults of the file's links are told in the report, and make no link the file does not hold.
    void faultyLinksReported()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, links);
        QFETCH(QString, warning);
        const gedcom::MappedFamily m = gedcom::mapGedcom(file);
        // Generic because the spouses and the children are held in lists of different types. Empty
        // names are unused slots and are passed over; otherwise the expected texts would need
        // commas for them.
        auto joined = [](const auto& names) {
            QStringList out;
            for (const QString& s : names)
                if (!s.isEmpty())
                    out << s;
            return out.join(QLatin1Char(','));
        };
        // An empty list in the data means that the links are not compared, which spares the row
        // with 3000 people from writing them out.
        if (!links.isEmpty()) {
            QStringList got;
            for (const gedcom::PersonRow& r : m.rows)
                got << QStringLiteral("%1 F:%2 M:%3 S:%4 C:%5").arg(r.name, r.father, r.mother, joined(r.spouses), joined(r.children));
            QCOMPARE(got, links);
        }
        const QString warnings = m.report.warnings.join(QLatin1Char('\n'));
        // A row without a warning demands that there be none at all. The others look for a part,
        // so a second warning in the same file does not disturb them.
        QVERIFY2(warning.isEmpty() ? warnings.isEmpty() : warnings.contains(warning), qPrintable(warnings));
    }

    void largeFamilies_data()
    {
        QTest::addColumn<bool>("withParents");
        QTest::newRow("with parents") << true;
        QTest::newRow("children only") << false;
    }

    // A family of hundreds of children: each child keeps the brothers and sisters both sides
    // have room for and one line saying where the rest are; the whole family is listed once,
    // and from where the line points every child can be read. A child beyond the parents'
    // fifteen names them in the remarks only, as they name it.
    void largeFamilies()
    {
        QFETCH(bool, withParents);
        // Far beyond the fifteen slots, and not a multiple of sixteen: 300 is 18 groups of 16 and
        // a last group of 12, so the uneven end is tested too.
        const int count = 300;
        QString f = withParents ? QStringLiteral("0 @H@ INDI\n1 NAME H /X/\n0 @W@ INDI\n1 NAME W /X/\n") : QString();
        QString fam = QStringLiteral("0 @F1@ FAM\n") + (withParents ? QStringLiteral("1 HUSB @H@\n1 WIFE @W@\n") : QString());
        for (int k = 1; k <= count; ++k) {
            f += QStringLiteral("0 @C%1@ INDI\n1 NAME C%1 /X/\n1 FAMC @F1@\n").arg(k);
            fam += QStringLiteral("1 CHIL @C%1@\n").arg(k);
        }
        const gedcom::MappedFamily m = gedcom::mapGedcom(file551(f + fam));
        const QString pointer = withParents ? QStringLiteral("Further brothers and sisters: see the children of H X and W X")
                                            : QStringLiteral("Further brothers and sisters: see the brothers and sisters of C1 X");
        // The one person who holds the full list, and to whom the line in the other remarks
        // points: the father, or the first child where the family has no parents.
        const QString listed = withParents ? QStringLiteral("H X") : QStringLiteral("C1 X");
        // Filled for all people before the checks begin, because a child's brothers and sisters
        // can stand further down in the rows than the child itself.
        QHash<QString, QSet<QString>> siblingsOf;
        for (const gedcom::PersonRow& r : m.rows)
            siblingsOf.insert(r.name, QSet<QString>(r.siblings.begin(), r.siblings.end()));
        // Adds up the length of all remarks. If each of the 300 children listed the 284 that do
        // not fit its slots, that would be some 85,000 lines; the bound after the loop leaves each
        // child room for the pointer line and about four short ones.
        qsizetype remarks = 0;
        for (size_t k = 0; k < m.rows.size(); ++k) {
            const gedcom::PersonRow& r = m.rows[k];
            remarks += r.remark.size();
            const QStringList lines = r.remark.split(QLatin1Char('\n'));
            if (r.name == listed) {
                // Slots and remarks together name every other child once.
                QStringList all(r.children.begin(), r.children.end());
                all << QStringList(r.siblings.begin(), r.siblings.end());
                // Takes what follows the first colon and blank, so that "Child: C16 X" gives the
                // name as the slots have it and both kinds can be compared.
                for (const QString& line : lines)
                    all << line.section(QStringLiteral(": "), 1);
                // With parents, all 300 children are in the father's slots and remark. Without
                // them C1 holds the list and is not on it itself, which leaves 299. The next check
                // turns the count into a proof: as many different names as entries means that none
                // comes twice.
                QCOMPARE(all.size(), withParents ? count : count - 1);
                QCOMPARE(QSet<QString>(all.begin(), all.end()).size(), all.size());
            } else if (r.name != QLatin1String("W X")) {
                // Groups of sixteen that name each other; the last group is what is left.
                const int child = r.name.section(QLatin1Char(' '), 0, 0).mid(1).toInt();
                // Children 1 to 288 are in full groups and have 15 others each. The remainder is
                // 12, so children 289 to 300 form the last group and have 11 each.
                QCOMPARE(r.siblings.size(), size_t(child > count - count % 16 ? count % 16 - 1 : 15));
                // Links have to hold in both directions: whoever stands in a slot must name this
                // child in a slot of their own.
                for (const QString& s : r.siblings)
                    QVERIFY2(siblingsOf.value(s).contains(r.name), qPrintable(s + QStringLiteral(" does not name ") + r.name));
                QVERIFY2(lines.contains(pointer), qPrintable(r.remark));
                if (withParents) {
                    // The father has slots for fifteen children. From the sixteenth on he cannot
                    // name the child in a slot, so the child's father column stays null and the
                    // remark says "Father: H X" instead. Comparing with child > 15 checks both
                    // sides of the border: child 15 must have the column and not the line.
                    QCOMPARE(r.father.isNull(), child > 15);
                    QCOMPARE(lines.contains(QStringLiteral("Father: H X")), child > 15);
                }
            }
        }
        // Linear: one list of the family (twice with two parents) and a few lines per child.
        QVERIFY2(remarks < count * (pointer.size() + 1 + 4 * 16), qPrintable(QString::number(remarks)));
    }

    // Many people of one name are numbered in the file's order, past numbers the file
    // uses itself and past names taken in another letter case.
    void manyNamesakes()
    {
        QString f;
        // No one has a birth year, so numbers are the only way to tell them apart. Every third
        // name is in capitals, which must not start a count of its own.
        for (int k = 1; k <= 400; ++k)
            f += QStringLiteral("0 @I%1@ INDI\n1 NAME %2 /Smith/\n").arg(k).arg(k % 3 == 0 ? QStringLiteral("JOHN") : QStringLiteral("John"));
        f += QStringLiteral("0 @J1@ INDI\n1 NAME John (7) /Smith/\n0 @J2@ INDI\n1 NAME john (9) /SMITH/\n");
        const gedcom::MappedFamily m = gedcom::mapGedcom(file551(f));
        QStringList expected{QStringLiteral("John Smith")};
        // The number runs ahead of k where the file itself uses a number. Person 6 gets (6),
        // person 7 gets (8) as 7 is taken, person 8 gets (10) as 9 is taken too, and from there on
        // the number is k + 2, up to (402).
        for (int k = 2, number = 2; k <= 400; ++k, ++number) {
            while (number == 7 || number == 9)
                ++number;
            expected << QStringLiteral("%1 (%2) Smith").arg(k % 3 == 0 ? QStringLiteral("JOHN") : QStringLiteral("John")).arg(number);
        }
        // These two come last in the file and still keep their names, so the names the file uses
        // have to be known before the first number is given out.
        expected << QStringLiteral("John (7) Smith") << QStringLiteral("john (9) SMITH");
        QStringList names;
        for (const auto& r : m.rows)
            names << r.name;
        QCOMPARE(names, expected);
        // All of the 400 but the first; the two with numbers of their own are not renamed.
        QCOMPARE(static_cast<int>(m.report.renames.size()), 399);
    }

    // Cross-references written to fall on one slot of a table hashed without a seed (as the
    // import's once was): every search walked all the others, and a large file of them took
    // hours. The family is the one the same file gives with plain references.
    void referencesOfOneHashSlot()
    {
        const int people = 600;
        // One reference for each of the 600 people and the 300 families, 900 in all.
        QStringList colliding;
        for (int k = 0; colliding.size() < people * 3 / 2; ++k) {
            const QString x = QStringLiteral("X%1").arg(k);
            // Keeps the texts whose unseeded hash ends in twelve zero bits. In a table with up to
            // 4096 slots, where the low bits choose the slot, they all meet in the first one.
            // About one text in 4096 fits, so the loop tries some 3.7 million.
            if ((qHash(QStringView(x), 0) & 0xFFF) == 0)
                colliding << x;
        }
        // Couples 2k and 2k+1 in family k, whose child is person 2k+2.
        auto family = [&](auto xref) {
            QString f;
            for (int i = 0; i < people; ++i) {
                f += QStringLiteral("0 @%1@ INDI\n1 NAME P%2 /Q/\n1 FAMS @%3@\n").arg(xref(i), QString::number(i), xref(people + i / 2));
                if (i >= 2 && i % 2 == 0)
                    f += QStringLiteral("1 FAMC @%1@\n").arg(xref(people + (i - 2) / 2));
            }
            for (int k = 0; k < people / 2; ++k) {
                f += QStringLiteral("0 @%1@ FAM\n1 HUSB @%2@\n1 WIFE @%3@\n").arg(xref(people + k), xref(2 * k), xref(2 * k + 1));
                // The last couple has no child, as there is no person 600. Without this condition
                // its CHIL line would name a family's reference.
                if (2 * k + 2 < people)
                    f += QStringLiteral("1 CHIL @%1@\n").arg(xref(2 * k + 2));
            }
            return gedcom::mapGedcom(file551(f));
        };
        const gedcom::MappedFamily hostile = family([&](int i) { return colliding[i]; });
        const gedcom::MappedFamily plain = family([](int i) { return QStringLiteral("R%1").arg(i); });
        QCOMPARE(hostile.rows.size(), size_t(people));
        QCOMPARE(hostile.report.warnings, plain.report.warnings);
        // The 299 families with a child give two links each, one to the father and one to the
        // mother, which makes 598.
        QCOMPARE(hostile.report.childLinks, people - 2);
        // The names do not contain the references, so the rows of both files have to agree field
        // by field.
        for (size_t i = 0; i < hostile.rows.size(); ++i) {
            const gedcom::PersonRow &h = hostile.rows[i], &p = plain.rows[i];
            QCOMPARE(h.name, p.name);
            QCOMPARE(h.father, p.father);
            QCOMPARE(h.mother, p.mother);
            QCOMPARE(h.spouses, p.spouses);
            QCOMPARE(h.children, p.children);
            QCOMPARE(h.siblings, p.siblings);
            QCOMPARE(h.remark, p.remark);
        }
    }

    void unreadableFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("device") << QStringLiteral("device") << QStringLiteral("is a device or a pipe, not a GEDCOM file.");
        QTest::newRow("pipe") << QStringLiteral("pipe") << QStringLiteral("is a device or a pipe, not a GEDCOM file.");
        QTest::newRow("folder") << QStringLiteral("folder") << QStringLiteral("is a folder, not a GEDCOM file.");
        QTest::newRow("over the size bound") << QStringLiteral("huge") << QStringLiteral("is larger than 1024 MB, more than can be imported.");
        // The long line is the third one, after HEAD and CHAR, and the message has to count it so.
        QTest::newRow("endless line") << QStringLiteral("line")
                                      << QStringLiteral("Line 3 of the GEDCOM file is longer than 1048576 characters");
    }

    // What cannot be a GEDCOM file, or would take unbounded memory to read, is refused at
    // once with the reason, and nothing is written. A pipe without a writer is not waited for.
    void unreadableFiles()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        // A folder for each row, so that the search for leftovers at the end sees this import
        // alone.
        QTemporaryDir d;
        QString ged = d.filePath(QStringLiteral("in.ged"));
        const QString mdb = d.filePath(QStringLiteral("out.mdb"));
        if (kind == QLatin1String("device")) {
            // Has no end: a reader that goes on until the data stops would fill the memory.
            ged = QStringLiteral("/dev/zero");
        } else if (kind == QLatin1String("pipe")) {
            // Opening a pipe for reading waits until somebody opens it for writing, and here
            // nobody does. The import has to look at the kind of file before it opens it, or this
            // row would hang.
            QCOMPARE(::mkfifo(QFile::encodeName(ged).constData(), 0600), 0);
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir(d.path()).mkdir(QStringLiteral("in.ged")));
        } else if (kind == QLatin1String("huge")) {
            QFile big(ged); // sparse: no disk taken
            // One byte over the bound. The file has to be closed before the import looks at its
            // size, which the end of this block does.
            QVERIFY(big.open(QIODevice::WriteOnly) && big.resize(gedcom::MaxGedcomFileBytes + 1));
        } else {
            // The note's text alone is as long as a line may be, so the "1 NOTE " in front takes
            // the line seven characters over the bound.
            writeAll(ged, QByteArray("0 HEAD\n1 CHAR UTF-8\n1 NOTE ") + QByteArray(gedcom::MaxGedcomLineLength, 'x') + QByteArray("\n0 TRLR\n"));
        }
        try {
            gedcom::importGedcomFile(ged, mdb);
            // Reached only if the import went through. The catch below takes nothing but
            // GedcomError, so another kind of exception is not mistaken for the refusal.
            QFAIL("imported");
        } catch (const gedcom::GedcomError& e) {
            QVERIFY2(e.text().contains(message), qPrintable(e.text()));
        }
        QVERIFY(!QFileInfo::exists(mdb));
        QVERIFY(partFiles(d.path()).isEmpty());
    }

    // A value longer than SQLite takes would be stored as NULL while the insert succeeds;
    // the import fails instead, naming the person. The limit is lowered
    // for the connections opened meanwhile, so that a small file shows it.
    void valueTooLongForTheFamilyFile()
    {
        // The registration holds for the whole process and works on connections opened from here
        // on, so it comes before the import. The cast is needed because SQLite declares the
        // parameter as a plain function without arguments.
        QVERIFY(sqlite3_auto_extension(reinterpret_cast<void (*)()>(&lowerLengthLimit)) == SQLITE_OK);
        // Takes the registration back on every way out, including the early return of a failed
        // check. Left in place, it would lower the limit for the tests that follow.
        const auto restore = qScopeGuard([] { sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&lowerLengthLimit)); });
        QTemporaryDir d;
        const QString ged = d.filePath(QStringLiteral("in.ged")), mdb = d.filePath(QStringLiteral("out.mdb"));
        // One character over the limit. The text is ASCII, so characters and bytes are the same
        // number.
        writeAll(ged, file551(QStringLiteral("0 @I1@ INDI\n1 NAME Ann /Berg/\n1 NOTE ") + QString(LowLengthLimit + 1, QLatin1Char('x'))));
        try {
            gedcom::importGedcomFile(ged, mdb);
            QFAIL("imported a value the family file cannot hold");
        } catch (const gedcom::GedcomError& e) {
            QVERIFY2(e.text().contains(QStringLiteral("the record of 'Ann Berg': String or blob too big.")), qPrintable(e.text()));
        }
        QVERIFY(!QFileInfo::exists(mdb));
        QVERIFY(partFiles(d.path()).isEmpty());
        // Within the limit (which bounds the whole record too) it is stored whole.
        const int within = LowLengthLimit - 1000;
        // Uses the same target again without removing it, which works only because the failed
        // import left no file there.
        writeAll(ged, file551(QStringLiteral("0 @I1@ INDI\n1 NAME Ann /Berg/\n1 NOTE ") + QString(within, QLatin1Char('x'))));
        try {
            gedcom::importGedcomFile(ged, mdb);
        } catch (const gedcom::GedcomError& e) {
            QFAIL(qPrintable(e.text()));
        }
        // The length shows that the text was neither cut nor stored as null, which would read back
        // as an empty string.
        QCOMPARE(ReadRecord(mdb, QStringLiteral("Ann Berg")).value(schema::Remark).toString().size(), within);
    }

    void recordNotStoredAmongMany_data()
    {
        QTest::addColumn<bool>("cancelLater");
        QTest::addColumn<bool>("tooLongTogether");
        QTest::newRow("the mapping goes on to the end") << false << false;
        QTest::newRow("cancelled after the record was given") << true << false;
        // Each value fits; only the record as a whole fails, once SQLite stores it among
        // the others given with it.
        QTest::newRow("too long only as a whole") << false << true;
    }

    // The records are stored while the mapping makes the next ones. A record that could
    // not be stored is the error told, even when the import was stopped after it was given
    // for another reason, and the later records do not make a file.
    void recordNotStoredAmongMany()
    {
        QFETCH(bool, cancelLater);
        QFETCH(bool, tooLongTogether);
        QVERIFY(sqlite3_auto_extension(reinterpret_cast<void (*)()>(&lowerLengthLimit)) == SQLITE_OK);
        const auto restore = qScopeGuard([] { sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&lowerLengthLimit)); });
        QTemporaryDir d;
        const QString ged = d.filePath(QStringLiteral("in.ged")), mdb = d.filePath(QStringLiteral("out.mdb"));
        // Two texts of 12000 characters are each under the limit of 20000, but the row that holds
        // both is over it. A check of single values lets them pass, so the error first appears
        // when the row is stored.
        const QString ann = tooLongTogether ? QStringLiteral("1 BIRT\n2 PLAC ") + QString(LowLengthLimit * 6 / 10, QLatin1Char('p'))
                                                  + QStringLiteral("\n1 NOTE ") + QString(LowLengthLimit * 6 / 10, QLatin1Char('x'))
                                            : QStringLiteral("1 NOTE ") + QString(LowLengthLimit + 1, QLatin1Char('x'));
        QString people = QStringLiteral("0 @I1@ INDI\n1 NAME First /Berg/\n0 @I2@ INDI\n1 NAME Ann /Berg/\n") + ann;
        // Another 2998 people after Ann, so that the mapping still has work to do when her record
        // fails. The line feed comes first because the text for Ann ends without one.
        for (int k = 3; k <= 3000; ++k)
            people += QStringLiteral("\n0 @I%1@ INDI\n1 NAME P%1 /Berg/").arg(k);
        writeAll(ged, file551(people));
        bool cancelled = false;
        try {
            gedcom::importGedcomFile(ged, mdb, {}, [&](int percent, const QString& phase) {
                // Remembers whether this call asked to stop. The progress function returns true to
                // go on and false to cancel; the threshold lies in the writing phase, after Ann's
                // record was given.
                cancelled = cancelLater && phase == QLatin1String("Writing the family file") && percent >= 71;
                return !cancelled;
            });
            QFAIL("imported a value the family file cannot hold");
        } catch (const gedcom::GedcomError& e) {
            // In the row that cancels, two reasons to stop meet. The failed record has to win,
            // since otherwise the user would hear only of the cancel and not of the record that
            // cannot be stored.
            QVERIFY2(e.text().contains(QStringLiteral("the record of 'Ann Berg': String or blob too big.")), qPrintable(e.text()));
        }
        // Makes sure that the cancel took place in the row that asks for it. If the import had
        // ended before the threshold, the row would pass without having tested anything.
        QCOMPARE(cancelled, cancelLater);
        QVERIFY(!QFileInfo::exists(mdb));
        QVERIFY(partFiles(d.path()).isEmpty());
    }

    void largeFilesReadInPieces_data()
    {
        QTest::addColumn<QByteArray>("lineEnd");
        QTest::addColumn<QByteArray>("bom");
        QTest::addColumn<QByteArray>("charset");
        QTest::addColumn<QByteArray>("lastNote");
        QTest::newRow("LF") << QByteArray("\n") << QByteArray() << QByteArray("UTF-8") << QByteArray("Müller");
        QTest::newRow("CR LF, byte order mark") << QByteArray("\r\n") << QByteArray("\xEF\xBB\xBF") << QByteArray("UTF-8") << QByteArray("Øyvind");
        // LF CR is one line end and not two. Counted twice, it would double the line numbers in
        // the report.
        QTest::newRow("LF CR") << QByteArray("\n\r") << QByteArray() << QByteArray("UTF-8") << QByteArray("Νικόλαος");
        QTest::newRow("CR") << QByteArray("\r") << QByteArray() << QByteArray("UTF-8") << QByteArray("Дмитрий");
        QTest::newRow("ASCII") << QByteArray("\n") << QByteArray() << QByteArray("ASCII") << QByteArray("plain");
        // Only the last bytes are no UTF-8: the whole file is read as ANSI after all.
        QTest::newRow("ANSI at the end") << QByteArray("\n") << QByteArray() << QByteArray("ANSI") << QByteArray("Caf\xE9");
        QTest::newRow("said UTF-8, ANSI at the end") << QByteArray("\r\n") << QByteArray() << QByteArray("UTF-8") << QByteArray("Caf\xE9");
    }

    // A file of megabytes is read a piece at a time, twice; the family and the report are
    // those of the same bytes read whole, wherever the pieces end and whatever the bytes
    // turn out to be at the end.
    void largeFilesReadInPieces()
    {
        QFETCH(QByteArray, lineEnd);
        QFETCH(QByteArray, bom);
        QFETCH(QByteArray, charset);
        QFETCH(QByteArray, lastNote);
        QByteArray f = bom + "0 HEAD\n1 GEDC\n2 VERS 5.5.1\n1 CHAR " + charset + "\n1 NOTE P\n";
        const int people = 48000;
        // Every third person is the partner of a family and the two after are its children: person
        // 6 belongs to family 2 as a partner, persons 7 and 8 as its children.
        for (int k = 1; k <= people; ++k) {
            const QByteArray n = QByteArray::number(k);
            f += "0 @I" + n + "@ INDI\n1 NAME Given" + n + " /Family" + QByteArray::number(k / 3) + "/\n1 BIRT\n2 DATE ABT " + QByteArray::number(1700 + k % 300)
                 + "\n2 PLAC Town " + n + "\n1 NOTE A note that is long enough to make the file large, number " + n + ",\n2 CONT and a second line.\n";
            f += (k % 3 == 0 ? "1 FAMS @F" : "1 FAMC @F") + QByteArray::number(k / 3) + "@\n";
        }
        // Family 0 names I0 as its husband, a person who comes only at the very end of the file.
        // Family 16000 names the children 48001 and 48002, who do not exist. So links across all
        // pieces and a warning are part of the comparison.
        for (int k = 0; k <= people / 3; ++k)
            f += "0 @F" + QByteArray::number(k) + "@ FAM\n1 HUSB @I" + QByteArray::number(3 * k) + "@\n1 CHIL @I" + QByteArray::number(3 * k + 1) + "@\n1 CHIL @I"
                 + QByteArray::number(3 * k + 2) + "@\n";
        // A level jump at the end: its line number counts every line end before it.
        f += "0 @I0@ INDI\n1 NAME Last /One/\n1 BIRT\n3 DATE 1800\n1 NOTE " + lastNote + "\n0 TRLR\n";
        // Done after the text is complete, so the same file exists with each kind of line end.
        // Everything that depends on positions has to come after it, because a line end of two
        // bytes moves them.
        f.replace("\n", lineEnd);
        // The first piece ends where the first 4 MB do: a line end right there, split
        // between two pieces, must still count as one.
        const qsizetype block = qsizetype(4) << 20, at = block - lineEnd.size();
        // Lengthens the note in the header so that the last line end before the border moves
        // exactly to it. With CR LF, at is 4194302; if the nearest line end begins at 4194260,
        // then 42 letters are put in and everything after them shifts by 42.
        f.replace(f.indexOf("1 NOTE P"), 8, "1 NOTE P" + QByteArray(at - f.lastIndexOf(lineEnd, at), 'x'));
        QCOMPARE(f.mid(at, lineEnd.size()), lineEnd);
        // At least three pieces, so there is one with a piece before and after it.
        QVERIFY(f.size() > 2 * block);

        QTemporaryDir d;
        const QString ged = d.filePath(QStringLiteral("big.ged")), mdb = d.filePath(QStringLiteral("big.mdb"));
        writeAll(ged, f);
        // The details of the first people held, those of the rest read again.
        gedcom::ImportOptions options;
        // 1 MB, while the notes alone come to more than 3 MB, so one import goes both ways: some
        // people's details are kept and the others' are fetched from the file again.
        options.heldDetailBytes = 1 << 20;
        const gedcom::ImportReport report = gedcom::importGedcomFile(ged, mdb, options);
        gedcom::MappedFamily whole = gedcom::mapGedcom(f);
        // mapGedcom() is given bytes and knows of no files, so the two paths are filled in by
        // hand; without them the texts of the reports could not be equal.
        whole.report.source = ged;
        whole.report.target = mdb;
        QCOMPARE(report.toText(), whole.report.toText());
        QCOMPARE(report.encoding, whole.report.encoding);
        QCOMPARE(report.warnings, whole.report.warnings);
        auto db = Database::OpenDatabase(mdb);
        // Reads the rows back from the family file, so the comparison covers the storing as well
        // as the reading in pieces.
        const std::vector<gedcom::PersonRow> rows = gedcom::readFamilyRows(*db);
        QCOMPARE(rows.size(), whole.rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            QCOMPARE(rows[i].name, whole.rows[i].name);
            QCOMPARE(rows[i].remark, whole.rows[i].remark);
            QCOMPARE(rows[i].bornPlace, whole.rows[i].bornPlace);
            QCOMPARE(rows[i].father, whole.rows[i].father);
            QCOMPARE(rows[i].siblings, whole.rows[i].siblings);
        }
        QCOMPARE(rows.back().remark, whole.rows.back().remark);
        // The lone byte E9 is no UTF-8, so fromUtf8() could not give the expected letter; for
        // those rows it is written out as ANSI has it.
        QVERIFY(rows.back().remark.contains(lastNote.startsWith("Caf") ? QStringLiteral("Café") : QString::fromUtf8(lastNote)));
    }

    // The file is read twice; when it is not the same the second time, nothing is made of it.
    void fileChangedWhileImported()
    {
        QTemporaryDir d;
        const QString ged = d.filePath(QStringLiteral("c.ged")), mdb = d.filePath(QStringLiteral("c.mdb"));
        writeAll(ged, file551(QStringLiteral("0 @I1@ INDI\n1 NAME Ann /Berg/\n0 @I2@ INDI\n1 NAME Bo /Berg/")));
        try {
            gedcom::ImportOptions options;
            // With the details held in memory, so small a file could do without the second
            // reading, and the change would go unseen.
            options.heldDetailBytes = 0; // every person's details read again
            gedcom::importGedcomFile(ged, mdb, options, [&](int, const QString& phase) {
                // This phase comes after the first reading and before the second. The new text is
                // a proper GEDCOM file with one person less, so it is the difference that has to
                // be noticed, not a broken file.
                if (phase == QLatin1String("Linking the family"))
                    writeAll(ged, file551(QStringLiteral("0 @I1@ INDI\n1 NAME Ann /Berg/")));
                return true;
            });
            QFAIL("imported a file that changed");
        } catch (const gedcom::GedcomError& e) {
            QVERIFY2(e.text().endsWith(QStringLiteral("changed while it was read; nothing was imported.")), qPrintable(e.text()));
        }
        QVERIFY(!QFileInfo::exists(mdb));
        QVERIFY(partFiles(d.path()).isEmpty());
    }

    void reportCountsWhatItLeftOut()
    {
        // The tag SOUR stands in two roles: as a line under the person, pointing at a source, and
        // as a record of its own. The report counts them in different places, with 2 for each
        // here.
        const QByteArray f = QByteArray("0 HEAD\n1 GEDC\n2 VERS 5.5.1\n0 @I1@ INDI\n1 NAME A /B/\n1 SOUR @S1@\n1 SOUR @S2@\n1 OBJE\n2 FILE x.jpg\n"
                                        "1 BIRT\n2 DATE ABT 1800\n1 FAMS @F9@\n0 @S1@ SOUR\n0 @S2@ SOUR\n");
        const gedcom::MappedFamily m = gedcom::mapGedcom(f);
        QCOMPARE(m.report.notImported.value(QStringLiteral("SOUR")), 2);
        QCOMPARE(m.report.notImported.value(QStringLiteral("OBJE")), 1);
        QCOMPARE(m.report.recordsSkipped.value(QStringLiteral("SOUR")), 2);
        // The date is not lost, only moved to the remark, so it is counted apart from what was not
        // imported.
        QCOMPARE(m.report.keptInRemarks.value(QStringLiteral("dates that are no exact day of the Gregorian calendar")), 1);
        const QString text = m.report.toText();
        QVERIFY2(text.contains(QStringLiteral("TRLR")), qPrintable(text)); // the missing trailer
        QVERIFY2(text.contains(QStringLiteral("@F9@")), qPrintable(text)); // the pointer to nothing
        QVERIFY2(text.startsWith(QStringLiteral("Imported 1 people")), qPrintable(text));
    }

    // Tags that differ in any byte are told apart, a control character too.
    void tagsCountedApart()
    {
        // The length is given because the text holds zero bytes and would otherwise end at the
        // first one. It has to be changed together with the text: the nine lines come to 82 bytes.
        const QByteArray f = QByteArray("0 HEAD\n1 GEDC\n2 VERS 5.5.1\n0 @I1@ INDI\n1 NAME A /B/\n1 _X y\n1 \0_X y\n1 \0_X z\n0 TRLR\n", 82);
        const gedcom::MappedFamily m = gedcom::mapGedcom(f);
        QCOMPARE(m.report.notImported.value(QStringLiteral("_X")), 1);
        // Here too the length is given, or the key would be empty. The two tags differ only in a
        // leading zero byte, and if that were dropped, the count for _X would be 3.
        QCOMPARE(m.report.notImported.value(QString(QLatin1StringView("\0_X", 3))), 2);
    }

    void notGedcom_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("text") << QByteArray("Dear John,\nhere is the family.\n");
        // The records are well formed, but the file does not begin with HEAD, and that alone is
        // enough to refuse it.
        QTest::newRow("no header") << QByteArray("0 @I1@ INDI\n1 NAME A /B/\n0 TRLR\n");
        // Sixteen bytes with the length given, as zero bytes are among them. It contains line
        // ends, so a reader could well take it apart into lines before it finds no level.
        QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    }

    void notGedcom()
    {
        QFETCH(QByteArray, bytes);
        const QString ged = dir_.filePath(QStringLiteral("bad.ged")), mdb = dir_.filePath(QStringLiteral("bad.mdb"));
        writeAll(ged, bytes);
        // The macro fails when nothing is thrown or when the exception is of another type.
        QVERIFY_THROWS_EXCEPTION(gedcom::GedcomError, gedcom::importGedcomFile(ged, mdb));
        QVERIFY(!QFileInfo::exists(mdb));
        QVERIFY(partFiles(dir_.path()).isEmpty());
    }

    // The new family file appears complete or not at all; an existing one is kept unless
    // replacing was asked for, and never while a program has it open.
    void writingTheFamilyFile()
    {
        QTemporaryDir d;
        const QString ged = d.filePath(QStringLiteral("a.ged")), mdb = d.filePath(QStringLiteral("a.mdb"));
        writeAll(ged, file551(QStringLiteral("0 @I1@ INDI\n1 NAME New /One/")));
        WriteFamilyFile(mdb, {FixtureRecord{{QStringLiteral("Name"), QStringLiteral("Old One")}}});

        // Without options an existing target is refused, and the next line checks that its content
        // is still the old one.
        QVERIFY_THROWS_EXCEPTION(gedcom::GedcomError, gedcom::importGedcomFile(ged, mdb));
        QCOMPARE(ReadNames(mdb), QStringList{QStringLiteral("Old One")});
        {
            // Holds the file open until the end of the block. The scope matters: the replacement
            // after it succeeds only because the connection is closed by then.
            auto open = Database::OpenDatabase(mdb);
            try {
                // Sets the first member of the options, the permission to replace, by its
                // position. A member put in front of it would change what this line asks for.
                gedcom::importGedcomFile(ged, mdb, gedcom::ImportOptions{true});
                QFAIL("replaced a family file that is open");
            } catch (const gedcom::GedcomError& e) {
                QVERIFY2(e.text().contains(QStringLiteral("open")), qPrintable(e.text()));
            }
        }
        QCOMPARE(ReadNames(mdb), QStringList{QStringLiteral("Old One")});
        gedcom::importGedcomFile(ged, mdb, gedcom::ImportOptions{true});
        QCOMPARE(ReadNames(mdb), QStringList{QStringLiteral("New One")});

        // A cancel at any step leaves nothing behind.
        for (int cancelAt : {0, 60, 70, 98}) {
            const QString target = d.filePath(QStringLiteral("c%1.mdb").arg(cancelAt));
            bool cancelled = false;
            try {
                // Goes on while the progress is below the chosen value. Each round has its own
                // target, so a file left by one could not hide behind another.
                gedcom::importGedcomFile(ged, target, {}, [cancelAt](int p, const QString&) { return p < cancelAt; });
            } catch (const gedcom::GedcomError& e) {
                // Tells a cancel from a real failure. If the import ran through instead, the flag
                // would stay false and the check would name the percentage.
                cancelled = e.cancelled();
            }
            QVERIFY2(cancelled, qPrintable(QString::number(cancelAt)));
            QVERIFY(!QFileInfo::exists(target));
        }
        QVERIFY(partFiles(d.path()).isEmpty());
    }

    // After the last record the indexes are built, one after another: the progress moves
    // with each of them instead of standing still until the file is done.
    void progressMovesWhileTheIndexesAreBuilt()
    {
        QTemporaryDir d;
        const QString ged = d.filePath(QStringLiteral("a.ged")), mdb = d.filePath(QStringLiteral("a.mdb"));
        writeAll(ged, file551(QStringLiteral("0 @I1@ INDI\n1 NAME New /One/\n0 @I2@ INDI\n1 NAME Other /One/")));
        QList<int> writing;
        gedcom::importGedcomFile(ged, mdb, {}, [&](int percent, const QString& phase) {
            // The percentages of other phases are left out, since only the steps of the writing
            // are of interest.
            if (phase == QLatin1String("Writing the family file"))
                writing << percent;
            return true;
        });
        // Equal neighbours are allowed: the progress may stand still for a moment but never go
        // back.
        QVERIFY(std::is_sorted(writing.begin(), writing.end()));
        // Each value from 92 to 98 has to be reported by itself, so a jump from 92 to 98 fails. If
        // the index building is given more or fewer steps, this range has to follow.
        for (int percent = 92; percent <= 98; ++percent)
            QVERIFY2(writing.contains(percent), qPrintable(QString::number(percent)));
        QCOMPARE(ReadNames(mdb), (QStringList{QStringLiteral("New One"), QStringLiteral("Other One")}));
    }
};

QTEST_MAIN(TestGedcomImport)
#include "tst_gedcomimport.moc"
