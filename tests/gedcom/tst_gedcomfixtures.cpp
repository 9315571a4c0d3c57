// The GEDCOM fixture files of the repository, imported whole: what each one was written to
// show arrives in the family file (escapes, notes, cross-references, remarriage, 7.0
// structures). The character-set files are read by tst_gedcomimport.
#include "gedcom/GedcomImport.h"
#include "tests/gedcom/GedcomTestFiles.h"
#include "tests/support/TestSupport.h"

#include <QTemporaryDir>
#include <QTest>

using namespace gedcomtest;

// Checks the repository's fixtures row by row: each row names a fixture, a person, a column and a
// text that the stored value must contain. imported() turns the fixture into a family file under
// dir_, and facts() reads the person's record from that file. Rows of one fixture share the family
// file, so a row must not change it. dir_ removes the files when the test object goes.
class TestGedcomFixtures : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

    // The family file of one fixture, imported once per test run.
    QString imported(const QString& rel)
    {
        // "v5/notes.ged" becomes "v5-notes.ged.mdb". A slash would point into a folder that dir_
        // does not have, and keeping the version in the name holds v5/notes.ged and v7/notes.ged
        // apart.
        QString mdb = rel;
        mdb.replace(QLatin1Char('/'), QLatin1Char('-'));
        mdb = dir_.filePath(mdb + QStringLiteral(".mdb"));
        // The file on disk is the only memory of an earlier import, so the rows do not depend on
        // their order and one row can be run alone by its tag.
        if (!QFileInfo::exists(mdb))
            gedcom::importGedcomFile(fixture(rel), mdb);
        return mdb;
    }

private slots:
    void facts_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("person");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("expected"); // a part of the stored value
        auto row = [](const char* tag, const char* file, const char* person, const char* column, const QString& expected) {
            QTest::newRow(tag) << QString::fromUtf8(file) << QString::fromUtf8(person) << QString::fromUtf8(column) << expected;
        };
        row("5.5.1 doubled at sign", "v5/atsign.ged", "Mail At", "Remark", QStringLiteral("ola@fjord.example"));
        // The line feed is part of the check: it pins the at sign to the start of a line inside
        // the remark.
        row("5.5.1 leading doubled at sign", "v5/atsign.ged", "Mail At", "Remark", QStringLiteral("\n@handle at the start"));
        row("5.5.1 at sign in a note record", "v5/atsign.ged", "Shared At", "Remark", QStringLiteral("with @ in it"));
        // The counterpart of the first row: 5.5.1 makes one at sign of two, 7.0 keeps both here. A
        // part match tells them apart, because neither spelling contains the other.
        row("7.0 inner doubled at sign stays", "v7/atsign.ged", "Mail At", "Remark", QStringLiteral("ola@@fjord.example"));
        row("7.0 leading doubled at sign", "v7/atsign.ged", "Shared At", "Remark", QStringLiteral("@ a shared note"));
        row("5.5.1 note over CONC and CONT", "v5/notes.ged", "Noted Person", "Remark", QStringLiteral("long enough to be split\nand a second line"));
        row("5.5.1 note record used twice", "v5/notes.ged", "Other Person", "Remark", QStringLiteral("A note record used twice"));
        row("7.0 shared note", "v7/notes.ged", "Noted Person", "Remark", QStringLiteral("A shared note used once"));
        row("7.0 note with CONT", "v7/notes.ged", "Noted Person", "Remark", QStringLiteral("Inline note\nand a second line"));
        row("5.5.1 mixed-case pointers", "v5/xref.ged", "Cato Case", "Mother", QStringLiteral("Berit Case"));
        row("5.5.1 pointer with a blank", "v5/xref.ged", "Arne Case", "Child1", QStringLiteral("Cato Case"));
        row("7.0 pointers", "v7/xref.ged", "Cato Case", "Father", QStringLiteral("Arne Case"));
        row("remarriage: first wife", "v7/remarriage.ged", "Odd Hansen", "Spouse1", QStringLiteral("Siri Lunde"));
        row("remarriage: second wife", "v7/remarriage.ged", "Odd Hansen", "Spouse2", QStringLiteral("Tove Berg"));
        row("remarriage: divorce", "v7/remarriage.ged", "Siri Lunde", "MarriageEnd1", QStringLiteral("1945-09-01"));
        row("7.0 name and birth", "v7/structures.ged", "Knut Olav Fjeld", "BirthDay", QStringLiteral("1900-01-01"));
        row("7.0 birth place", "v7/structures.ged", "Knut Olav Fjeld", "BornPlace", QStringLiteral("Bergen"));
        row("7.0 father over a void wife", "v7/structures.ged", "Knut Olav Fjeld", "Father", QStringLiteral("Olav Fjeld"));
        row("7.0 wife", "v7/structures.ged", "Marit Fjeld", "Spouse1", QStringLiteral("Knut Olav Fjeld"));
        row("7.0 death", "v7/structures.ged", "Knut Olav Fjeld", "DeathDay", QStringLiteral("1970-03-03"));
        row("7.0 sex X", "v7/structures.ged", "Elin Haug", "Sex", QStringLiteral("X"));
    }

    void facts()
    {
        QFETCH(QString, file);
        QFETCH(QString, person);
        QFETCH(QString, column);
        QFETCH(QString, expected);
        const QString mdb = imported(file);
        const QList<QVariant> rec = ReadRecord(mdb, person);
        // An empty record means that no person has this name; the message then lists the names
        // that are in the file.
        QVERIFY2(!rec.isEmpty(), qPrintable(ReadNames(mdb).join(QStringLiteral(", "))));
        const QString got = shown(rec.value(schema::columnPosition(column)));
        // A remark can hold more than the text in question, so only a part is asked for.
        QVERIFY2(got.contains(expected), qPrintable(got));
    }
};

// Runs on a core application object, so no display is needed.
QTEST_GUILESS_MAIN(TestGedcomFixtures)
#include "tst_gedcomfixtures.moc"
