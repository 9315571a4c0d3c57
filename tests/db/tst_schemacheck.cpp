// Family files from strangers: nothing a file brings along runs. Files carrying a trigger,
// a view, a virtual table or a computing index or column are refused with their reason and
// left as they were; the program's own schema, with or without its indexes, opens.
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Recordset.h"
#include "db/Schema.h"
#include "db/sqlite/SqliteStore.h"
#include "tests/support/HostileFamilies.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Opens SQLite family files whose schema holds more, or less, than the program writes, and checks
// which are refused and what an open connection lets run. Refused files are compared byte for byte
// before and after the attempt, with an unreadable file counting as empty. Accepted ones are
// edited through a Recordset, closed, and then examined from outside. The last two tests look at a
// database that is already open: a trigger added behind its back, and the SQLite settings of the
// connection itself.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Counts through a plain SQLite connection of its own, so that the counting cannot build or change
// an index as opening by Database may. Indexes of all tables are included. If the file cannot be
// read the result is -1, which matches no expected number.
int indexCount(const QString& path)
{
    sqlite3* h = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    int n = -1;
    if (sqlite3_prepare_v2(h, "SELECT count(*) FROM sqlite_schema WHERE type = 'index'", -1, &st, nullptr) == SQLITE_OK
        && sqlite3_step(st) == SQLITE_ROW)
        n = sqlite3_column_int(st, 0);
    // The statement must be finalized before the close, which would otherwise be refused as busy.
    // Both calls accept null, so a failed open or prepare needs no separate way out.
    sqlite3_finalize(st);
    sqlite3_close(h);
    return n;
}

} // namespace

class TestSchemaCheck : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    // Always a file in the temporary directory, never a family on a server: these tests are about
    // SQLite files only.
    QString path(const QString& n) const { return dir_.filePath(n); }

private slots:
    void hostileFilesAreRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("readOnly");
        // Each kind runs twice, since a file opened only for reading must be refused just as one
        // opened for writing.
        for (const hostile::Kind& k : hostile::kinds()) {
            QTest::newRow(k.name) << QString::fromLatin1(k.name) << false;
            QTest::newRow(qPrintable(QStringLiteral("%1, read-only").arg(QLatin1String(k.name)))) << QString::fromLatin1(k.name) << true;
        }
    }

    // Refused before a record is read, with the reason, and byte for byte as it was.
    void hostileFilesAreRefused()
    {
        QFETCH(QString, kind);
        QFETCH(bool, readOnly);
        const hostile::Kind& k = hostile::kind(kind);
        // The read-only run gets a name of its own, so it does not meet the file left by the
        // writable run of the same kind.
        const QString file = path(kind + (readOnly ? QStringLiteral("-ro.mdb") : QStringLiteral(".mdb")));
        QVERIFY(hostile::write(file, k));
        const QByteArray before = bytesOf(file);
        Database::OpenOptions options;
        options.readOnly = readOnly;
        try {
            Database::OpenDatabase(file, options);
            QFAIL("the file was opened");
        } catch (const DbError& e) {
            QVERIFY2(e.text().endsWith(QLatin1String(k.reason)), qPrintable(e.text()));
            QVERIFY2(e.text().startsWith(QStringLiteral("Cannot open the family file '%1': ").arg(file)), qPrintable(e.text()));
        }
        // A refused open must not stay in the count of open databases.
        QCOMPARE(Workspace0DatabasesCount(), 0);
        QCOMPARE(bytesOf(file), before);
        // SQLite keeps its rollback journal under this name beside the file; one left behind would
        // mean that a write had been started.
        QVERIFY(!QFile::exists(file + QStringLiteral("-journal")));
    }

    void theProgramsOwnSchemaOpens_data()
    {
        QTest::addColumn<QString>("added");
        QTest::addColumn<int>("indexesAfter");
        // Taken from the schema, so an index added there raises the expected numbers without a
        // change here.
        const int own = static_cast<int>(schema::createIndexSql().size());
        QTest::newRow("as written") << QString() << own;
        // The program's own indexes are dropped before opening, and the count must be back at the
        // full number afterwards.
        QTest::newRow("indexes missing, built at open")
            << hostile::dropOwnIndexesSql()
            << own;
        QTest::newRow("a plain index of the user's") << QStringLiteral("CREATE INDEX ByPlace ON Individual(BornPlace, Sex);") << own + 1;
        // This index computes length(t), yet it belongs to Notes and not to Individual, so the
        // file must open and keep it.
        QTest::newRow("another table with an index of its own")
            << QStringLiteral("CREATE TABLE Notes(t TEXT); CREATE INDEX NotesLen ON Notes(length(t));") << own + 1;
    }

    void theProgramsOwnSchemaOpens()
    {
        QFETCH(QString, added);
        QFETCH(int, indexesAfter);
        const QString file = path(QStringLiteral("own-%1.mdb").arg(QLatin1String(QTest::currentDataTag())));
        hostile::writeGoodFamily(file);
        if (!added.isEmpty())
            QVERIFY(hostile::runSql(file, added));
        {
            auto db = Database::OpenDatabase(file);
            auto rs = db->OpenRecordset(QStringLiteral("Individual"));
            QCOMPARE(rs->RecordCount(), qint64(3));
            // The edit shows that the file was opened for real work, with the added or rebuilt
            // indexes in place. The enclosing block then closes the database before the indexes
            // are counted.
            rs->Edit();
            rs->setField(schema::Remark, QStringLiteral("edited"));
            rs->Update();
        }
        QCOMPARE(indexCount(file), indexesAfter);
        QCOMPARE(ReadNames(file), (QStringList{QStringLiteral("Ann Lee"), QStringLiteral("Bob Lee"), QStringLiteral("Cy Lee")}));
    }

    // A tool may add a trigger while the program has the file open; it never fires there.
    void aTriggerAddedLaterDoesNotRun()
    {
        const QString file = path(QStringLiteral("later.mdb"));
        hostile::writeGoodFamily(file);
        auto db = Database::OpenDatabase(file);
        // The file has already passed its check at opening, so only the settings of the open
        // connection can keep this trigger from firing.
        QVERIFY(hostile::runSql(file, QString::fromLatin1(hostile::kind(QStringLiteral("trigger that deletes")).sql)));
        auto rs = db->OpenRecordset(QStringLiteral("Individual"));
        // Both an edit and an insert follow, so a trigger on either would have its chance. The
        // four names and the stored remark below show that the writes arrived and nothing else
        // happened.
        rs->Edit();
        rs->setField(schema::Remark, QStringLiteral("edited"));
        rs->Update();
        rs->AddNew();
        rs->setField(schema::Name, QStringLiteral("Dee Lee"));
        rs->Update();
        rs->Close();
        db->Close();
        QCOMPARE(ReadNames(file), (QStringList{QStringLiteral("Ann Lee"), QStringLiteral("Bob Lee"), QStringLiteral("Cy Lee"), QStringLiteral("Dee Lee")}));
        QCOMPARE(ReadRecord(file, QStringLiteral("Ann Lee")).value(schema::Remark), QVariant(QStringLiteral("edited")));
    }

    void connectionsDistrustTheSchema()
    {
        const QString file = path(QStringLiteral("settings.mdb"));
        hostile::writeGoodFamily(file);
        for (bool readOnly : {false, true}) {
            Database::OpenOptions options;
            options.readOnly = readOnly;
            // The database closes at the end of each pass, which frees the file for the second
            // opening.
            auto db = Database::OpenDatabase(file, options);
            for (const auto& [option, expected] : {std::pair{SQLITE_DBCONFIG_DEFENSIVE, 1}, std::pair{SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0},
                                                   std::pair{SQLITE_DBCONFIG_ENABLE_TRIGGER, 0}, std::pair{SQLITE_DBCONFIG_ENABLE_VIEW, 0}}) {
                int now = -1;
                // With -1 the call changes nothing and only reports the present setting. Starting
                // from -1 makes an answer that was never written fail the comparison.
                QCOMPARE(sqlite3_db_config(sqliteHandle(*db), option, -1, &now), SQLITE_OK);
                QCOMPARE(now, expected);
            }
        }
    }
};

QTEST_MAIN(TestSchemaCheck)
#include "tst_schemacheck.moc"
