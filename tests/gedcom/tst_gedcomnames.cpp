// Names through import, export and import again: a NAME value the stored name cannot say
// (a surname of two words, a suffix, no surname at all) goes back out as the file wrote it,
// and so does a name told apart by a number in brackets; a name typed or changed in the
// program goes out as before.
#include "db/Database.h"
#include "db/NameLookups.h"
#include "db/Recordset.h"
#include "gedcom/GedcomExport.h"
#include "gedcom/GedcomImport.h"
#include "tests/gedcom/GedcomChecker.h"
#include "tests/gedcom/GedcomTestFiles.h"
#include "tests/support/TestSupport.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace gedcomtest;
using gedcom::GedcomVersion;

namespace {

const QString Label = QStringLiteral("GEDCOM name: ");

// The value of each INDI record's first NAME line, in the file's order; "" for none.
QStringList nameValues(const QByteArray& ged)
{
    QStringList out;
    bool inPerson = false, named = false;
    for (const QString& line : QString::fromUtf8(ged).split(QStringLiteral("\r\n"))) {
        if (line.startsWith(QLatin1String("0 "))) {
            if (inPerson && !named)
                out << QString();
            inPerson = line.endsWith(QLatin1String(" INDI"));
            named = false;
        } else if (inPerson && !named && line.startsWith(QLatin1String("1 NAME"))) {
            named = true;
            out << line.mid(7);
        }
    }
    return out;
}

// Every record, column by column, as the tests compare them.
QStringList allCells(const QString& mdb)
{
    QStringList out;
    for (const QString& n : ReadNames(mdb)) {
        const QList<QVariant> r = ReadRecord(mdb, n);
        for (int c = 0; c < schema::ColumnCount; ++c)
            out << QStringLiteral("%1 %2: %3").arg(n, schema::columnName(c), shown(r.value(c)));
    }
    return out;
}

int labelledLines(const QString& mdb)
{
    int n = 0;
    for (const QString& name : ReadNames(mdb))
        for (const QString& line : ReadRecord(mdb, name).value(schema::Remark).toString().split(QLatin1Char('\n')))
            n += line.startsWith(Label) ? 1 : 0;
    return n;
}

} // namespace

class TestGedcomNames : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QString file(const QString& n) const { return dir_.filePath(n); }

    QString importText(const QString& records, const QString& name)
    {
        const QString ged = file(name + QStringLiteral(".ged")), mdb = file(name + QStringLiteral(".mdb"));
        writeAll(ged, file551(records));
        QFile::remove(mdb);
        gedcom::importGedcomFile(ged, mdb);
        return mdb;
    }

    // `source` imported into a new family file `mdb`, next to it as a GEDCOM file.
    gedcom::ImportReport importAfresh(const QByteArray& source, const QString& mdb)
    {
        const QString ged = file(QFileInfo(mdb).completeBaseName() + QStringLiteral(".ged"));
        writeAll(ged, source);
        QFile::remove(mdb);
        return gedcom::importGedcomFile(ged, mdb);
    }

    // Imported again from the export of `first` (names-out.ged), the same family file.
    void comesBackTheSame(const QString& first)
    {
        const QString second = file(QStringLiteral("names-back.mdb"));
        QFile::remove(second);
        gedcom::importGedcomFile(file(QStringLiteral("names-out.ged")), second);
        QCOMPARE(allCells(second), allCells(first));
    }

    // Exported in each version, John Carter's own NAME is followed by `exported551` or
    // `exported70` up to the next line of level 1 that is no NAME, the file is sound, and
    // its import gives the family file `first` again.
    void johnsNamesGoOutAndComeBack(const QString& first, const QStringList& exported551, const QStringList& exported70)
    {
        for (GedcomVersion v : {GedcomVersion::V551, GedcomVersion::V70}) {
            const QByteArray out = exportFile(first, file(QStringLiteral("names-out.ged")), v);
            const QStringList lines = QString::fromUtf8(out).split(QStringLiteral("\r\n"));
            const qsizetype own = lines.indexOf(QStringLiteral("1 NAME John /Carter/"));
            QVERIFY(own > 0);
            QStringList after;
            for (qsizetype i = own + 1; i < lines.size() && (!lines[i].startsWith(QLatin1String("1 ")) || lines[i].startsWith(QLatin1String("1 NAME"))); ++i)
                after << lines[i];
            QCOMPARE(after, v == GedcomVersion::V551 ? exported551 : exported70);
            const QStringList problems = checker::checkGedcom(out, v == GedcomVersion::V70);
            QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
            comesBackTheSame(first);
        }
    }

private slots:
    void namesComeBackAsWritten_data()
    {
        QTest::addColumn<QString>("records");
        QTest::addColumn<QStringList>("stored");   // the names of the family file
        QTest::addColumn<QStringList>("exported"); // the NAME values the export writes
        QTest::addColumn<int>("lines");            // remark lines that keep a NAME value
        auto row = [](const char* label, const QString& records, const QStringList& stored, const QStringList& exported, int lines) {
            QTest::newRow(label) << records << stored << exported << lines;
        };
        row("surname of two words", QStringLiteral("0 @I1@ INDI\n1 NAME Marie Anne Victoire /DE BAVIÈRE/"),
            {QStringLiteral("Marie Anne Victoire DE BAVIÈRE")}, {QStringLiteral("Marie Anne Victoire /DE BAVIÈRE/")}, 1);
        row("suffix after the surname", QStringLiteral("0 @I1@ INDI\n1 NAME William Jefferson /Blythe/ II"),
            {QStringLiteral("William Jefferson Blythe II")}, {QStringLiteral("William Jefferson /Blythe/ II")}, 1);
        row("no surname", QStringLiteral("0 @I1@ INDI\n1 NAME Albert Augustus Charles//"),
            {QStringLiteral("Albert Augustus Charles")}, {QStringLiteral("Albert Augustus Charles//")}, 1);
        row("no slashes", QStringLiteral("0 @I1@ INDI\n1 NAME Abraham"), {QStringLiteral("Abraham")}, {QStringLiteral("Abraham")}, 1);
        row("parts without a value", QStringLiteral("0 @I1@ INDI\n1 NAME\n2 GIVN Anna Maria\n2 SPFX von\n2 SURN Berg"),
            {QStringLiteral("Anna Maria von Berg")}, {QStringLiteral("Anna Maria /von Berg/")}, 1);
        row("a note stays as it was", QStringLiteral("0 @I1@ INDI\n1 NAME Marie /DE BAVIÈRE/\n1 NOTE Born in Munich\n2 CONT\n1 OCCU Electress"),
            {QStringLiteral("Marie DE BAVIÈRE")}, {QStringLiteral("Marie /DE BAVIÈRE/")}, 1);
        row("the usual form needs no line", QStringLiteral("0 @I1@ INDI\n1 NAME Mary Ann /Jones/\n1 NOTE Born in Leeds\n0 @I2@ INDI\n1 NAME /Plato/"),
            {QStringLiteral("Mary Ann Jones"), QStringLiteral("Plato")}, {QStringLiteral("Mary Ann /Jones/"), QStringLiteral("/Plato/")}, 0);
        row("blanks alone need no line", QStringLiteral("0 @I1@ INDI\n1 NAME  James  /Buchanan/ "), {QStringLiteral("James Buchanan")},
            {QStringLiteral("James /Buchanan/")}, 0);
        row("a number of the file's own", QStringLiteral("0 @I1@ INDI\n1 NAME John (2) /Smith/"), {QStringLiteral("John (2) Smith")},
            {QStringLiteral("John (2) /Smith/")}, 0);
        // The second's year is no exact day, so it goes to the remarks: the export cannot
        // give it back as a birth, and the name must come back all the same.
        row("duplicates told apart",
            QStringLiteral("0 @I1@ INDI\n1 NAME Joan /Shakespeare/\n1 BIRT\n2 DATE 15 SEP 1558\n0 @I2@ INDI\n1 NAME Joan /Shakespeare/\n1 BIRT\n"
                           "2 DATE APR 1569\n0 @I3@ INDI\n1 NAME Joan /Shakespeare/\n1 NOTE The youngest"),
            {QStringLiteral("Joan Shakespeare"), QStringLiteral("Joan (1569) Shakespeare"), QStringLiteral("Joan (2) Shakespeare")},
            {QStringLiteral("Joan /Shakespeare/"), QStringLiteral("Joan /Shakespeare/"), QStringLiteral("Joan /Shakespeare/")}, 2);
        row("duplicates without a surname",
            QStringLiteral("0 @I1@ INDI\n1 NAME Albert Edward//\n0 @I2@ INDI\n1 NAME albert edward//\n1 BIRT\n2 DATE ABT 1894"),
            {QStringLiteral("Albert Edward"), QStringLiteral("albert (1894) edward")},
            {QStringLiteral("Albert Edward//"), QStringLiteral("albert edward//")}, 2);
        row("a person without a name beside them", QStringLiteral("0 @I1@ INDI\n1 NAME Isaac\n0 @I2@ INDI\n1 SEX M"),
            {QStringLiteral("Isaac"), QStringLiteral("Unnamed I2")}, {QStringLiteral("Isaac"), QString()}, 1);
    }

    // The family file keeps the name as before, the export writes the file's NAME value,
    // and the next import gives the same family file, column for column.
    void namesComeBackAsWritten()
    {
        QFETCH(QString, records);
        QFETCH(QStringList, stored);
        QFETCH(QStringList, exported);
        QFETCH(int, lines);
        const QString first = importText(records, QStringLiteral("names"));
        QCOMPARE(ReadNames(first), stored);
        QCOMPARE(labelledLines(first), lines);
        for (GedcomVersion v : {GedcomVersion::V551, GedcomVersion::V70}) {
            const QByteArray out = exportFile(first, file(QStringLiteral("out.ged")), v);
            QCOMPARE(nameValues(out), exported);
            QVERIFY2(!out.contains(Label.toUtf8()), out.constData());
            const QStringList problems = checker::checkGedcom(out, v == GedcomVersion::V70);
            QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
            const QString second = file(QStringLiteral("names-back.mdb"));
            QFile::remove(second);
            gedcom::importGedcomFile(file(QStringLiteral("out.ged")), second);
            QCOMPARE(allCells(second), allCells(first));
        }
    }

    void namesChangedInTheProgram_data()
    {
        QTest::addColumn<QString>("records");
        QTest::addColumn<QString>("person"); // whose column changes; empty: a new record
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("lines");   // lines the export must hold, in this order
        QTest::addColumn<QStringList>("missing"); // parts of lines it must not hold
        const QString marie = QStringLiteral("0 @I1@ INDI\n1 NAME Marie Anne Victoire /DE BAVIÈRE/\n1 NOTE Electress");
        const QString joan = QStringLiteral("0 @I1@ INDI\n1 NAME Joan /Shakespeare/\n0 @I2@ INDI\n1 NAME Joan /Shakespeare/");
        QTest::newRow("name changed after import")
            << marie << QStringLiteral("Marie Anne Victoire DE BAVIÈRE") << QStringLiteral("Name") << QStringLiteral("Marie Anne Victoire Wittelsbach")
            << QStringList{QStringLiteral("1 NAME Marie Anne Victoire /Wittelsbach/"), QStringLiteral("1 NOTE Electress"),
                           QStringLiteral("2 CONT GEDCOM name: Marie Anne Victoire /DE BAVIÈRE/")}
            << QStringList{QStringLiteral("DE BAVIÈRE/\r\n1 SEX")};
        QTest::newRow("renamed duplicate changed after import")
            << joan << QStringLiteral("Joan (2) Shakespeare") << QStringLiteral("Name") << QStringLiteral("Joan Hart")
            << QStringList{QStringLiteral("1 NAME Joan /Shakespeare/"), QStringLiteral("1 NAME Joan /Hart/"),
                           QStringLiteral("1 NOTE GEDCOM name: Joan /Shakespeare/")}
            << QStringList{QStringLiteral("REFN")};
        QTest::newRow("added in the program")
            << marie << QString() << QStringLiteral("Name") << QStringLiteral("Anna Maria von Berg")
            << QStringList{QStringLiteral("1 NAME Marie Anne Victoire /DE BAVIÈRE/"), QStringLiteral("1 NOTE Electress"),
                           QStringLiteral("1 NAME Anna Maria von /Berg/")}
            << QStringList{QStringLiteral("GEDCOM name")};
        QTest::newRow("added with a number in brackets")
            << joan << QString() << QStringLiteral("Name") << QStringLiteral("Joan (1569) Shakespeare")
            << QStringList{QStringLiteral("1 NAME Joan /Shakespeare/"), QStringLiteral("1 NAME Joan /Shakespeare/"), QStringLiteral("1 REFN (2)"),
                           QStringLiteral("1 NAME Joan (1569) /Shakespeare/")}
            << QStringList{QStringLiteral("REFN Joan (1569)")};
        QTest::newRow("a line for another name written by hand")
            << marie + QStringLiteral("\n0 @I2@ INDI\n1 NAME John /Smith/") << QStringLiteral("John Smith") << QStringLiteral("Remark")
            << QStringLiteral("GEDCOM name: Somebody /Else/")
            << QStringList{QStringLiteral("1 NAME Marie Anne Victoire /DE BAVIÈRE/"), QStringLiteral("1 NAME John /Smith/"),
                           QStringLiteral("1 NOTE GEDCOM name: Somebody /Else/")}
            << QStringList{QStringLiteral("NAME Somebody")};
        QTest::newRow("a further name an earlier import wrote without slashes")
            << marie + QStringLiteral("\n0 @I2@ INDI\n1 NAME John /Carter/") << QStringLiteral("John Carter") << QStringLiteral("Remark")
            << QStringLiteral("Also known as (aka): Jack Carter")
            << QStringList{QStringLiteral("1 NAME John /Carter/"), QStringLiteral("1 NOTE Also known as (aka): Jack Carter")}
            << QStringList{QStringLiteral("NAME Jack")};
        // A person without a name of their own: a further NAME would come back as the name.
        QTest::newRow("a further name of a person without a name")
            << QStringLiteral("0 @I1@ INDI\n1 SEX M") << QStringLiteral("Unnamed I1") << QStringLiteral("Remark") << QStringLiteral("Also known as: Jack /Carter/")
            << QStringList{QStringLiteral("0 @I1@ INDI"), QStringLiteral("1 NOTE Also known as: Jack /Carter/")} << QStringList{QStringLiteral("NAME Jack")};
    }

    // What the program wrote itself goes out as it always did; a line that no longer fits
    // the name stays in the note, as any other text of the remarks.
    void namesChangedInTheProgram()
    {
        QFETCH(QString, records);
        QFETCH(QString, person);
        QFETCH(QString, column);
        QFETCH(QString, value);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, missing);
        const QString mdb = importText(records, QStringLiteral("changed"));
        {
            auto db = Database::OpenDatabase(mdb);
            auto rs = db->OpenRecordset(QStringLiteral("Individual"), 2);
            if (person.isEmpty()) {
                rs->AddNew();
            } else {
                QVERIFY(FindIndividual(*rs, person));
                rs->Edit();
            }
            rs->setField(column, value);
            rs->Update();
            rs->Close();
            db->Close();
        }
        const QByteArray out = exportFile(mdb, file(QStringLiteral("changed.ged")), GedcomVersion::V551);
        const QString text = QString::fromUtf8(out);
        const QStringList got = text.split(QStringLiteral("\r\n"));
        qsizetype at = 0;
        for (const QString& want : lines) {
            const qsizetype found = got.indexOf(want, at);
            QVERIFY2(found >= 0, qPrintable(QStringLiteral("missing after line %1: %2\n%3").arg(at).arg(want, text)));
            at = found + 1;
        }
        for (const QString& part : missing)
            QVERIFY2(!text.contains(part), qPrintable(part + QStringLiteral("\n") + text));
        QVERIFY(checker::checkGedcom(out, false).isEmpty());
    }

    void keyReferenceForms_data()
    {
        QTest::addColumn<QString>("records");
        QTest::addColumn<QStringList>("stored");
        const QString joan = QStringLiteral("0 @I1@ INDI\n1 NAME Joan /Shakespeare/\n0 @I2@ INDI\n");
        const QString type = QStringLiteral("\n2 TYPE Lineary name");
        const QStringList both{QStringLiteral("Joan Shakespeare"), QStringLiteral("Joan (1569) Shakespeare")};
        QTest::newRow("the whole name, as earlier files and 7.0 say it")
            << joan + QStringLiteral("1 NAME Joan /Shakespeare/\n1 REFN Joan (1569) Shakespeare") + type << both;
        QTest::newRow("the number alone, as 5.5.1 says it") << joan + QStringLiteral("1 NAME Joan /Shakespeare/\n1 REFN (1569)") + type << both;
        QTest::newRow("the number before the NAME") << joan + QStringLiteral("1 REFN (1569)") + type + QStringLiteral("\n1 NAME Joan /Shakespeare/") << both;
        QTest::newRow("the number of a name of one word")
            << QStringLiteral("0 @I1@ INDI\n1 NAME Abraham\n0 @I2@ INDI\n1 NAME Abraham\n1 REFN (7)") + type
            << QStringList{QStringLiteral("Abraham"), QStringLiteral("(7) Abraham")};
        QTest::newRow("a number another person has as a name")
            << QStringLiteral("0 @I1@ INDI\n1 NAME Joan /Shakespeare/\n1 REFN (1569)") + type + QStringLiteral("\n0 @I2@ INDI\n1 NAME Joan (1569) /Shakespeare/")
            << both;
        QTest::newRow("a reference of another type") << joan + QStringLiteral("1 NAME Joan /Shakespeare/\n1 REFN (1569)\n2 TYPE shelf")
                                                     << QStringList{QStringLiteral("Joan Shakespeare"), QStringLiteral("Joan (2) Shakespeare")};
    }

    // The record's key comes back from the number alone (the only form a 5.5.1 REFN has room
    // for) and from the whole name that files written before and 7.0 files give.
    void keyReferenceForms()
    {
        QFETCH(QString, records);
        QFETCH(QStringList, stored);
        QCOMPARE(ReadNames(importText(records, QStringLiteral("keys"))), stored);
    }

    void furtherNames_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QString>("line");            // the remark line of the further name
        QTest::addColumn<QStringList>("exported551"); // the further name's lines in each export
        QTest::addColumn<QStringList>("exported70");
        const QString john = QStringLiteral("0 @I1@ INDI\n1 NAME John /Carter/\n1 NOTE Born in Plains\n1 BIRT\n2 DATE ABT 1924\n");
        QTest::newRow("with its surname") << file551(john + QStringLiteral("1 NAME Jack  /Carter/")) << QStringLiteral("Also known as: Jack /Carter/")
                                          << QStringList{QStringLiteral("1 NAME Jack /Carter/")} << QStringList{QStringLiteral("1 NAME Jack /Carter/")};
        QTest::newRow("a surname of two words and a type")
            << file551(john + QStringLiteral("1 NAME Jimmy /Earl Carter/ Sr.\n2 TYPE AKA")) << QStringLiteral("Also known as (aka): Jimmy /Earl Carter/ Sr.")
            << QStringList{QStringLiteral("1 NAME Jimmy /Earl Carter/ Sr."), QStringLiteral("2 TYPE aka")}
            << QStringList{QStringLiteral("1 NAME Jimmy /Earl Carter/ Sr."), QStringLiteral("2 TYPE AKA")};
        QTest::newRow("no surname") << file551(john + QStringLiteral("1 NAME Jimmy//\n2 TYPE married")) << QStringLiteral("Also known as (married): Jimmy//")
                                    << QStringList{QStringLiteral("1 NAME Jimmy//"), QStringLiteral("2 TYPE married")}
                                    << QStringList{QStringLiteral("1 NAME Jimmy//"), QStringLiteral("2 TYPE MARRIED")};
        QTest::newRow("a type of the file's own") << file551(john + QStringLiteral("1 NAME Mister /Peanut/\n2 TYPE Stage name"))
                                                  << QStringLiteral("Also known as (stage name): Mister /Peanut/")
                                                  << QStringList{QStringLiteral("1 NAME Mister /Peanut/"), QStringLiteral("2 TYPE stage name")}
                                                  << QStringList{QStringLiteral("1 NAME Mister /Peanut/"), QStringLiteral("2 TYPE OTHER"), QStringLiteral("3 PHRASE stage name")};
        QTest::newRow("7.0's other kind, told by a phrase")
            << file70(john + QStringLiteral("1 NAME Mister /Peanut/\n2 TYPE OTHER\n3 PHRASE Stage name")) << QStringLiteral("Also known as (stage name): Mister /Peanut/")
            << QStringList{QStringLiteral("1 NAME Mister /Peanut/"), QStringLiteral("2 TYPE stage name")}
            << QStringList{QStringLiteral("1 NAME Mister /Peanut/"), QStringLiteral("2 TYPE OTHER"), QStringLiteral("3 PHRASE stage name")};
        // No slashes: nothing tells a name the file wrote so from one an earlier import wrote.
        QTest::newRow("without slashes") << file551(john + QStringLiteral("1 NAME Hotspur\n2 TYPE aka")) << QStringLiteral("Also known as (aka): Hotspur")
                                         << QStringList() << QStringList();
    }

    // A further NAME keeps its surname between slashes in the remarks, goes back out as a NAME
    // after the person's own, and the next import gives the same family file.
    void furtherNames()
    {
        QFETCH(QByteArray, source);
        QFETCH(QString, line);
        QFETCH(QStringList, exported551);
        QFETCH(QStringList, exported70);
        const QString ged = file(QStringLiteral("further.ged")), first = file(QStringLiteral("further.mdb"));
        writeAll(ged, source);
        QFile::remove(first);
        gedcom::importGedcomFile(ged, first);
        QVERIFY2(ReadRecord(first, QStringLiteral("John Carter")).value(schema::Remark).toString().split(QLatin1Char('\n')).contains(line),
                 qPrintable(ReadRecord(first, QStringLiteral("John Carter")).value(schema::Remark).toString()));
        johnsNamesGoOutAndComeBack(first, exported551, exported70);
    }

    void firstNameType_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QString>("line"); // the remark line that keeps the TYPE; empty for none
        QTest::addColumn<int>("notImported");
        QTest::addColumn<QStringList>("exported551"); // what follows the person's own NAME
        QTest::addColumn<QStringList>("exported70");
        const QString john = QStringLiteral("0 @I1@ INDI\n1 NAME John /Carter/\n2 TYPE %1\n1 NOTE Born in Plains");
        const QString aka = QStringLiteral("1 NAME Jimmy /Carter/");
        QTest::newRow("5.5.1 married") << file551(john.arg(QStringLiteral("married"))) << QStringLiteral("Name type: married") << 0
                                       << QStringList{QStringLiteral("2 TYPE married")} << QStringList{QStringLiteral("2 TYPE MARRIED")};
        QTest::newRow("5.5.1 aka in capitals, a further name after it")
            << file551(john.arg(QStringLiteral("AKA")) + QStringLiteral("\n") + aka + QStringLiteral("\n2 TYPE birth"))
            << QStringLiteral("Name type: aka") << 0 << QStringList{QStringLiteral("2 TYPE aka"), aka, QStringLiteral("2 TYPE birth")}
            << QStringList{QStringLiteral("2 TYPE AKA"), aka, QStringLiteral("2 TYPE BIRTH")};
        QTest::newRow("a type of the file's own") << file551(john.arg(QStringLiteral("Stage name"))) << QStringLiteral("Name type: stage name") << 0
                                                  << QStringList{QStringLiteral("2 TYPE stage name")}
                                                  << QStringList{QStringLiteral("2 TYPE OTHER"), QStringLiteral("3 PHRASE stage name")};
        QTest::newRow("7.0 maiden") << file70(john.arg(QStringLiteral("MAIDEN"))) << QStringLiteral("Name type: maiden") << 0
                                    << QStringList{QStringLiteral("2 TYPE maiden")} << QStringList{QStringLiteral("2 TYPE MAIDEN")};
        QTest::newRow("7.0 other, told by a phrase")
            << file70(john.arg(QStringLiteral("OTHER\n3 PHRASE Pen name"))) << QStringLiteral("Name type: pen name") << 0
            << QStringList{QStringLiteral("2 TYPE pen name")} << QStringList{QStringLiteral("2 TYPE OTHER"), QStringLiteral("3 PHRASE pen name")};
        // The kind many files give every person: no line for each, but told in the report.
        QTest::newRow("5.5.1 birth") << file551(john.arg(QStringLiteral("birth"))) << QString() << 1 << QStringList() << QStringList();
        QTest::newRow("7.0 BIRTH") << file70(john.arg(QStringLiteral("BIRTH"))) << QString() << 1 << QStringList() << QStringList();
    }

    // The first NAME's TYPE is kept on a remark line of its own and goes back out under that
    // NAME, and the next import gives the same family file; a TYPE that says the name is the
    // birth name is only counted, as most files that give it give it to everyone.
    void firstNameType()
    {
        QFETCH(QByteArray, source);
        QFETCH(QString, line);
        QFETCH(int, notImported);
        QFETCH(QStringList, exported551);
        QFETCH(QStringList, exported70);
        const QString first = file(QStringLiteral("type.mdb"));
        const gedcom::ImportReport report = importAfresh(source, first);
        QCOMPARE(report.notImported.value(QStringLiteral("NAME.TYPE")), notImported);
        const QString remark = ReadRecord(first, QStringLiteral("John Carter")).value(schema::Remark).toString();
        QCOMPARE(remark.split(QLatin1Char('\n')).first(), QStringLiteral("Born in Plains"));
        QCOMPARE(remark.split(QLatin1Char('\n')).filter(QStringLiteral("Name type")), line.isEmpty() ? QStringList() : QStringList{line});
        johnsNamesGoOutAndComeBack(first, exported551, exported70);
    }

    void typeOfAnEmptyName_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QString>("name");   // the person's name in the family file
        QTest::addColumn<QString>("remark"); // theirs after the import
        QTest::newRow("no value") << file551(QStringLiteral("0 @I1@ INDI\n1 NAME\n2 TYPE married\n1 NOTE Born in Plains"))
                                  << QStringLiteral("Unnamed I1") << QStringLiteral("Born in Plains");
        QTest::newRow("only the slashes") << file551(QStringLiteral("0 @I1@ INDI\n1 NAME //\n2 TYPE aka")) << QStringLiteral("Unnamed I1") << QString();
        QTest::newRow("7.0 other, told by a phrase") << file70(QStringLiteral("0 @I1@ INDI\n1 NAME //\n2 TYPE OTHER\n3 PHRASE Pen name"))
                                                     << QStringLiteral("Unnamed I1") << QString();
        // The NAME after it is the person's first name, with its own kind.
        QTest::newRow("a name after it") << file551(QStringLiteral("0 @I1@ INDI\n1 NAME\n2 TYPE married\n1 NAME John /Carter/\n2 TYPE aka"))
                                         << QStringLiteral("John Carter") << QStringLiteral("Name type: aka");
    }

    // A NAME that names no one leaves its TYPE no name to tell of: it is counted among what is
    // not imported, not put on a line that a later name would take for its own, and a cycle
    // through the export adds nothing.
    void typeOfAnEmptyName()
    {
        QFETCH(QByteArray, source);
        QFETCH(QString, name);
        QFETCH(QString, remark);
        const QString first = file(QStringLiteral("empty.mdb"));
        const gedcom::ImportReport report = importAfresh(source, first);
        QCOMPARE(report.notImported.value(QStringLiteral("NAME.TYPE")), 1);
        QCOMPARE(ReadNames(first), QStringList{name});
        QCOMPARE(ReadRecord(first, name).value(schema::Remark).toString(), remark);
        for (GedcomVersion v : {GedcomVersion::V551, GedcomVersion::V70}) {
            exportFile(first, file(QStringLiteral("names-out.ged")), v);
            comesBackTheSame(first);
        }
    }

    void nameParts_data()
    {
        QTest::addColumn<QString>("records");
        QTest::addColumn<QStringList>("lines"); // the remark lines that keep parts, in order
        QTest::newRow("given names separated by commas, a surname in capitals")
            << QStringLiteral("0 @I1@ INDI\n1 NAME Joseph Patrick /Kennedy/ Jr.\n2 GIVN Joseph, Patrick\n2 SURN KENNEDY\n2 NSFX Jr.") << QStringList();
        QTest::newRow("every part in its place")
            << QStringLiteral("0 @I1@ INDI\n1 NAME Lt. Cmndr. Joseph \"John\" /de Allen/ jr.\n2 NPFX Lt. Cmndr.\n2 GIVN Joseph\n2 NICK John\n2 SPFX de\n"
                              "2 SURN Allen\n2 NSFX jr.")
            << QStringList();
        QTest::newRow("a given name the NAME does not say") << QStringLiteral("0 @I1@ INDI\n1 NAME John /Smith/\n2 GIVN Jonathan\n2 SURN Smith")
                                                            << QStringList{QStringLiteral("GEDCOM name parts of John /Smith/: GIVN Jonathan")};
        QTest::newRow("a surname the NAME has no slashes for") << QStringLiteral("0 @I1@ INDI\n1 NAME John Smith\n2 GIVN John\n2 SURN Smith")
                                                               << QStringList{QStringLiteral("GEDCOM name parts of John Smith: SURN Smith")};
        QTest::newRow("a given name among the surnames") << QStringLiteral("0 @I1@ INDI\n1 NAME Ann /Lee/\n2 GIVN Lee")
                                                         << QStringList{QStringLiteral("GEDCOM name parts of Ann /Lee/: GIVN Lee")};
        QTest::newRow("several parts, in their order")
            << QStringLiteral("0 @I1@ INDI\n1 NAME Bill /Smyth/\n2 NPFX Dr.\n2 GIVN William\n2 SURN Smith\n2 NSFX  Jr. ")
            << QStringList{QStringLiteral("GEDCOM name parts of Bill /Smyth/: NPFX Dr.; GIVN William; SURN Smith; NSFX Jr.")};
        QTest::newRow("the parts of a further name")
            << QStringLiteral("0 @I1@ INDI\n1 NAME John /Smith/\n2 GIVN John\n1 NAME Jack /Smith/\n2 GIVN Jackie")
            << QStringList{QStringLiteral("GEDCOM name parts of Jack /Smith/: GIVN Jackie")};
        QTest::newRow("parts without a value") << QStringLiteral("0 @I1@ INDI\n1 NAME\n2 GIVN Anna Maria\n2 SURN Berg") << QStringList();
    }

    // A part that says what the NAME value does not is kept in the remarks and counted in
    // the report; parts that agree add nothing. The line stays through a cycle.
    void nameParts()
    {
        QFETCH(QString, records);
        QFETCH(QStringList, lines);
        const QString ged = file(QStringLiteral("parts.ged")), mdb = file(QStringLiteral("parts.mdb"));
        writeAll(ged, file551(records));
        QFile::remove(mdb);
        const gedcom::ImportReport report = gedcom::importGedcomFile(ged, mdb);
        const QString remark = ReadRecord(mdb, ReadNames(mdb).value(0)).value(schema::Remark).toString();
        QCOMPARE(remark.split(QLatin1Char('\n')).filter(QStringLiteral("GEDCOM name parts")), lines);
        int counted = 0;
        for (auto it = report.keptInRemarks.cbegin(); it != report.keptInRemarks.cend(); ++it)
            if (it.key().contains(QLatin1String("name parts")))
                counted += it.value();
        QCOMPARE(counted, lines.size());
        exportFile(mdb, file(QStringLiteral("parts-out.ged")), GedcomVersion::V551);
        const QString second = file(QStringLiteral("parts-back.mdb"));
        QFile::remove(second);
        gedcom::importGedcomFile(file(QStringLiteral("parts-out.ged")), second);
        QCOMPARE(allCells(second), allCells(mdb));
    }
};

QTEST_MAIN(TestGedcomNames)
#include "tst_gedcomnames.moc"
