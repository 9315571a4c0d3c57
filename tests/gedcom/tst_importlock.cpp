// Replacing a family file by import: the target stays locked as an open family is, from the
// first check to the rename, so no program can open the file that is about to go.
#include "db/Database.h"
#include "db/DbError.h"
#include "gedcom/GedcomError.h"
#include "gedcom/GedcomImport.h"
#include "tests/gedcom/GedcomTestFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace gedcomtest;

class TestImportLock : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

    QString keptFamily(const QString& name)
    {
        const QString path = dir_.filePath(name);
        QFile::remove(path);
        WriteFamilyFile(path, {FixtureRecord{{QStringLiteral("Name"), QStringLiteral("Keep Me")}}});
        return path;
    }

private slots:
    // Every phase of the import (reading, mapping, writing) reports progress; at each one a
    // program's Open of the target must be refused, and once the import is done it opens the
    // new family, not a file renamed away under it.
    void targetCannotBeOpenedDuringTheImport()
    {
        const QString target = keptFamily(QStringLiteral("during.mdb"));
        gedcom::ImportOptions options;
        options.replaceExisting = true;
        int tries = 0;
        QStringList opened;
        gedcom::importGedcomFile(fixture(QStringLiteral("samples/shakespeare.ged")), target, options,
                                 [&](int percent, const QString& phase) {
                                     if (percent >= 100)
                                         return true; // renamed into place: nothing to protect any more
                                     ++tries;
                                     try {
                                         Database::OpenDatabase(target);
                                         opened << phase;
                                     } catch (const DbError& e) {
                                         if (!e.text().contains(QStringLiteral("open in another program")))
                                             opened << e.text();
                                     }
                                     return true;
                                 });
        QVERIFY(tries > 3);
        QVERIFY2(opened.isEmpty(), qPrintable(opened.join(QStringLiteral("; "))));
        QCOMPARE(ReadNames(target).first(), QStringLiteral("William Shakespeare"));
        auto db = Database::OpenDatabase(target); // the lock is gone with the import
        QVERIFY(db->isOpen());
    }

    // The import loads into a file it makes itself: what a killed import left beside the
    // target goes, a running one's file stays, and a link put where a new family file goes
    // is never written through.
    void temporaryFilesAreTheImportsOwn()
    {
        QTemporaryDir dir;
        QProcess ended;
        ended.start(QStringLiteral("true"));
        QVERIFY(ended.waitForStarted());
        const qint64 gone = ended.processId();
        QVERIFY(ended.waitForFinished());
        const qint64 alive = QCoreApplication::applicationPid();
        const QStringList stale{QStringLiteral(".t.mdb.%1.k3J9xQ2aLm.part").arg(gone)};
        const QStringList kept{QStringLiteral(".t.mdb.%1.Zr8wQe1TbY.part").arg(alive), QStringLiteral(".u.mdb.%1.k3J9xQ2aLm.part").arg(gone)};
        for (const QString& n : stale + kept)
            writeAll(dir.filePath(n), "left over");
        gedcom::importGedcomFile(fixture(QStringLiteral("samples/shakespeare.ged")), dir.filePath(QStringLiteral("t.mdb")));
        QStringList expected = kept + QStringList{QStringLiteral("t.mdb")};
        expected.sort();
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);

        const QString victim = dir.filePath(QStringLiteral("victim.txt")), link = dir.filePath(QStringLiteral("planted.mdb"));
        writeAll(victim, "precious");
        QVERIFY(QFile::link(victim, link));
        QVERIFY_THROWS_EXCEPTION(DbError, Database::CreateDatabase(link));
        QFile::remove(victim); // a dangling link too: creating through it would make the file it names
        QVERIFY_THROWS_EXCEPTION(DbError, Database::CreateDatabase(link));
        QVERIFY(!QFileInfo::exists(victim));
    }

    void targetOpenAsAFamilyIsNotReplaced()
    {
        const QString target = keptFamily(QStringLiteral("open.mdb"));
        auto db = Database::OpenDatabase(target);
        gedcom::ImportOptions options;
        options.replaceExisting = true;
        try {
            gedcom::importGedcomFile(fixture(QStringLiteral("samples/shakespeare.ged")), target, options);
            QFAIL("the open family was replaced");
        } catch (const gedcom::GedcomError& e) {
            QVERIFY2(e.text().contains(QStringLiteral("is open in a program and cannot be replaced.")), qPrintable(e.text()));
        }
        db.reset();
        QCOMPARE(ReadNames(target), QStringList{QStringLiteral("Keep Me")});
    }
};

QTEST_MAIN(TestImportLock)
#include "tst_importlock.moc"
